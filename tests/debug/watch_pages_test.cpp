// Memory watchpoints in the fast loop (only the instructions that touch a
// watched page take the single step) against the single step that looks at
// every instruction: real programs, the same stops with the same reasons at
// the same instruction, in the same machine state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "debug/uWatch.h"
#include "files/uLoadFromFile.h"
#include "machine/uMachineState.h"
#include "vok_test_support.h"

namespace {

constexpr int32_t FrameCycles = 68'500;

struct WatchCase {
  const char* program;  // in the shared software, "" for the booted ROM
  uint16_t start;
  uint32_t length;
  uint8_t kind;
  uint16_t breakpoint;  // 0: none
  bool realMachine;
};

// Every stop: why, where, when, and a digest of the machine.
std::vector<std::string> RunLogged(const std::vector<uint8_t>& state, const WatchCase& c, bool everyInstruction) {
  std::string why;
  EXPECT_TRUE(LoadMachineState(state.data(), state.size(), why)) << why;
  SetSpeedPreset(c.realMachine ? SpeedPreset::RealMachine : SpeedPreset::Default);
  ClearBreakpoints();
  ClearWatchpoints();
  std::string error;
  EXPECT_TRUE(AddWatchpoint(c.start, c.length, c.kind, error)) << error;
  if (c.breakpoint) {
    EXPECT_TRUE(SetBreakpoint(c.breakpoint, "", error)) << error;
  }
  DebugStopped = 0;
  PassStopOnce = 0;
  std::vector<std::string> log;
  for (int frame = 0; frame < 40 && log.size() < 60; ++frame) {
    if (everyInstruction) SlowPathWanted = 1;
    RunCycles(FrameCycles);
    if (!DebugStopped) continue;
    uint64_t digest = 0;
    for (int a = 0; a < MainMemorySize; ++a) digest = digest * 31 + MainMemory[a];
    for (int32_t r : {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP}) digest = digest * 131 + r;
    log.push_back(StopReason + " | PC " + std::to_string(RgPC) + " n " + std::to_string(InstrCounter) +
                  " t " + std::to_string(EmulatedCycles()) + " # " + std::to_string(digest));
    PrepareContinue();
    DebugStopped = 0;
  }
  for (const BreakpointEntry& b : BreakpointList()) log.push_back("hits " + std::to_string(b.hits));
  log.push_back("end PC " + std::to_string(RgPC) + " n " + std::to_string(InstrCounter));
  SlowPathWanted = 0;
  ClearBreakpoints();
  ClearWatchpoints();
  SetSpeedPreset(SpeedPreset::Default);
  return log;
}

TEST(WatchPages, StopsAreThoseOfTheSingleStepThatLooksAtEveryInstruction) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const WatchCase cases[] = {
      {"xdev-demolvov.lvt", 0x4000, 0x4000, WatchWrite, 0, false},   // the whole screen
      {"xdev-demolvov.lvt", 0x4000, 0x4000, WatchWrite, 0, true},    // the same on the Real machine
      {"xdev-demosprt.lvt", 0x5000, 0x40, WatchReadWrite, 0, false},  // a strip of the screen
      {"xdev-lvov4.lvt", 0x0000, 0x4000, WatchRead, 0, false},        // everything below the screen
      {"xdev-asmtest.lvt", 0x8000, 0x4000, WatchReadWrite, 0, false},
      {"", 0xBE00, 0x200, WatchReadWrite, TrapTtyOut, false},          // the ROM's own cells, a breakpoint
      {"", 0xBFF0, 0x20, WatchWrite, 0, true},
      {"", 0x0100, 1, WatchWrite, 0, false},                          // a page nobody touches
  };
  for (const WatchCase& c : cases) {
    const std::string what = std::string(c.program) + " " + std::to_string(c.start);
    voktest::BootMachine();
    if (*c.program) {
      ASSERT_TRUE(LoadFromFile(voktest::SharedPath(std::string("software/") + c.program))) << what;
    }
    // Typing keeps the ROM's input loop busy: a few frames to settle.
    for (int i = 0; i < 3; ++i) RunCycles(FrameCycles);
    std::vector<uint8_t> state(MachineStateSize());
    state.resize(SaveMachineState(state.data(), state.size()));
    const std::vector<std::string> fast = RunLogged(state, c, false);
    const std::vector<std::string> reference = RunLogged(state, c, true);
    EXPECT_EQ(fast, reference) << what;
  }
}

}  // namespace

namespace {
// A store into a watched byte of the screen stops right after it, with the
// reason naming it; loads and stores beside it on the same page do not.
TEST(WatchPages, AStoreStopsRightAfterItAndItsNeighboursDoNot) {
  ResetMachine();
  ClearBreakpoints();
  ClearWatchpoints();
  Ports[0xC2] = 0xFD;  // the video memory mapped
  // 9000: LDA 4180; STA 4181; INR A; STA 4182; JMP 9000
  const uint8_t program[] = {0x3A, 0x80, 0x41, 0x32, 0x81, 0x41, 0x3C, 0x32, 0x82, 0x41, 0xC3, 0x00, 0x90};
  for (size_t i = 0; i < sizeof program; ++i) MainMemory[0x9000 + i] = program[i];
  RgPC = 0x9000;
  RgSP = 0xA000;
  std::string error;
  ASSERT_TRUE(AddWatchpoint(0x4182, 1, WatchWrite, error)) << error;
  DebugStopped = 0;
  RunCycles(FrameCycles);
  ASSERT_EQ(DebugStopped, 1);
  EXPECT_EQ(RgPC, 0x900A);
  EXPECT_EQ(StopReason, "watchpoint: write 4182 00->01 at PC 9007");
  ClearWatchpoints();
  DebugStopped = 0;
}
}  // namespace
