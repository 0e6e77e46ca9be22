// The KolibriOS program's behaviour beyond plain running: random code against
// the desktop core, keys typed by scan code, the pause key, the close button
// and the pacing of slider types 1 and 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KosRunSupport.h"
#include "core/uI8080.h"
#include "kos/uGenerateToKOS.h"
#include "vok_test_support.h"

namespace {

using namespace kostest;

// Random memory, registers, ports and a shuffled set of flag masks: whatever
// the code does, the program's processor must end where the core's does.
TEST(KosBehaviour, RandomCodeAgreesWithTheCore) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ResetMachine();
    voktest::FillMachinePattern(seed * 7919);
    uint32_t x = seed * 2654435761u;
    const auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    uint8_t* masks[8] = {&FlagMaskS, &FlagMaskZ, &FlagMask5, &FlagMaskAc,
                         &FlagMask3, &FlagMaskP, &FlagMask1, &FlagMaskC};
    uint8_t bits[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    for (int i = 7; i > 0; --i) std::swap(bits[i], bits[next() % (i + 1)]);
    for (int i = 0; i < 8; ++i) *masks[i] = bits[i];
    BuildFlagTable();
    RgF = next() & 0xFF;
    RgPC = static_cast<uint16_t>(next() % 0xC000);
    for (auto& line : KeyboardLines) line = 0;
    KosRunSettings settings;
    settings.graphicMode = 0;
    settings.sliderType = 0;
    settings.speed = 30000;
    const RunResult r = RunFromCore(settings, 6, {});
    ASSERT_EQ(r.error, "");
    RunCoreBlocks(6, settings.speed, {});
    ExpectSameMachine(FromRun(r), FromCore());
    ExpectDesktopPicture(r, 1, 1);
  }
}

// A BASIC line typed through scan codes appears on the screen as the desktop
// shows it with the same keys, and the ROM echoes it.
TEST(KosBehaviour, TypedLineIsEchoed) {
  voktest::BootMachine();
  std::vector<ScriptEvent> script = {{0, EventRedraw}};
  int pass = 2;
  // P R I N T space 6 Enter
  for (uint8_t scan : {0x19, 0x13, 0x17, 0x31, 0x14, 0x39, 0x07, 0x1C}) {
    script.push_back({pass, EventKey, scan});
    script.push_back({pass + 5, EventKey, static_cast<uint32_t>(scan | 0x80)});
    pass += 10;
  }
  const int blocks = pass + 20;
  KosRunSettings settings;
  settings.graphicMode = 0;
  settings.sliderType = 0;
  const std::vector<uint8_t> videoBefore(VideoMemory, VideoMemory + VideoMemorySize);
  const RunResult r = RunFromCore(settings, blocks, script);
  ASSERT_EQ(r.error, "");
  voktest::StartRecordingOutput();
  RunCoreBlocks(blocks, settings.speed, script);
  const std::string echoed = voktest::RecordedOutput();
  voktest::StopRecordingOutput();
  EXPECT_NE(echoed.find("PRINT 6"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find('6', echoed.find("PRINT 6") + 7), std::string::npos) << echoed;
  const BlockState program = FromRun(r);
  ExpectSameMachine(program, FromCore());
  EXPECT_NE(program.video, videoBefore);
  ExpectDesktopPicture(r, 1, 1);
}

// The release of scan code 0x53 (keypad Del, or Delete after 0xE0) pauses and
// resumes; while paused no block runs and "Pause..." is drawn at the middle in
// a colour that moves on at every pass.
TEST(KosBehaviour, ReleaseOf53PausesAndResumes) {
  voktest::BootMachine();
  const std::vector<ScriptEvent> script = {
      {0, EventRedraw}, {3, EventKey, 0x53}, {4, EventKey, 0xD3},               // keypad Del
      {64, EventKey, 0xE0}, {64, EventKey, 0x53}, {65, EventKey, 0xE0}, {65, EventKey, 0xD3},  // Delete
  };
  KosRunSettings settings;
  settings.graphicMode = 0;
  settings.sliderType = 3;
  const RunResult r = RunFromCore(settings, 70, script);
  ASSERT_EQ(r.error, "");
  // Blocks after passes 0..3 and 65..69.
  RunCoreBlocks(9, settings.speed, {});
  ExpectSameMachine(FromRun(r), FromCore());
  ExpectDesktopPicture(r, 1, 1);  // the text is gone again
  ASSERT_EQ(r.texts.size(), 61u);  // passes 4..64
  uint32_t colour = 0;
  for (size_t i = 0; i < r.texts.size(); ++i) {
    const DrawnText& t = r.texts[i];
    colour = (colour + 0x12D687) & 0xFFFFFF;
    EXPECT_EQ(t.text, "Pause...");
    EXPECT_EQ(t.pass, static_cast<int>(4 + i));
    EXPECT_EQ(t.colour, colour);
    EXPECT_EQ(t.x + 6 * 8 / 2, 128u);
    EXPECT_EQ(t.y + 9 / 2, 127u);
  }
  // Paused passes sleep like slider type 3, and the screen is redrawn whole
  // at the 50th of them.
  EXPECT_EQ(r.sleeps.size(), 70u);
  const uint64_t drawnInPass53 = r.pixelsAtPass[54] - r.pixelsAtPass[53];
  EXPECT_EQ(drawnInPass53, 65536u);
  EXPECT_EQ(r.pixelsAtPass[53], r.pixelsAtPass[5]);
}

TEST(KosBehaviour, CloseButtonEndsTheProgram) {
  voktest::BootMachine();
  const RunResult r = RunFromCore(KosRunSettings{}, 50, {{0, EventRedraw}, {2, EventButton, 1}});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.passes, 3);
}

TEST(KosBehaviour, RedrawEventDrawsTheWholeScreenAgain) {
  voktest::BootMachine();
  KosRunSettings settings;
  settings.graphicMode = 0;
  settings.sliderType = 0;
  const RunResult r = RunFromCore(settings, 6, {{0, EventRedraw}, {4, EventRedraw}});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.windows, 3);  // at start and for each redraw
  EXPECT_GE(r.pixelsAtPass[5] - r.pixelsAtPass[4], 65536u);
}

TEST(KosBehaviour, SliderOneWaitsForAnEventUpToTheDelay) {
  voktest::BootMachine();
  KosRunSettings settings;
  settings.graphicMode = 0;
  settings.sliderType = 1;
  settings.delay = 7;
  const RunResult r = RunFromCore(settings, 8, {{0, EventRedraw}});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.waits, std::vector<uint32_t>(8, 7));
  EXPECT_TRUE(r.sleeps.empty());
  RunCoreBlocks(8, settings.speed, {});
  ExpectSameMachine(FromRun(r), FromCore());
}

// A block runs when the noted time is reached; before that a pass sleeps one
// hundredth instead of spinning. Blocks run at least delay hundredths apart.
TEST(KosBehaviour, SliderTwoRunsWhenTheNotedTimeIsReached) {
  voktest::BootMachine();
  KosRunSettings settings;
  settings.graphicMode = 0;
  settings.sliderType = 2;
  settings.delay = 3;
  const RunResult r = RunFromCore(settings, 30, {{0, EventRedraw}});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.waits.empty());
  ASSERT_FALSE(r.sleeps.empty());
  for (uint32_t s : r.sleeps) EXPECT_EQ(s, 1u);
  const int blocks = 30 - static_cast<int>(r.sleeps.size());
  EXPECT_GT(blocks, 0);
  EXPECT_LT(blocks, 30);
  RunCoreBlocks(blocks, settings.speed, {});
  ExpectSameMachine(FromRun(r), FromCore());
}

}  // namespace
