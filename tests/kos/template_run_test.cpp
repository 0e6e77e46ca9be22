// The generated KolibriOS program, run under an x86 emulator from real machine
// states: it must reach the same machine state as the desktop core after the
// same blocks and draw the desktop renderer's picture at its size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "KosRunSupport.h"
#include "files/uLoadFromFile.h"
#include "vok_test_support.h"

namespace {

using namespace kostest;

struct Case {
  const char* name;
  const char* software;  // empty: the booted ROM
  int32_t graphicMode, sliderType, speed;
  int blocks;
  int scaleX, scaleY;
};

class ContinuesAsTheDesktop : public ::testing::TestWithParam<Case> {};

TEST_P(ContinuesAsTheDesktop, SameMachineAndPicture) {
  VOK_SKIP_WITHOUT_SHARED();
  const Case& c = GetParam();
  voktest::BootMachine();
  if (*c.software) {
    ASSERT_TRUE(LoadFromFile(voktest::SharedPath(std::string("software/") + c.software)));
    voktest::RunFrames(30);
  }
  KosRunSettings settings;
  settings.graphicMode = c.graphicMode;
  settings.sliderType = c.sliderType;
  settings.speed = c.speed;
  RunOptions options;
  const RunResult r = RunFromCore(settings, c.blocks, {{0, EventRedraw}}, options);
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.passes, c.blocks);
  EXPECT_EQ(r.caption, "Games in VOK emulator 1.0 beta");
  EXPECT_EQ(r.windowStyle >> 24, 0x34u);  // skinned, fixed size, caption, client coordinates
  EXPECT_EQ(r.keyboardMode, 1u);          // scan codes
  const BlockState start = FromCore();
  RunCoreBlocks(c.blocks, c.speed, {});
  const BlockState program = FromRun(r);
  ExpectSameMachine(program, FromCore());
  EXPECT_TRUE(program.main != start.main || program.video != start.video || program.pc != start.pc)
      << "the machine did not move";
  ExpectDesktopPicture(r, c.scaleX, c.scaleY);
  if (c.sliderType == 3) {
    // 50 blocks a second: every pass sleeps from the time it read to the next
    // even hundredth. The harness's time moves on with every query, so the
    // program meets odd and even times and must sleep 1 or 2 as they ask.
    ASSERT_EQ(r.sleeps.size(), static_cast<size_t>(c.blocks));
    int ones = 0;
    for (size_t i = 0; i < r.sleeps.size(); ++i) {
      EXPECT_TRUE(r.sleeps[i] == 1 || r.sleeps[i] == 2);
      EXPECT_EQ((r.timeBeforeSleep[i] + r.sleeps[i]) % 2, 0u) << "sleep " << i;
      ones += r.sleeps[i] == 1;
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, c.blocks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kos, ContinuesAsTheDesktop,
    ::testing::Values(Case{"BootedRom256", "", 0, 0, 43500, 40, 1, 1},
                      Case{"BootedRom512", "", 1, 3, 43500, 25, 2, 2},
                      Case{"Aerocobra768", "aerocobra.sav", 2, 3, 43500, 60, 3, 2},
                      Case{"DemoSprtFastBlocks", "xdev-demosprt.lvt", 0, 0, 200000, 30, 1, 1}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

using namespace kostest;

// What "Create" writes is what runs: KOS.bin read back from the current
// folder continues a game from the state it was made in.
TEST(KosFile, WrittenFileContinuesFromItsState) {
  VOK_SKIP_WITHOUT_SHARED();
  voktest::BootMachine();
  ASSERT_TRUE(LoadFromFile(voktest::SharedPath("software/aerocobra.sav")));
  voktest::StartGameFromTitle();
  voktest::TempDir dir;
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  KosRunSettings settings;  // the dialog's initial values: 512x512, 50 blocks a second
  const std::string path = GenerateToKOS(settings);
  std::filesystem::current_path(saved);
  const std::string file = voktest::ReadBytes(path);
  RunOptions options;
  options.stopAtPass = 20;
  options.script = {{0, EventRedraw}};
  const RunResult r = RunKosImage(file, options);
  ASSERT_EQ(r.error, "");
  RunCoreBlocks(20, settings.speed, {});
  ExpectSameMachine(FromRun(r), FromCore());
  ExpectDesktopPicture(r, 2, 2);
}

}  // namespace
