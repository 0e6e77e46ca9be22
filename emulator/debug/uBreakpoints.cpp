#include "uBreakpoints.h"

#include <cstring>

#include "core/uI8080.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "core/uOpcodeLengths.h"
#include "uTrace.h"
#include "uWatch.h"

uint8_t BreakpointAt[65536];
int BreakpointCount = 0;
int32_t TempStopAddress = -1;
int32_t TempStopMinSP = -1;
int32_t StepOutSP = -1;
bool DebuggerStopActive = false;
uint8_t PassStopOnce = 0;
uint16_t PassStopPC = 0;
uint64_t PassStopInstrCounter = 0;

namespace {
int32_t CheckedPC = -1;  // the instruction asked about last: the one that ran since

// Breakpoints and the temporary stop are marks in the instruction loop's stop
// map: the loop asks DebugStopHere before an instruction at a marked address
// and runs at full speed everywhere else. Only the stops that must look at
// every instruction take the single step.
constexpr uint8_t BreakpointBit = 0x01;
constexpr uint8_t TempStopBit = 0x02;

void UpdateSeam() {
  StopBeforeInstruction = DebugStopHere;
  SlowPathWanted = DebugNeedsEveryInstruction() ? 1 : 0;
}

void SetTempStop(int32_t address, int32_t minSP) {
  if (TempStopAddress >= 0)
    SetStopAddressBits(static_cast<uint16_t>(TempStopAddress), TempStopBit, false);
  TempStopAddress = address;
  TempStopMinSP = minSP;
  if (address >= 0) SetStopAddressBits(static_cast<uint16_t>(address), TempStopBit, true);
}
}  // namespace

void PassStopHere() {
  PassStopOnce = 1;
  PassStopPC = RgPC;
  PassStopInstrCounter = InstrCounter;
}

void RefreshDebugSeam() { UpdateSeam(); }

bool ToggleBreakpoint(uint16_t address) {
  BreakpointAt[address] ^= 1;
  BreakpointCount += BreakpointAt[address] ? 1 : -1;
  SetStopAddressBits(address, BreakpointBit, BreakpointAt[address] != 0);
  UpdateSeam();
  return BreakpointAt[address] != 0;
}

void ClearBreakpoints() {
  std::memset(BreakpointAt, 0, sizeof BreakpointAt);
  BreakpointCount = 0;
  ClearStopAddressBits(BreakpointBit);
  SetTempStop(-1, -1);
  StepOutSP = -1;
  ClearBreakpointEntries();
  UpdateSeam();
}

bool DebugNeedsEveryInstruction() { return StepOutSP >= 0 || IoWatchpointsSet() || Tracing(); }
bool DebugStopsWanted() {
  return BreakpointCount > 0 || TempStopAddress >= 0 || WatchpointsSet() || DebugNeedsEveryInstruction();
}

namespace {
bool DebugStopCheck() {
  const int32_t ran = CheckedPC;
  CheckedPC = RgPC;
  // A watched access is found once it has happened, before the next instruction.
  if (WatchpointsSet() && WatchpointHit()) {
    DebugStopped = 1;
    PassStopHere();
    UpdateSeam();
    return true;
  }
  const bool steppedOut = StepOutSP >= 0 && ran >= 0 && (RgSP & 0xFFFF) > StepOutSP &&
                          IsReturnOpcode(ReadMemory(static_cast<uint16_t>(ran)));
  if (steppedOut) {
    StopReason = "stepped out";
    StepOutSP = -1;
    DebugStopped = 1;
    PassStopHere();
    UpdateSeam();
    return true;
  }
  if (PassStopOnce) {
    // Only the very instruction the machine was resumed at passes: anything
    // else means the machine has moved on since.
    PassStopOnce = 0;
    if (RgPC == PassStopPC && InstrCounter == PassStopInstrCounter) return false;
  }
  bool stop = BreakpointAt[RgPC] != 0 && BreakpointTakes(RgPC);
  if (TempStopAddress == RgPC && (TempStopMinSP < 0 || (RgSP & 0xFFFF) >= TempStopMinSP)) {
    if (!stop) StopReason = "stopped at the temporary stop";
    stop = true;
  }
  if (!stop) return false;
  SetTempStop(-1, -1);
  DebugStopped = 1;
  PassStopHere();
  UpdateSeam();
  return true;
}

}  // namespace

bool DebugStopHere() {
  const bool stop = DebugStopCheck();
  if (!stop) TraceInstruction();  // what runs now
  return stop;
}

void StepInstruction() {
  TraceInstruction();
  CheckPcTraps();
  // The Real machine's RAM waits, counted before the instruction as the run loop does.
  if (RamWaitsOn != 0) CycleAccumulator += RamWaitCycles();
  PrefetchInstruction();
  ExecuteInstruction();
  CycleAccumulator += InstrCycles;
  if (CyclesPerFrame > 0 && CycleAccumulator >= CyclesPerFrame) {
    CycleAccumulator -= CyclesPerFrame;
    CycleBase += static_cast<uint64_t>(CyclesPerFrame);
  }
}

bool IsCallOpcode(uint8_t opcode) {
  if ((opcode & 0xC7) == 0xC4 || (opcode & 0xC7) == 0xC7) return true;  // Ccc, RST n
  return opcode == 0xCD || opcode == 0xDD || opcode == 0xED || opcode == 0xFD;
}

bool IsReturnOpcode(uint8_t opcode) { return opcode == 0xC9 || opcode == 0xD9 || (opcode & 0xC7) == 0xC0; }

void PrepareContinue() {
  SetTempStop(-1, -1);
  StepOutSP = -1;
  CheckedPC = -1;
  ForgetWatchedAccess();
  PassStopHere();
  UpdateSeam();
}

void PrepareRunTo(uint16_t address) {
  PrepareContinue();
  SetTempStop(address, -1);
  UpdateSeam();
}

bool PrepareStepOver() {
  const uint8_t opcode = ReadMemory(RgPC);
  if (!IsCallOpcode(opcode)) return false;
  PrepareContinue();
  SetTempStop((RgPC + OpcodeLength[opcode]) & 0xFFFF, RgSP & 0xFFFF);
  UpdateSeam();
  return true;
}

void PrepareStepOut() {
  PrepareContinue();
  StepOutSP = RgSP & 0xFFFF;
  UpdateSeam();
}
