// Guest calls: their end conditions, the pass that always executes once, the
// pause that suspends them and the closed window that ends them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "machine/uExecuteLV.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "vok_test_support.h"

namespace {

// What the window does while a call lets it process messages: count a frame,
// and whatever the test asks for.
int Pumps = 0;
// Lambdas stored here may capture a test's locals by reference, so TearDown empties it before
// another test can pump.
std::function<void()> OnPump;
void TestPump() {
  // Pumps rises before OnPump runs, so a test that checks `Pumps == 3` acts during the third pass,
  // not after it.
  ++Pumps;
  ++FrameCounter;
  if (OnPump) OnPump();
}

// The machine and its hooks are globals shared by all tests, so each test starts from NOP memory,
// a stack at 0x9000, no pause and an open window.
class GuestCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CoreHooks;
    // A blank table first, so that no hook from outside the test stays installed; message
    // processing then goes to TestPump.
    CoreHooks = CoreHookTable{};
    CoreHooks.ProcessMessages = TestPump;
    voktest::NopMachine();
    RgSP = 0x9000;
    RunMode = 2;
    Paused = 0;
    FormClosed = false;
    ExitUnderCloseForm = 1;
    CyclesPerFrame = 68500;
    Pumps = 0;
    OnPump = nullptr;
  }
  void TearDown() override {
    CoreHooks = saved_;
    OnPump = nullptr;
    FormClosed = false;
    // One test clears this flag, and left at 0 it would keep later calls running after the window
    // closes.
    ExitUnderCloseForm = 1;
    Paused = 0;
  }
  static void Put(uint16_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) MainMemory[at++] = b;
  }
  // Counts the instructions executed by the call, as the difference of the running counter before
  // and after.
  uint64_t Ran(const std::function<void()>& call) {
    const uint64_t before = InstrCounter;
    call();
    return InstrCounter - before;
  }
  CoreHookTable saved_;
};

struct CountCase {
  const char* name;
  void (*call)(uint64_t);
  uint64_t n;
  uint64_t executed;
};

TEST_F(GuestCallTest, CountedCallsRunExactlyTheirCountAndAtLeastOne) {
  const CountCase cases[] = {
      {"RunAndRetCom", RunAndRetCom, 0, 1},           {"RunAndRetCom", RunAndRetCom, 1, 1},
      {"RunAndRetCom", RunAndRetCom, 7, 7},           {"QuickRunAndRetCom", QuickRunAndRetCom, 0, 1},
      {"QuickRunAndRetCom", QuickRunAndRetCom, 1, 1}, {"QuickRunAndRetCom", QuickRunAndRetCom, 20000, 20000},
  };
  for (const CountCase& c : cases) {
    RgPC = 0x1000;
    EXPECT_EQ(Ran([&] { c.call(c.n); }), c.executed) << c.name << "(" << c.n << ")";
    // A NOP is one byte long, so PC advances by the number executed: 20000 of them take it from
    // 0x1000 to 0x5E20.
    EXPECT_EQ(RgPC, 0x1000 + c.executed) << c.name << "(" << c.n << ")";
  }
}

TEST_F(GuestCallTest, CallOfASingleReturnComesBackAtTheMark) {
  Put(0x2000, {0xC9});  // RET
  const uint8_t guard[3] = {MainMemory[0x8000], MainMemory[0x8001], MainMemory[0x8002]};
  EXPECT_EQ(Ran([] { CallInMemLV(0x2000); }), 1u);
  // 0x8003 is the return address the call pushes; reaching it ends the call, and the bytes at
  // 0x8000 to 0x8002 stay as they were.
  EXPECT_EQ(RgPC, 0x8003);
  EXPECT_EQ(RgSP, 0x9000);
  EXPECT_EQ(MainMemory[0x8FFE], 0x03);  // the pushed return address stays below SP
  EXPECT_EQ(MainMemory[0x8FFF], 0x80);
  EXPECT_EQ(0, std::memcmp(guard, &MainMemory[0x8000], 3));
}

TEST_F(GuestCallTest, CallRunsARoutineWithItsOwnCallsAndStack) {
  // 2000: MVI A,5; CALL 2100; ADD A; RET     2100: INR A; RET
  Put(0x2000, {0x3E, 0x05, 0xCD, 0x00, 0x21, 0x87, 0xC9});
  Put(0x2100, {0x3C, 0xC9});
  // Six instructions: MVI, CALL, INR, RET, ADD, RET. A goes 5, 6, then 12.
  EXPECT_EQ(Ran([] { CallInMemLV(0x2000); }), 6u);
  EXPECT_EQ(RgA, 12);
  EXPECT_EQ(RgPC, 0x8003);
  EXPECT_EQ(RgSP, 0x9000);
}

TEST_F(GuestCallTest, CallWithTheStackInTheRomPopsWhatTheRomHolds) {
  // SP - 2 = 0xC000: the return address is not stored; RET pops the ROM's first
  // word 0x00C3, where a loop keeps the call running until the window closes.
  RgSP = 0xC002;
  const uint16_t popped = static_cast<uint16_t>(MainMemory[0xC000] | (MainMemory[0xC001] << 8));
  ASSERT_LT(popped, 0x8000);
  Put(0x2000, {0xC9});
  // A jump to itself at the popped address. PC never reaches 0x8003, so closing the window on the
  // third pump is what ends the call.
  Put(popped, {0xC3, static_cast<uint8_t>(popped & 0xFF), static_cast<uint8_t>(popped >> 8)});
  const uint8_t rom[2] = {MainMemory[0xC000], MainMemory[0xC001]};
  OnPump = [] {
    if (Pumps == 3) FormClosed = true;
  };
  const uint64_t ran = Ran([] { CallInMemLV(0x2000); });
  EXPECT_GT(ran, 1u);
  EXPECT_EQ(RgPC, popped);
  // The push lowers SP to 0xC000 even though the ROM keeps its bytes, and RET raises it back.
  EXPECT_EQ(RgSP, 0xC002);
  EXPECT_EQ(0, std::memcmp(rom, &MainMemory[0xC000], 2));
}

TEST_F(GuestCallTest, ClosedWindowEndsEveryCallBeforeItExecutes) {
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"RunInMemLV", [] { RunInMemLV(0x3000); }},
      {"CallInMemLV", [] { CallInMemLV(0x3000); }},
      {"RunAndRetCom", [] { RunAndRetCom(10); }},
      {"QuickRunAndRetCom", [] { QuickRunAndRetCom(10); }},
      {"RunAndRetRgPC", [] { RunAndRetRgPC(0x1005); }},
      {"QuickRunAndRetRgPC", [] { QuickRunAndRetRgPC(0x1005); }},
  };
  FormClosed = true;
  for (const auto& [name, call] : calls) {
    RgPC = 0x1000;
    RgSP = 0x9000;
    EXPECT_EQ(Ran(call), 0u) << name;
    EXPECT_EQ(Pumps, 0) << name;
  }
  // What happens before the first pass still happens.
  RgPC = 0x1000;
  // PC is set, and for CallInMemLV the return address pushed, ahead of the closed-window check;
  // the second call therefore leaves SP at 0x8FFE.
  RunInMemLV(0x3000);
  EXPECT_EQ(RgPC, 0x3000);
  CallInMemLV(0x3000);
  EXPECT_EQ(RgPC, 0x3000);
  EXPECT_EQ(RgSP, 0x8FFE);
  EXPECT_EQ(MainMemory[0x8FFE], 0x03);
  EXPECT_EQ(MainMemory[0x8FFF], 0x80);
}

TEST_F(GuestCallTest, ClearedExitFlagKeepsCallsRunningAfterClose) {
  FormClosed = true;
  SetExitUnderCloseForm(0);
  RgPC = 0x1000;
  EXPECT_EQ(Ran([] { RunAndRetCom(3); }), 3u);
  // The three NOPs before left PC at 0x1003, and 0x1010 is 13 NOPs further on.
  EXPECT_EQ(Ran([] { QuickRunAndRetRgPC(0x1010); }), 13u);
}

TEST_F(GuestCallTest, RunInMemEndsOnlyWhenTheWindowCloses) {
  Put(0x3000, {0xC3, 0x00, 0x30});  // JMP 3000
  OnPump = [] {
    if (Pumps == 4) FormClosed = true;
  };
  EXPECT_GT(Ran([] { RunInMemLV(0x3000); }), 0u);
  EXPECT_EQ(Pumps, 4);
  EXPECT_EQ(RgPC, 0x3000);
}

TEST_F(GuestCallTest, AddressCallsStartingAtTheirAddressRunUntilItComesAgain) {
  Put(0x3000, {0x00, 0x00, 0xC3, 0x00, 0x30});  // NOP; NOP; JMP 3000
  for (auto call : {RunAndRetRgPC, QuickRunAndRetRgPC}) {
    RgPC = 0x3000;
    // The address is compared after an instruction, not before the first, so a full round of three
    // runs; 0x3002 below is reached after two.
    EXPECT_EQ(Ran([call] { call(0x3000); }), 3u);
    EXPECT_EQ(RgPC, 0x3000);
    RgPC = 0x3000;
    EXPECT_EQ(Ran([call] { call(0x3002); }), 2u);
  }
}

TEST_F(GuestCallTest, PauseSuspendsACallUntilItEnds) {
  uint64_t callStart = 0, executedWhilePaused = 0;
  OnPump = [&] {
    if (Paused) executedWhilePaused += InstrCounter - callStart;
    if (Pumps == 5) Paused = 0;
  };
  for (auto call : {RunAndRetCom, QuickRunAndRetCom}) {
    Paused = 1;
    // Without this reset the second round would start past 5, and the pause would never be lifted.
    Pumps = 0;
    RgPC = 0x1000;
    callStart = InstrCounter;
    EXPECT_EQ(Ran([call] { call(2); }), 2u);
    EXPECT_GE(Pumps, 5);
    EXPECT_EQ(executedWhilePaused, 0u);
  }
}

TEST_F(GuestCallTest, PausedCallsSleepOnTheWindowsEventsInsteadOfSpinning) {
  // Static, so the hook lambda can use it without a capture; it is zeroed below in case the test
  // runs more than once in a process.
  static int waits;
  waits = 0;
  CoreHooks.WaitMessages = [] {
    if (++waits == 3) Paused = 0;
  };
  bool pumpedWhilePaused = false;
  OnPump = [&] { pumpedWhilePaused = pumpedWhilePaused || Paused; };
  Paused = 1;
  RgPC = 0x1000;
  EXPECT_EQ(Ran([] { QuickRunAndRetCom(1); }), 1u);
  EXPECT_EQ(waits, 3);
  // With a wait hook installed, a paused call waits there and does not pump messages until the
  // pause is over.
  EXPECT_FALSE(pumpedWhilePaused);
}

TEST_F(GuestCallTest, ClosingTheWindowDuringAPauseEndsTheCall) {
  Paused = 1;
  OnPump = [] {
    if (Pumps == 3) FormClosed = true;
  };
  RgPC = 0x1000;
  // The pause is still set when the window closes, so the call returns without executing any of
  // its five instructions.
  EXPECT_EQ(Ran([] { RunAndRetCom(5); }), 0u);
  EXPECT_EQ(Pumps, 3);
}

// 3000 NOPs take 12000 cycles, which is three budgets of 4000.
TEST_F(GuestCallTest, PacedCallsWaitForAFrameTickPerBudget) {
  // Three budgets of NOPs (4 cycles each) wait for three frame ticks.
  CyclesPerFrame = 4000;
  int frames = 0;
  uint64_t lastFrame = FrameCounter;
  OnPump = [&] {
    if (FrameCounter != lastFrame) ++frames;
    lastFrame = FrameCounter;
  };
  RgPC = 0x1000;
  CycleAccumulator = 0;
  // Marks the current frame as already waited for and, with the accumulator at zero, makes the
  // pacing independent of earlier tests.
  WaitedFrame = FrameCounter;
  EXPECT_EQ(Ran([] { RunAndRetCom(3000); }), 3000u);
  EXPECT_GE(frames, 3);
}

}  // namespace
