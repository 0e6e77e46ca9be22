#include "uBreakpoints.h"

#include <cstring>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "uOpcodeLengths.h"

uint8_t BreakpointAt[65536];
int BreakpointCount = 0;
int32_t TempStopAddress = -1;
int32_t TempStopMinSP = -1;
uint8_t DebugStopped = 0;
uint8_t PassStopOnce = 0;
uint16_t PassStopPC = 0;
uint64_t PassStopInstrCounter = 0;

namespace {
// The loop asks DebugStopHere only at the addresses marked in its stop map: a
// breakpoint and the temporary stop each have a bit there.
constexpr uint8_t BreakpointBit = 0x01;
constexpr uint8_t TempStopBit = 0x02;

void SetTempStop(int32_t address, int32_t minSP) {
  if (TempStopAddress >= 0)
    SetStopAddressBits(static_cast<uint16_t>(TempStopAddress), TempStopBit, false);
  TempStopAddress = address;
  TempStopMinSP = minSP;
  if (address >= 0) SetStopAddressBits(static_cast<uint16_t>(address), TempStopBit, true);
  StopBeforeInstruction = DebugStopHere;
}
}  // namespace

bool ToggleBreakpoint(uint16_t address) {
  BreakpointAt[address] ^= 1;
  BreakpointCount += BreakpointAt[address] ? 1 : -1;
  SetStopAddressBits(address, BreakpointBit, BreakpointAt[address] != 0);
  StopBeforeInstruction = DebugStopHere;
  return BreakpointAt[address] != 0;
}

void ClearBreakpoints() {
  std::memset(BreakpointAt, 0, sizeof BreakpointAt);
  BreakpointCount = 0;
  ClearStopAddressBits(BreakpointBit);
  SetTempStop(-1, -1);
}

void PassStopHere() {
  PassStopOnce = 1;
  PassStopPC = RgPC;
  PassStopInstrCounter = InstrCounter;
}

bool DebugStopsWanted() { return BreakpointCount > 0 || TempStopAddress >= 0; }

bool DebugStopHere() {
  if (PassStopOnce) {
    // Only the very instruction the machine was resumed at passes: anything
    // else means the machine has moved on since.
    PassStopOnce = 0;
    if (RgPC == PassStopPC && InstrCounter == PassStopInstrCounter) return false;
  }
  bool stop = BreakpointAt[RgPC] != 0;
  if (TempStopAddress == RgPC && (TempStopMinSP < 0 || (RgSP & 0xFFFF) >= TempStopMinSP)) {
    stop = true;
  }
  if (!stop) return false;
  SetTempStop(-1, -1);
  DebugStopped = 1;
  PassStopHere();
  return true;
}

void StepInstruction() {
  CheckPcTraps();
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

void PrepareContinue() {
  SetTempStop(-1, -1);
  PassStopHere();
}

void PrepareRunTo(uint16_t address) {
  PrepareContinue();
  SetTempStop(address, -1);
}

bool PrepareStepOver() {
  const uint8_t opcode = ReadMemory(RgPC);
  if (!IsCallOpcode(opcode)) return false;
  PrepareContinue();
  SetTempStop((RgPC + OpcodeLength[opcode]) & 0xFFFF, RgSP & 0xFFFF);
  return true;
}
