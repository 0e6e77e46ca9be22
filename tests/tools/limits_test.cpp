// A file-size limit (ulimit -f) makes a tool's write fail with its message
// and status 1, instead of the signal ending the tool with nothing said.
#include <gtest/gtest.h>

#include "ToolTestSupport.h"

using namespace tooltest;

TEST(ToolLimits, AFileSizeLimitIsAWriteErrorNotADeath) {
  TempFolder dir;
  Bytes program(200, 0x00);  // 200 NOPs: a listing far longer than the limit
  WriteBytes(dir / "prog.lvt", TapeImage(0x8000, 0x80C7, 0x8000, program));
  for (const char* tool : {TAPEDASM_PATH, TAPEDASM0_PATH}) {
    const ToolRun r = RunTool(tool, {"--original-texts", "prog.lvt", "out.asm"}, dir.Path(), 512);
    EXPECT_EQ(r.ExitStatus, 1) << tool << " ended by a signal or succeeded";
    EXPECT_EQ(r.Err, "Ошибка записи файла:  out.asm\nIOresult = 27\n") << tool;  // EFBIG
    EXPECT_FALSE(std::filesystem::exists(dir / "out.asm"));
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left";
}
