// Frame budgets, the carried overshoot, the ROM traps and the pacing arithmetic.
#include <gtest/gtest.h>

#include "core/uDelays.h"
#include "machine/uExecuteLV.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "vok_test_support.h"

namespace {

class RunCyclesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    voktest::NopMachine();
    RgPC = 0x1000;
    saved_ = CoreHooks;
    RunMode = 1;
    Paused = 0;
    DrawScreen = 1;
    IntrBLBSEnabled = 0;
    CyclesPerFrame = 68500;
  }
  void TearDown() override { CoreHooks = saved_; }
  CoreHookTable saved_;
};

TEST_F(RunCyclesTest, BudgetCarriesTheOvershoot) {
  const uint64_t before = InstrCounter;
  RunCycles(0);
  EXPECT_EQ(InstrCounter, before);
  EXPECT_EQ(CycleAccumulator, 0);

  RunCycles(10);  // three NOPs, 12 cycles
  EXPECT_EQ(InstrCounter, before + 3);
  EXPECT_EQ(CycleAccumulator, 2);
  RunCycles(10);  // two more make up the 10
  EXPECT_EQ(InstrCounter, before + 5);
  EXPECT_EQ(CycleAccumulator, 0);

  CycleAccumulator = 7;
  RunCycles(5);  // a budget not above the carry runs nothing
  EXPECT_EQ(InstrCounter, before + 5);
  EXPECT_EQ(CycleAccumulator, 2);
}

TEST_F(RunCyclesTest, AverageIsExactlyTheBudgetOverManyFrames) {
  MainMemory[0x1000] = 0xCD;  // CALL 1000 forever: 17-cycle steps, SP wrapping harmlessly
  MainMemory[0x1001] = 0x00;
  MainMemory[0x1002] = 0x10;
  uint64_t cycles = 0;
  const uint64_t before = InstrCounter;
  for (int frame = 0; frame < 100; ++frame) RunCycles(1000);
  cycles = (InstrCounter - before) * 17;
  EXPECT_EQ(cycles, 100u * 1000u + static_cast<uint64_t>(CycleAccumulator));
  EXPECT_LT(CycleAccumulator, 17);
}

uint8_t lastChar;
int charCount;
int bsaveCalls, bloadCalls;

TEST_F(RunCyclesTest, TtyTrapFiresBeforeEveryInstructionAtItsAddress) {
  // JMP DF68 can only live in ROM at DF68: place it through the back door.
  MainMemory[0xDF68] = 0xC3;
  MainMemory[0xDF69] = 0x68;
  MainMemory[0xDF6A] = 0xDF;
  RgPC = 0xDF68;
  RgC = 0x41;
  charCount = 0;
  CoreHooks.TtyLogChar = [](uint8_t c) { lastChar = c; ++charCount; };
  const uint64_t outputBefore = RomOutputCount;
  RunCycles(100);  // 10 JMPs
  EXPECT_EQ(charCount, 10);
  EXPECT_EQ(lastChar, 0x41);
  EXPECT_EQ(RomOutputCount, outputBefore + 10);
}

TEST_F(RunCyclesTest, TapeTrapsFireOnlyWhenInterceptionIsOn) {
  bsaveCalls = bloadCalls = 0;
  CoreHooks.InterceptBsave = [] { ++bsaveCalls; RgPC = 0x1000; };
  CoreHooks.InterceptBload = [] { ++bloadCalls; RgPC = 0x1000; };
  for (uint16_t trap : {TrapBsave, TrapBload}) {
    IntrBLBSEnabled = 0;
    CycleAccumulator = 0;
    RgPC = trap;
    RunCycles(1);
    EXPECT_NE(RgPC, 0x1000);  // the ROM code there ran normally
    IntrBLBSEnabled = 1;
    CycleAccumulator = 0;
    RgPC = trap;
    RunCycles(1);  // the trap moves RgPC to the NOPs, one of which then runs
    EXPECT_EQ(RgPC, 0x1001);
  }
  EXPECT_EQ(bsaveCalls, 1);
  EXPECT_EQ(bloadCalls, 1);
}

int redraws;

TEST_F(RunCyclesTest, FrameTickRunsOnlyStandAloneAndUnpaused) {
  struct Case { uint8_t runMode, paused, drawScreen; bool runs, draws; };
  for (const Case& c : {Case{1, 0, 1, true, true}, Case{1, 1, 1, false, true},
                        Case{2, 0, 1, false, true}, Case{1, 0, 0, true, false}}) {
    RunMode = c.runMode;
    Paused = c.paused;
    DrawScreen = c.drawScreen;
    redraws = 0;
    const uint64_t instructions = InstrCounter, frames = FrameCounter;
    RgPC = 0x1000;
    FrameTick([] { ++redraws; });
    EXPECT_EQ(InstrCounter > instructions, c.runs);
    EXPECT_EQ(redraws, c.draws ? 1 : 0);
    EXPECT_EQ(FrameCounter, frames + 1);
  }
}

TEST(Pacing, RoundingAndIntervals) {
  EXPECT_EQ(TimerMainInterval(50), 20);
  EXPECT_EQ(TimerMainInterval(80), 12);  // 12.5 rounds to even
  EXPECT_EQ(TimerMainInterval(48), 21);
  EXPECT_EQ(TimerMainInterval(0), 1000);  // never a division by zero
  EXPECT_EQ(RoundHalfEven(12.5L), 12);
  EXPECT_EQ(RoundHalfEven(13.5L), 14);
  EXPECT_EQ(RoundHalfEven(2.4999L), 2);
  EXPECT_EQ(ComputeFrameTicks(1'730'000'000ULL, 50), 20'000'000);
  FreqPerFrame = 68500;
  ApplyFreqPerFrame();
  EXPECT_EQ(CyclesPerFrame, 68500);
}

TEST(Pacing, TickCounterModeRunsFramesTwoPeriodsApart) {
  TicksPerSecond = 1'730'000'000ULL;
  FramesPerSecond = 50;
  RunMode = 2;  // count frames only
  FrameDue = static_cast<int64_t>(RDTSC()) + 1'000'000'000'000LL;
  EXPECT_FALSE(FrameTickTsc(nullptr));  // not yet due
  EXPECT_EQ(FrameTicks, 20'000'000);
  FrameDue = 0;
  const uint64_t frames = FrameCounter;
  EXPECT_TRUE(FrameTickTsc(nullptr));
  EXPECT_EQ(FrameCounter, frames + 1);
  const int64_t now = static_cast<int64_t>(RDTSC());
  EXPECT_GE(FrameDue, now - 1'000'000'000LL + FrameTicks);  // next due mark = tick + one period
  EXPECT_FALSE(FrameTickTsc(nullptr));  // and the test adds a second period
}

int pumps;

TEST_F(RunCyclesTest, StepPacedWaitsForTheNextFrameAfterEachBudget) {
  CyclesPerFrame = 8;
  FramesPerSecond = 50;
  TicksPerSecond = 1'000'000'000'000ULL;  // no mid-budget pumping in this test
  LastPumpTsc = RDTSC();
  WaitedFrame = FrameCounter;
  pumps = 0;
  CoreHooks.ProcessMessages = [] {
    if (++pumps == 3) ++FrameCounter;  // the frame timer fires during the third pump
  };
  PrefetchInstruction();
  StepPaced();  // 4 cycles: no wait
  EXPECT_EQ(pumps, 0);
  PrefetchInstruction();
  StepPaced();  // 8 cycles: a budget is full, wait for the frame
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(CycleAccumulator, 0);
  EXPECT_EQ(WaitedFrame, FrameCounter);
}

}  // namespace

namespace {

TEST(RunRomUntil, StopsAtTheAddressOrGivesUp) {
  voktest::NopMachine();
  EXPECT_TRUE(RunRomUntil(0x1000, 0x1003));
  EXPECT_EQ(RgPC, 0x1003);
  MainMemory[0x2000] = 0xC3;  // JMP 2000: never reaches 0x3000
  MainMemory[0x2001] = 0x00;
  MainMemory[0x2002] = 0x20;
  const uint64_t before = InstrCounter;
  EXPECT_FALSE(RunRomUntil(0x2000, 0x3000));
  EXPECT_EQ(InstrCounter - before, RunRomUntilLimit);
}

}  // namespace
