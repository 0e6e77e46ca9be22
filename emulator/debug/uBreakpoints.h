// Breakpoints and stepping of the debugger. A stop is a breakpoint, or the one
// temporary stop that "Step over" and "Run to cursor" set. Each marks its
// address in the instruction loop's stop map (StopAddresses, uRunCycles.h), and
// the loop asks DebugStopHere before an instruction at a marked address, at
// full speed everywhere else; a step out, I/O watchpoints and the trace need
// every instruction and take the single step (SlowPathWanted), which asks
// before each one; memory watchpoints send only the instructions that touch a
// watched page through it (core/uWatchPages.h). The window then pauses the machine. Nothing of this is saved with
// the machine.
#pragma once

#include <cstdint>

#include "core/uRunCycles.h"

extern uint8_t BreakpointAt[65536];  // 1 where a breakpoint is set
extern int BreakpointCount;

// The temporary stop: an address, and the lowest stack pointer at which it
// counts (a call stepped over stops only once it has returned); -1 for none.
extern int32_t TempStopAddress;
extern int32_t TempStopMinSP;
// Step out: stop after the first return that lifts the stack pointer above this; -1 for none.
extern int32_t StepOutSP;

// DebugStopped (core/uRunCycles.h): set when a stop was answered; the window
// clears it and pauses.
// The machine stands paused at a stop of the debugger (a breakpoint, a
// watchpoint, a step, run to cursor), not at a pause the user asked for; the
// window sets it when it takes the stop and clears it when the machine runs.
extern bool DebuggerStopActive;
// The next check lets the instruction at RgPC run although it is a stop, so
// that a resumed machine leaves the breakpoint it stands on: it passes only
// while the machine is still where PassStopHere found it (the same PC and
// InstrCounter), and any check uses it up.
extern uint8_t PassStopOnce;
void PassStopHere();

bool ToggleBreakpoint(uint16_t address);  // true when it is set now
void ClearBreakpoints();
// Any breakpoint, the temporary stop, a step out or a watchpoint: the loop
// must ask DebugStopHere.
bool DebugStopsWanted();
// The stops that need every instruction looked at, not only those at a marked
// address (breakpoints, the temporary stop): a step out, I/O watchpoints, the trace.
bool DebugNeedsEveryInstruction();
// Tells the instruction loop that the set of stops changed.
void RefreshDebugSeam();

// True: stop before the instruction at RgPC (and DebugStopped is set).
bool DebugStopHere();

// Exactly one instruction, the traps and cycle bookkeeping as the loop does it;
// a completed frame budget is folded into the emulated time at once.
void StepInstruction();

// CALL, conditional calls, RST and the undefined call opcodes.
bool IsCallOpcode(uint8_t opcode);

// Before resuming the machine: pass the stop at RgPC once; the temporary stop
// is cleared (Continue), set at `address` (Run to cursor), or set after the
// call at RgPC at its stack level (Step over; returns false, and sets nothing,
// when RgPC holds no call: the caller steps instead).
void PrepareContinue();
void PrepareRunTo(uint16_t address);
bool PrepareStepOver();
// Runs until the RET that leaves the routine the machine stands in.
void PrepareStepOut();
bool IsReturnOpcode(uint8_t opcode);
