// A BASIC program typed into the real ROM, saved as a tape image from the ROM's
// own program bounds, and loaded into a fresh machine runs the same.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// The 8080 keeps words low byte first, so the byte at a + 1 becomes the high half.
uint16_t WordAt(uint16_t a) { return static_cast<uint16_t>(MainMemory[a] | (MainMemory[a + 1] << 8)); }

const char Program[] =
    "10 FOR I=1 TO 3\r"
    "20 PRINT I*7\r"
    "30 NEXT I\r";

std::string Printable(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) r += static_cast<char>(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      r += hex;
    }
  }
  return r;
}

}  // namespace

TEST(BasicTape, TypedProgramRoundTripsThroughATapeImage) {
  VOK_SKIP_WITHOUT_ROM();
  BootMachine();
  TypeText(Program);
  // The guest's own cells give the program's bounds. The end is exclusive, so the body is end -
  // start bytes.
  const uint16_t start = WordAt(0x0243), end = WordAt(0x0245);
  ASSERT_GT(end, start);
  const std::string body(reinterpret_cast<const char*>(MainMemory + start), end - start);

  StartRecordingOutput();
  TypeText("RUN\r");
  RunFrames(20);
  const std::string typedRun = RecordedOutput();
  StopRecordingOutput();
  std::printf("typed RUN printed: %s\n", Printable(typedRun).c_str());
  // The second pass prints 2*7 = 14. Recording began after the listing was typed, so the match can
  // only come from the run.
  EXPECT_NE(typedRun.find("14"), std::string::npos) << Printable(typedRun);

  TempDir dir;
  // Magic, type byte 0xD3, a name padded to six characters, the body, then a zero. The zero is
  // added as a char because a string literal would end before it.
  const std::string image = std::string("LVOV/2.0/") + '\xD3' + "TEST  " + body + '\0';
  WriteBytes(dir / "prog.lvt", image);

  ResetMachine();  // the load itself starts the machine afresh
  ASSERT_TRUE(LoadFromFile(dir / "prog.lvt"));
  // The loaded machine starts at 0x02FD, and the word at the top of its stack is that same
  // address.
  EXPECT_EQ(RgPC, 0x02FD);
  EXPECT_EQ(RgSP, 0xAFC1);
  EXPECT_EQ(WordAt(0xAFC1), 0x02FD);
  EXPECT_EQ(WordAt(0x0243), start);
  EXPECT_EQ(WordAt(0x0245), end);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + start), end - start), body);

  // These frames pass before recording starts, so whatever the restarted ROM prints in them stays
  // out of the comparison with the typed run.
  RunFrames(10);
  StartRecordingOutput();
  TypeText("RUN\r");
  RunFrames(20);
  const std::string loadedRun = RecordedOutput();
  StopRecordingOutput();
  std::printf("loaded RUN printed: %s\n", Printable(loadedRun).c_str());
  EXPECT_EQ(loadedRun, typedRun);
}
