// The Real machine preset: the RAM's wait states slow code by its accesses
// below the ROM and nothing else, the presets set the frame timing, and the
// frame pacer keeps the real computer's 20.48 ms on a millisecond timer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "vok_test_support.h"

namespace {

class RamWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    voktest::NopMachine();
    CycleAccumulator = 0;
    RamWaitsOn = 1;
  }
  void TearDown() override {
    SetSpeedPreset(SpeedPreset::Default);
    FramesPerSecond = DefaultFramesPerSecond;
    RamWaitsOn = 0;
  }
};

// A loop of `instructions` that jumps back to its start, with the bus
// accesses of the 8080's machine cycles counted by hand.
#define J0 0xC3, 0x00, 0x20  // JMP 2000
#define JE 0xC3, 0x00, 0xE0  // JMP E000
struct LoopCase {
  const char* what;
  uint16_t at;
  std::vector<uint8_t> code;
  uint16_t sp, hl;
  int instructions;  // with the JMP
  int cycles;        // without wait states, with the JMP
  int ramAccesses;   // per iteration, with the JMP's three fetches when in RAM
};

TEST_F(RamWaits, LoopsAreSlowedByTheirRamAccessesOnly) {
  const LoopCase cases[] = {
      {"register loop in RAM", 0x2000, {0x04, J0}, 0x8000, 0x3000, 2, 5 + 10, 1 + 3},
      {"register loop in the ROM's range", 0xE000, {0x04, JE}, 0x8000, 0x3000, 2, 15, 0},
      {"PUSH and POP, stack in RAM", 0x2000, {0xC5, 0xC1, J0}, 0x8000, 0x3000, 3, 11 + 10 + 10, 3 + 3 + 3},
      {"PUSH and POP, stack in the ROM's range", 0x2000, {0xC5, 0xC1, J0}, 0xF000, 0x3000, 3, 31, 1 + 1 + 3},
      {"PUSH and POP from the ROM's range, stack in RAM", 0xE000, {0xC5, 0xC1, JE}, 0x8000, 0x3000, 3, 31, 2 + 2},
      {"MOV A,M and MOV M,A from RAM", 0x2000, {0x7E, 0x77, J0}, 0x8000, 0x3000, 3, 7 + 7 + 10, 2 + 2 + 3},
      {"MOV A,M from the ROM's range", 0x2000, {0x7E, J0}, 0x8000, 0xE800, 2, 17, 1 + 3},
      {"INR M: read and write", 0x2000, {0x34, J0}, 0x8000, 0x3000, 2, 10 + 10, 3 + 3},
      {"LHLD and SHLD", 0x2000, {0x2A, 0x00, 0x30, 0x22, 0x00, 0x30, J0}, 0x8000, 0, 3, 16 + 16 + 10,
       5 + 5 + 3},
      // CALL 2007, JMP 2000, NOP, RET (11 cycles in this machine's table)
      {"CALL and RET", 0x2000, {0xCD, 0x07, 0x20, J0, 0x00, 0xC9}, 0x8000, 0, 3, 17 + 11 + 10, 5 + 3 + 3},
      {"CNZ not taken (Z set by XRA A)", 0x2000, {0xAF, 0xC4, 0x00, 0x30, J0}, 0x8000, 0, 3, 4 + 11 + 10,
       1 + 3 + 3},
      {"XTHL, stack in RAM", 0x2000, {0xE3, J0}, 0x8000, 0, 2, 18 + 10, 5 + 3},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool waits : {false, true}) {
      voktest::NopMachine();
      CycleAccumulator = 0;
      RamWaitsOn = waits ? 1 : 0;
      std::memcpy(MainMemory + c.at, c.code.data(), c.code.size());
      RgPC = c.at;
      RgSP = c.sp;
      RgH = c.hl >> 8;
      RgL = c.hl & 0xFF;
      const uint64_t before = InstrCounter;
      constexpr int32_t Budget = 2'300'000;
      RunCycles(Budget);
      const double perIteration = c.cycles + (waits ? c.ramAccesses * RamWaitTenthsPerAccess / 10.0 : 0);
      const double iterations = static_cast<double>(InstrCounter - before) / c.instructions;
      EXPECT_NEAR(iterations, Budget / perIteration, 1.0) << (waits ? "with waits" : "without");
    }
  }
}

bool StopAsked = false;

TEST_F(RamWaits, DebuggerStopsAndRomTrapsStillServe) {
  MainMemory[0x2000] = 0x00;  // NOP, NOP, JMP 2000
  MainMemory[0x2001] = 0x00;
  MainMemory[0x2002] = 0xC3;
  MainMemory[0x2003] = 0x00;
  MainMemory[0x2004] = 0x20;
  RgPC = 0x2000;
  StopAsked = false;
  const auto hook = StopBeforeInstruction;
  StopBeforeInstruction = [] { return StopAsked = true; };
  SetStopAddressBits(0x2002, 1, true);
  RunCycles(10000);
  SetStopAddressBits(0x2002, 1, false);
  StopBeforeInstruction = hook;
  EXPECT_TRUE(StopAsked);
  EXPECT_EQ(RgPC, 0x2002);
  EXPECT_LT(CycleAccumulator, 0);  // the rest of the budget is owed
}

TEST_F(RamWaits, TheRomStartsInItsOwnTimeWithTheWaitsOn) {
  VOK_SKIP_WITHOUT_ROM();
  ResetAndStartRom();
  EXPECT_EQ(RamWaitsOn, 1);
  voktest::StartRecordingOutput();
  voktest::TypeText("PRINT 6*7\r");
  voktest::RunFrames(10);
  EXPECT_NE(voktest::RecordedOutput().find("42"), std::string::npos) << voktest::RecordedOutput();
  voktest::StopRecordingOutput();
}

struct PresetCase {
  SpeedPreset preset;
  int32_t framesPerSecond, freqPerFrame;
  uint8_t waits;
  double cyclesPerSecond;
};

TEST_F(RamWaits, PresetsSetTheTimingAndOneExcludesTheOther) {
  const PresetCase cases[] = {
      {SpeedPreset::RealMachine, 49, 45511, 1, 45511 * 15625.0 / 320},
      {SpeedPreset::RealSpeed, 50, 44444, 0, 44444 * 50.0},  // leaving the real machine: 50 again
      {SpeedPreset::RealMachine, 49, 45511, 1, 45511 * 15625.0 / 320},
      {SpeedPreset::Default, 50, 68500, 0, 68500 * 50.0},
  };
  for (const PresetCase& c : cases) {
    SetSpeedPreset(c.preset);
    EXPECT_EQ(SpeedPresetInForce(), c.preset);
    EXPECT_EQ(FramesPerSecond, c.framesPerSecond);
    EXPECT_EQ(FreqPerFrame, c.freqPerFrame);
    EXPECT_EQ(RamWaitsOn, c.waits);
    EXPECT_DOUBLE_EQ(MachineCyclesPerSecond(), c.cyclesPerSecond);
  }
  // The real computer's clock, 20 MHz / 9, to 2 ppm.
  SetSpeedPreset(SpeedPreset::RealMachine);
  EXPECT_NEAR(MachineCyclesPerSecond(), 20e6 / 9, 20e6 / 9 * 3e-6);
  // A frame budget of the user's own ends the real machine, wait states and all.
  FreqPerFrame = 50000;
  EXPECT_EQ(SpeedPresetInForce(), SpeedPreset::Default);
  EXPECT_EQ(RamWaitsOn, 0);
  EXPECT_DOUBLE_EQ(MachineCyclesPerSecond(), 50000 * 49.0);
}

// The timer fires some way after the delay asked for, as a busy host's does.
TEST(FramePacerTest, KeepsTheRealFrameRateOnAMillisecondTimerAndSkipsAStall) {
  FramePacer pacer;
  int64_t now = 1'000'000;
  const int64_t start = now;
  uint32_t lateness = 12345;
  const auto tick = [&] {
    const int delay = pacer.NextDelayMs(now);
    EXPECT_GE(delay, 0);
    EXPECT_LE(delay, 21);
    lateness = lateness * 1103515245u + 12345u;
    now += delay * 1000 + (lateness >> 16) % 1500;
    return delay;
  };
  constexpr int Frames = 4883;  // 100 seconds of the real computer's frames
  for (int i = 0; i < Frames; ++i) tick();
  EXPECT_NEAR(static_cast<double>(now - start), Frames * 20480.0, 2000);

  now += 3'000'000;  // the host stood still for three seconds
  EXPECT_GE(tick(), 20);  // no burst of frames to catch up
  const int64_t resumed = now;
  for (int i = 1; i < 1000; ++i) tick();
  EXPECT_NEAR(static_cast<double>(now - resumed), 999 * 20480.0, 2000);
}

}  // namespace
