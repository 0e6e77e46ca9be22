// The options all four tools share: -h/--help, -V/--version, an unknown option
// as a usage error; and that file names still count as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestSupport.h"

namespace fs = std::filesystem;
using namespace tooltest;

namespace {
struct Tool {
  const char* Name;
  const char* Path;
};
const Tool Tools[] = {{"tapedasm", TAPEDASM_PATH},
                      {"tapedasm0", TAPEDASM0_PATH},
                      {"KLEMB", KLEMB_PATH},
                      {"lvtwav", LVTWAV_PATH},
                      {"lvasm", LVASM_PATH}};
}  // namespace

TEST(ToolCommandLine, HelpVersionAndUsageErrorsInEveryTool) {
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    const char* Out;  // expected at the start of standard output
    const char* Err;  // expected in standard error, %s the tool's name
  } cases[] = {
      {{"-h"}, 0, "Usage: ", ""},
      {{"--help"}, 0, "Usage: ", ""},
      {{"--he"}, 0, "Usage: ", ""},  // an unambiguous abbreviation
      {{"-V"}, 0, "%s " VOKEMU_VERSION "\n", ""},
      {{"--version"}, 0, "%s " VOKEMU_VERSION "\n", ""},
      {{"--bogus"}, 2, "", "%s: unrecognized option '--bogus'\nTry '%s --help' for more information.\n"},
      {{"--bogus=1", "a", "b"}, 2, "", "%s: unrecognized option '--bogus'\n"},
      {{"a", "-x", "b"}, 2, "", "%s: invalid option -- 'x'\nTry '%s --help'"},
      {{"--help=yes"}, 2, "", "%s: option '--help' doesn't allow an argument\n"},
  };
  for (const Tool& tool : Tools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool.Name) + " " + c.Arguments[0]);
      TempFolder dir;
      const ToolRun r = RunTool(tool.Path, c.Arguments, dir.Path());
      auto fill = [&](std::string text) {
        for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, tool.Name);
        return text;
      };
      EXPECT_EQ(r.ExitStatus, c.Status) << r.Err;
      EXPECT_EQ(r.Out.rfind(fill(c.Out), 0), 0u) << r.Out;
      EXPECT_NE(r.Err.find(fill(c.Err)), std::string::npos) << r.Err;
      if (c.Status == 2) {
        // One line and the hint, nothing else; and nothing written.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 2) << r.Err;
        EXPECT_TRUE(fs::is_empty(dir.Path()));
      }
    }
  }
}

TEST(ToolCommandLine, FileNamesAfterTheOptionsEndAndAroundOptions) {
  TempFolder dir;
  WriteBytes(dir / "-odd.lvt", TapeImage(0x8000, 0x8002, 0x8000, {0x00, 0x00, 0xC9}));
  // "--" makes a name that begins with "-" a file.
  ToolRun r = RunTool(TAPEDASM_PATH, {"--", "-odd.lvt", "out.asm"}, dir.Path());
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_TRUE(fs::exists(dir / "out.asm"));
  // An option between the file names is still taken as an option.
  r = RunTool(LVTWAV_PATH, {"--", "-odd.lvt", "out.wav"}, dir.Path());
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_TRUE(fs::exists(dir / "out.wav"));
  r = RunTool(KLEMB_PATH, {"in.KLEMB", "--version", "out.lvt"}, dir.Path());
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_FALSE(fs::exists(dir / "out.lvt"));
}
