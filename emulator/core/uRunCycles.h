// When and how much the interpreter runs: frame budgets, the cycle carry, the
// ROM traps, the frame tick arithmetic of both drawing modes and paced stepping.
#pragma once

#include <cstdint>

extern int32_t FramesPerSecond;  // 1..255
extern int32_t FreqPerFrame;     // cycles per frame as set ("Freq/fps=")
extern int32_t CyclesPerFrame;   // the applied budget
extern int32_t CycleAccumulator; // cycles run past the last budget
// Cycles of every budget completed so far. With CycleAccumulator it gives the
// emulated time that the speaker and the tape deck are clocked by.
extern uint64_t CycleBase;
extern uint64_t FrameCounter;
extern uint64_t WaitedFrame;
extern uint64_t LastPumpTsc;
extern int64_t FrameTicks;
extern int64_t FrameDue;
extern uint8_t ScreenDrawing;    // 1: timer-driven frames, 2: tick-counter-driven frames
extern uint8_t RunMode;          // 1 stand-alone, 2 hosted
extern uint8_t Paused;
extern uint8_t DrawScreen;
extern uint8_t IntrBLBSEnabled;
extern uint64_t RomOutputCount;

constexpr uint16_t TrapBsave = 0xDD31;
constexpr uint16_t TrapBload = 0xDD94;
constexpr uint16_t TrapTtyOut = 0xDF68;

// The cycles a reset machine runs so that the ROM's start-up has finished.
constexpr int32_t RomStartCycles = 11'000'000;

// Emulated cycles since start, as of the beginning of the instruction executing
// now (a port access sees the time its instruction started).
inline uint64_t EmulatedCycles() { return CycleBase + static_cast<uint64_t>(CycleAccumulator); }

void CheckPcTraps();

// RunCycles, RunRomUntil and the CP/M harness run instructions in batches through
// the fast loop (uI8080Fast.h), with the same result as CheckPcTraps,
// PrefetchInstruction and ExecuteInstruction one after another: the same state,
// ports, counters and traps at the same instruction boundaries.
//
// What port functions (ReadPort, WritePort and what they call) may use: memory,
// Ports, KeyboardLines and EmulatedCycles() (the start of their instruction);
// they may change Ports and state of their own (the speaker's events, the tape
// deck), never the registers, PC, InstrCycles, InstrCounter, CycleAccumulator or
// memory. So the loop writes only the cycle count before a port call and reads
// nothing back. Trap actions and stop hooks are called with the whole machine
// current (every register, PC, InstrCycles, InstrCounter, CycleAccumulator) and
// may change any of it.
//
// Stops of a debugger, at no cost while there are none:
// - StopAddresses: where an entry is non-zero (bits of StopAddressBits below),
//   RunCycles asks StopBeforeInstruction before that instruction (before its
//   traps), inside the fast loop. The map is looked at only while
//   StopAddressCount is non-zero; the trap addresses carry a mark of their own.
// - SlowPathWanted: while non-zero, RunCycles takes every instruction through the
//   single step and asks StopBeforeInstruction before each one (for checks that
//   need every instruction, such as the trace). Set it before the run; it
//   is also looked at after every port access, trap action and stop hook, and
//   the rest of the run then goes on in single steps that ask.
// A true answer ends that RunCycles at this instruction boundary; the unused
// rest of the budget stays owed (CycleAccumulator drops below zero and the next
// run makes it up), so EmulatedCycles() keeps counting only executed cycles.
extern uint8_t SlowPathWanted;
extern bool (*StopBeforeInstruction)();
// Set by the debugger while it holds the machine at a stop it answered; a
// guest call waits until it is cleared (or the machine is paused).
extern uint8_t DebugStopped;

constexpr uint8_t StopAtTrap = 0x80;  // the mark of the three trap addresses
extern uint8_t StopAddresses[65536];
extern uint32_t StopAddressCount;  // addresses with any bit but StopAtTrap
// Sets or clears `bits` (not StopAtTrap) at one address, or at every address.
void SetStopAddressBits(uint16_t address, uint8_t bits, bool on);
void ClearStopAddressBits(uint8_t bits);
// Whether StopBeforeInstruction is to be asked before the instruction at pc
// outside RunCycles (the guest calls ask it too).
// While memory is watched (uWatchPages.h) they ask before every instruction.
extern uint32_t WatchedPageCount;
inline bool StopAskedAt(uint16_t pc) {
  return SlowPathWanted != 0 || WatchedPageCount != 0 ||
         (StopAddressCount != 0 && (StopAddresses[pc] & ~StopAtTrap) != 0);
}

void RunCycles(int32_t budget);

// ResetMachine, then the ROM's start-up run of RomStartCycles.
void ResetAndStartRom();

// Runs from address `from` until RgPC = `until` (at least one instruction),
// counting no cycles and checking no traps: how the tape interception resumes the ROM.
// Gives up after RunRomUntilLimit instructions and returns false.
constexpr uint64_t RunRomUntilLimit = 50'000'000;
bool RunRomUntil(uint16_t from, uint16_t until);

// round(x) with halves to even, as every rounding of the pacing does.
int64_t RoundHalfEven(long double x);

// The interval of the frame timer in milliseconds: round(1000 / FramesPerSecond).
int TimerMainInterval(int framesPerSecond);

// One frame tick: run the budget when stand-alone and not paused, then redraw
// (through `redraw`, when DrawScreen is set), then count the frame.
void FrameTick(void (*redraw)());

// The 1 ms tick of the tick-counter mode: runs FrameTick when a frame is due.
// Returns true when a frame ran.
bool FrameTickTsc(void (*redraw)());
// The same test alone: true (and the next frame's mark set) when a frame is due.
bool FrameDueTsc();

// round(TicksPerSecond / FramesPerSecond * (1 / 1.73)), in extended precision.
int64_t ComputeFrameTicks(uint64_t ticksPerSecond, int32_t framesPerSecond);

// Applies a changed FreqPerFrame to CyclesPerFrame.
void ApplyFreqPerFrame();

// Switching to the tick-counter mode recalibrates and restarts the due mark.
void StartTscDrawing();
