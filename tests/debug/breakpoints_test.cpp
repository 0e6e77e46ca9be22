// Breakpoints and the temporary stop, and stepping one instruction, on the
// booted ROM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/uExecuteLV.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugLines.h"
#include "debug/uLineStep.h"
#include "vok_test_support.h"

namespace {

class Breakpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    voktest::BootMachine();
    ClearBreakpoints();
    DebugStopped = 0;
    PassStopOnce = 0;
  }
  void TearDown() override {
    ClearBreakpoints();
    SlowPathWanted = 0;
  }
};

// A counting loop in RAM: 0100 INR B; 0101 INX H; 0102 JMP 0100, then a routine
// at 0200 that the loop never reaches: 0200 MVI A,7; 0202 ADD A; 0203 RET.
void LoadLoop() {
  const uint8_t loop[] = {0x04, 0x23, 0xC3, 0x00, 0x01};
  std::copy(std::begin(loop), std::end(loop), MainMemory + 0x0100);
  const uint8_t routine[] = {0x3E, 0x07, 0x87, 0xC9};
  std::copy(std::begin(routine), std::end(routine), MainMemory + 0x0200);
  RgPC = 0x0100;
  RgB = 0;
  RgSP = 0x8000;
  Ports[0xC2] = 0xFF;  // main memory everywhere
}

// The frame loop stops at breakpoints and the temporary stops without the
// single step, and a resumed machine leaves the stop it stands on.
TEST_F(Breakpoints, RunCyclesStopsAtEachKindOfStopAndResumesPastIt) {
  LoadLoop();
  ToggleBreakpoint(0x0101);
  EXPECT_EQ(SlowPathWanted, 0);  // the fast loop finds breakpoints by itself
  RunCycles(68500);
  EXPECT_EQ(DebugStopped, 1);
  EXPECT_EQ(RgPC, 0x0101);
  EXPECT_EQ(RgB, 1);
  EXPECT_LT(CycleAccumulator, 0);  // the rest of the budget is owed

  DebugStopped = 0;
  PrepareContinue();
  RunCycles(68500);
  EXPECT_EQ(DebugStopped, 1);
  EXPECT_EQ(RgPC, 0x0101);
  EXPECT_EQ(RgB, 2);  // once round the loop

  // Run to cursor stops once at its address; the breakpoint still holds after.
  DebugStopped = 0;
  PrepareRunTo(0x0102);
  RunCycles(68500);
  EXPECT_EQ(RgPC, 0x0102);
  EXPECT_EQ(RgB, 2);
  EXPECT_EQ(TempStopAddress, -1);
  DebugStopped = 0;
  PrepareContinue();
  RunCycles(68500);
  EXPECT_EQ(RgPC, 0x0101);
  EXPECT_EQ(RgB, 3);

  ClearBreakpoints();
  DebugStopped = 0;
  const uint64_t before = InstrCounter;
  RunCycles(68500);
  EXPECT_EQ(DebugStopped, 0);
  EXPECT_GT(InstrCounter - before, 1000u);
  EXPECT_EQ(StopAddressCount, 0u);
}

// Continue with no stop armed, then a breakpoint set later: its first arrival stops.
TEST_F(Breakpoints, ABreakpointSetAfterAContinueStopsAtItsFirstArrival) {
  LoadLoop();
  PrepareContinue();
  RunCycles(1000);
  const uint8_t counted = static_cast<uint8_t>(RgB);
  ToggleBreakpoint(0x0100);
  RunCycles(68500);
  EXPECT_EQ(DebugStopped, 1);
  EXPECT_EQ(RgPC, 0x0100);
  EXPECT_EQ(static_cast<uint8_t>(RgB), counted);
}

// A guest call ends at a breakpoint inside the code it runs once the window
// has taken the stop; a call made there runs nothing until the machine is
// resumed, and the next call then passes the breakpoint and finishes.
TEST_F(Breakpoints, AGuestCallEndsAtABreakpointAndTheNextGoesOnOnceResumed) {
  LoadLoop();
  ToggleBreakpoint(0x0202);
  static std::vector<uint16_t> stops;
  static std::vector<std::string> messages;
  stops.clear();
  messages.clear();
  const CoreHookTable saved = CoreHooks;
  CoreHooks.ProcessMessages = [] {};
  CoreHooks.WaitMessages = [] {  // the window: takes the stop and pauses
    if (DebugStopped) {
      stops.push_back(RgPC);
      DebugStopped = 0;
      Paused = 1;
      DebuggerStopActive = true;
    }
  };
  CoreHooks.ShowMessage = [](const std::string& text, MessageKind) { messages.push_back(text); };
  RgPC = 0x0200;
  QuickRunAndRetRgPC(0x0203);
  EXPECT_EQ(stops, std::vector<uint16_t>{0x0202});
  EXPECT_EQ(RgPC, 0x0202);
  QuickRunAndRetRgPC(0x0203);  // at the stop: refused at once
  EXPECT_EQ(RgPC, 0x0202);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("QuickRunAndRetRgPC: the machine stands at"), std::string::npos) << messages[0];
  Paused = 0;  // resumed
  PrepareContinue();
  QuickRunAndRetRgPC(0x0203);
  CoreHooks = saved;
  DebuggerStopActive = false;
  EXPECT_EQ(stops, std::vector<uint16_t>{0x0202});
  EXPECT_EQ(RgA, 14);
  EXPECT_EQ(RgPC, 0x0203);
}

TEST_F(Breakpoints, ToggleCountsAndClearForgetsAll) {
  EXPECT_FALSE(DebugStopsWanted());
  EXPECT_TRUE(ToggleBreakpoint(0xC000));
  EXPECT_TRUE(ToggleBreakpoint(0x0100));
  EXPECT_EQ(BreakpointCount, 2);
  EXPECT_FALSE(ToggleBreakpoint(0xC000));
  EXPECT_EQ(BreakpointCount, 1);
  EXPECT_TRUE(DebugStopsWanted());
  ClearBreakpoints();
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_EQ(BreakpointAt[0x0100], 0);
  EXPECT_FALSE(DebugStopsWanted());
}

TEST_F(Breakpoints, AStopHoldsOnceThenPassesWhenResumed) {
  ToggleBreakpoint(RgPC);
  EXPECT_TRUE(DebugStopHere());
  EXPECT_EQ(DebugStopped, 1);
  EXPECT_FALSE(DebugStopHere());  // resumed: the instruction at the breakpoint runs
  EXPECT_TRUE(DebugStopHere());   // back at it without running anything: it holds again
}

TEST_F(Breakpoints, StepRunsExactlyOneInstruction) {
  RgPC = 0x0100;
  MainMemory[0x0100] = 0x3E;  // MVI A,5A
  MainMemory[0x0101] = 0x5A;
  MainMemory[0x0102] = 0x04;  // INR B
  RgB = 0;
  const uint64_t counter = InstrCounter;
  const uint64_t cycles = EmulatedCycles();
  StepInstruction();
  EXPECT_EQ(RgPC, 0x0102);
  EXPECT_EQ(RgA, 0x5A);
  EXPECT_EQ(RgB, 0);
  EXPECT_EQ(InstrCounter, counter + 1);
  EXPECT_EQ(EmulatedCycles(), cycles + 7);
}

TEST_F(Breakpoints, StepOverSetsAStopAfterTheCallAtItsStackLevel) {
  RgPC = 0x0100;
  RgSP = 0x8000;
  MainMemory[0x0100] = 0xCD;  // CALL 0200
  MainMemory[0x0101] = 0x00;
  MainMemory[0x0102] = 0x02;
  ASSERT_TRUE(PrepareStepOver());
  EXPECT_EQ(TempStopAddress, 0x0103);
  EXPECT_EQ(TempStopMinSP, 0x8000);
  EXPECT_TRUE(DebugStopsWanted());
  // Inside the routine, deeper on the stack, the return address does not stop.
  RgPC = 0x0103;
  RgSP = 0x7FFE;
  PassStopOnce = 0;
  EXPECT_FALSE(DebugStopHere());
  RgSP = 0x8000;
  EXPECT_TRUE(DebugStopHere());
  EXPECT_EQ(TempStopAddress, -1);  // used up
  MainMemory[0x0103] = 0x00;
  RgPC = 0x0103;
  EXPECT_FALSE(PrepareStepOver());  // a NOP is stepped, not run over
  for (uint8_t op : {0xC4, 0xCC, 0xD4, 0xDC, 0xE4, 0xEC, 0xF4, 0xFC, 0xCD, 0xDD, 0xED, 0xFD,
                     0xC7, 0xCF, 0xFF}) {
    EXPECT_TRUE(IsCallOpcode(op)) << int(op);
  }
  for (uint8_t op : {0xC3, 0xC9, 0xC0, 0xC2, 0xCB, 0xD9, 0x00, 0xE9}) {
    EXPECT_FALSE(IsCallOpcode(op)) << int(op);
  }
}

// Stepping by source line over a small program with its line map:
//   line 1  0300 MVI A,1
//   line 2  0302 CALL 0310
//   line 3  0305 INR A
//   line 4  0306 JMP 0306        (loops on its own line)
//   line 10 0310 MVI B,2
//   line 11 0312 RET
// and a CALL of a routine without lines (0200, from LoadLoop) on line 5.
class LineSteps : public Breakpoints {
 protected:
  void SetUp() override {
    Breakpoints::SetUp();
    LoadLoop();
    const uint8_t code[] = {0x3E, 0x01, 0xCD, 0x10, 0x03, 0x3C, 0xC3, 0x06, 0x03, 0xCD, 0x00, 0x02, 0x00};
    std::copy(std::begin(code), std::end(code), MainMemory + 0x0300);
    const uint8_t routine[] = {0x06, 0x02, 0xC9};
    std::copy(std::begin(routine), std::end(routine), MainMemory + 0x0310);
    SetDebugLines({{"/src/game.asm"},
                   {{0x0300, 2, 0, 1}, {0x0302, 3, 0, 2}, {0x0305, 1, 0, 3}, {0x0306, 3, 0, 4},
                    {0x0309, 3, 0, 5}, {0x030C, 1, 0, 6}, {0x0310, 2, 0, 10}, {0x0312, 1, 0, 11}}});
    RgPC = 0x0300;
  }
  void TearDown() override {
    EndLineStep();
    ClearDebugLines();
    Breakpoints::TearDown();
  }
  // Runs frames as the window does until the machine stops.
  void RunUntilStopped() {
    for (int i = 0; i < 100 && !DebugStopped; ++i) RunCycles(45511);
    ASSERT_EQ(DebugStopped, 1);
    DebugStopped = 0;
  }
};

TEST_F(LineSteps, IntoAndOutOfARoutineLineByLine) {
  const struct {
    uint16_t pc;
    LineStepResult result;
  } steps[] = {{0x0302, LineStepResult::NewLine}, {0x0310, LineStepResult::NewLine},
               {0x0312, LineStepResult::NewLine}, {0x0305, LineStepResult::NewLine},
               {0x0306, LineStepResult::NewLine}};
  for (const auto& step : steps) {
    ASSERT_TRUE(BeginLineStep(false));
    EXPECT_EQ(RunLineStep(1000), step.result);
    EXPECT_EQ(RgPC, step.pc);
  }
  // A line that loops on itself is still on it when the budget ends.
  ASSERT_TRUE(BeginLineStep(false));
  EXPECT_EQ(RunLineStep(1000), LineStepResult::Running);
  EXPECT_EQ(RgPC, 0x0306);
  EXPECT_TRUE(LineStepActive());
}

TEST_F(LineSteps, OverACallTheRoutineRunsAtFullSpeed) {
  ASSERT_TRUE(BeginLineStep(true));
  EXPECT_EQ(RunLineStep(1000), LineStepResult::NewLine);
  ASSERT_TRUE(BeginLineStep(true));
  EXPECT_EQ(RunLineStep(1000), LineStepResult::RunCall);
  EXPECT_EQ(RgPC, 0x0302);  // nothing run yet: the resumed machine runs the call
  RunUntilStopped();
  ASSERT_TRUE(LineStepCallReturned());
  EXPECT_EQ(RgPC, 0x0305);
  EXPECT_EQ(RgB, 2);
  EXPECT_EQ(RunLineStep(1000), LineStepResult::NewLine);
  EXPECT_EQ(RgPC, 0x0305);
}

TEST_F(LineSteps, IntoACallWithoutSourceStepsOverItAndABreakpointEndsTheCall) {
  RgPC = 0x0309;  // CALL 0200: no lines there
  ASSERT_TRUE(BeginLineStep(false));
  EXPECT_EQ(RunLineStep(1000), LineStepResult::RunCall);
  ToggleBreakpoint(0x0202);  // inside the routine
  RunUntilStopped();
  EXPECT_EQ(RgPC, 0x0202);
  EXPECT_FALSE(LineStepCallReturned());
  EXPECT_FALSE(LineStepActive());
  // No line at the program counter: the caller steps one instruction instead.
  EXPECT_FALSE(BeginLineStep(false));
}

}  // namespace
