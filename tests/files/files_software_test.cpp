// Every real Lvov program and machine dump of the shared data loads through
// LoadFromFile on a booted machine, lands where its header says, and runs.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// Gives bare file names, which the tests put behind "software/" again. A file named only by the
// extension is left out, and a folder that cannot be opened gives an empty list, so no test is
// generated from it.
std::vector<std::string> SoftwareFiles(const std::string& extension) {
  std::vector<std::string> names;
  const std::string folder = SharedPath("software");
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > extension.size() &&
          name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order; sorting keeps the order of the tests the same from one machine to
  // the next.
  std::sort(names.begin(), names.end());
  return names;
}

// Low byte first: the bytes 34 12 (hex) give 0x1234. The casts to uint8_t stop a char above 0x7F
// from being sign-extended into the high byte. Both bytes must exist, so callers check the file
// size first.
uint16_t Word(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

std::vector<uint8_t> Video() { return std::vector<uint8_t>(VideoMemory, VideoMemory + VideoMemorySize); }

// googletest takes only letters, digits and underscores in a parameter's name, so "a-b.lvt"
// becomes "a_b_lvt". Two files that differ only in punctuation would get the same name, which
// googletest refuses.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace

class RealTapeImage : public testing::TestWithParam<std::string> {};
// Without the shared data folder there is nothing to instantiate it with.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealTapeImage);

TEST_P(RealTapeImage, LandsAtItsAddressesAndDrawsOnTheScreen) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string path = SharedPath("software/" + GetParam());
  const std::string file = ReadBytes(path);
  // The header is 22 bytes long, and its last word is read from offsets 20 and 21 below.
  ASSERT_GE(file.size(), 22u);
  ASSERT_EQ(file.compare(0, 9, "LVOV/2.0/"), 0);
  ASSERT_EQ(static_cast<uint8_t>(file[9]), 0xD0);
  const uint16_t start = Word(file, 16), end = Word(file, 18), run = Word(file, 20);
  // Both addresses are inclusive, hence the + 1: 0x4000 to 0x40FF is 256 bytes, a file of 278.
  ASSERT_EQ(file.size(), 22u + end - start + 1);

  BootMachine();
  const std::vector<uint8_t> bootScreen = Video();
  const int32_t a = RgA, hl = RgH * 256 + RgL;
  ASSERT_TRUE(LoadFromFile(path));

  EXPECT_EQ(std::memcmp(MainMemory + start, file.data() + 22, end - start + 1), 0);
  EXPECT_EQ(RgPC, run);
  EXPECT_EQ(RgSP, 0xAFC1);
  // SP points at the word 0x02FD, low byte first, which a RET in the program would pop as its
  // return address. A program that covers either cell brings its own bytes there, so the check is
  // made only when the image lies wholly below or wholly above the two.
  if (end < 0xAFC1 || start > 0xAFC2) {
    EXPECT_EQ(MainMemory[0xAFC1], 0xFD);
    EXPECT_EQ(MainMemory[0xAFC2], 0x02);
  }
  EXPECT_EQ(Ports[0xC2], 0xFF);
  EXPECT_EQ(RgA, a) << "registers other than SP and PC keep their values";
  EXPECT_EQ(RgH * 256 + RgL, hl);

  RunFrames(250);
  EXPECT_TRUE(Video() != bootScreen) << GetParam() << " drew nothing in 250 frames";
}

INSTANTIATE_TEST_SUITE_P(SharedSoftware, RealTapeImage, testing::ValuesIn(SoftwareFiles(".lvt")),
                         TestName);

class RealDump : public testing::TestWithParam<std::string> {};
// Without the shared data folder there is nothing to instantiate it with.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RealDump);

TEST_P(RealDump, RestoresTheWholeMachineAndRuns) {
  const std::string path = SharedPath("software/" + GetParam());
  const std::string file = ReadBytes(path);
  // 17 bytes of header, 65536 of main memory, 16384 of video memory, 256 ports and 12 bytes of
  // registers make 82205.
  ASSERT_GE(file.size(), 82205u);
  ASSERT_EQ(file.compare(0, 9, "LVOV/DUMP"), 0);

  BootMachine();
  const std::vector<uint8_t> bootScreen = Video();
  KeyboardLines[2] = 0x10;  // not part of a dump: kept
  ASSERT_TRUE(LoadFromFile(path));

  const char* data = file.data() + 17;
  EXPECT_EQ(std::memcmp(MainMemory, data, MainMemorySize), 0);
  EXPECT_EQ(std::memcmp(VideoMemory, data + 65536, VideoMemorySize), 0);
  EXPECT_EQ(std::memcmp(Ports, data + 81920, 256), 0);
  // Unsigned bytes are needed here: a plain char above 0x7F would compare as negative with the
  // registers and spoil the two words put together below.
  const auto* regs = reinterpret_cast<const uint8_t*>(data + 82176);
  EXPECT_EQ(RgB, regs[0]);
  EXPECT_EQ(RgC, regs[1]);
  EXPECT_EQ(RgD, regs[2]);
  EXPECT_EQ(RgE, regs[3]);
  EXPECT_EQ(RgH, regs[4]);
  EXPECT_EQ(RgL, regs[5]);
  EXPECT_EQ(RgA, regs[6]);
  EXPECT_EQ(RgF, regs[7]);
  EXPECT_EQ(RgSP, regs[8] | (regs[9] << 8));
  EXPECT_EQ(RgPC, regs[10] | (regs[11] << 8));
  EXPECT_EQ(KeyboardLines[2], 0x10);
  // Releases the key before the program runs on, so that it sees no key held down by the test.
  KeyboardLines[2] = 0;

  RunFrames(250);
  EXPECT_TRUE(Video() != bootScreen);
}

INSTANTIATE_TEST_SUITE_P(SharedSoftware, RealDump, testing::ValuesIn(SoftwareFiles(".sav")),
                         TestName);

// The dump holds the game at its title picture, waiting for a key; two presses
// of the space bar lead through the mission text into the game itself.
TEST(RealGame, KeepsRunningAfterItsDumpIsLoaded) {
  VOK_SKIP_WITHOUT_SHARED();
  BootMachine();
  ASSERT_TRUE(LoadFromFile(SharedPath("software/aerocobra.sav")));
  RunFrames(250);
  StartGameFromTitle();
  std::vector<uint8_t> previous = Video();
  int changedFrames = 0;
  for (int frame = 0; frame < 100; ++frame) {
    RunFrames(1);
    std::vector<uint8_t> now = Video();
    // Each frame is compared with the one just before it, not with the first, so a picture that
    // alternates between two states counts every time it changes.
    if (now != previous) ++changedFrames;
    previous = std::move(now);
  }
  std::printf("the screen changed in %d of 100 frames\n", changedFrames);
  // Allows for frames in which the game draws nothing new, while a machine that hung after loading
  // would stay near zero.
  EXPECT_GE(changedFrames, 40);
}
