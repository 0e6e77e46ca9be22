// The execution driver: frame budgets with the carried overshoot, the ROM
// traps checked before every instruction, and the pacing of both frame sources.
#include "uRunCycles.h"

#include <algorithm>
#include <cmath>

#include "uDelays.h"
#include "uHooks.h"
#include "uI8080.h"
#include "uI8080Fast.h"
#include "uMachineSpeed.h"
#include "uRamWaits.h"
#include "uRunPolicies.h"
#include "uWatchPages.h"

int32_t FramesPerSecond = DefaultFramesPerSecond;
int32_t FreqPerFrame = DefaultFreqPerFrame;
int32_t CyclesPerFrame = 0;
int32_t CycleAccumulator = 0;
uint64_t CycleBase = 0;
uint64_t FrameCounter = 0;
uint64_t WaitedFrame = 0;
uint64_t LastPumpTsc = 0;
int64_t FrameTicks = 0;
int64_t FrameDue = 0;
uint8_t ScreenDrawing = 1;
uint8_t RunMode = 0;
uint8_t Paused = 0;
uint8_t DrawScreen = 1;
uint8_t IntrBLBSEnabled = 0;
uint64_t RomOutputCount = 0;
uint8_t SlowPathWanted = 0;
bool (*StopBeforeInstruction)() = nullptr;
uint8_t DebugStopped = 0;
uint8_t StopAddresses[65536];
uint32_t StopAddressCount = 0;

namespace {
const bool TrapsMarked = [] {
  for (uint16_t a : {TrapBsave, TrapBload, TrapTtyOut}) StopAddresses[a] = StopAtTrap;
  return true;
}();
}  // namespace

void SetStopAddressBits(uint16_t address, uint8_t bits, bool on) {
  bits &= static_cast<uint8_t>(~StopAtTrap);
  uint8_t& entry = StopAddresses[address];
  const bool before = (entry & ~StopAtTrap) != 0;
  entry = on ? (entry | bits) : (entry & static_cast<uint8_t>(~bits));
  const bool after = (entry & ~StopAtTrap) != 0;
  if (after != before) StopAddressCount += after ? 1 : -1u;
}

void ClearStopAddressBits(uint8_t bits) {
  if (StopAddressCount == 0) return;
  for (int a = 0; a < 65536; ++a) SetStopAddressBits(static_cast<uint16_t>(a), bits, false);
}

void CheckPcTraps() {
  // One compare on the common path: every trap address lies at 0xDD31 or above.
  if (RgPC < TrapBsave) return;
  if (RgPC == TrapTtyOut) {
    ++RomOutputCount;
    if (CoreHooks.TtyLogChar) CoreHooks.TtyLogChar(static_cast<uint8_t>(RgC));
  } else if (IntrBLBSEnabled) {
    if (RgPC == TrapBsave) {
      if (CoreHooks.InterceptBsave) CoreHooks.InterceptBsave();
    } else if (RgPC == TrapBload) {
      if (CoreHooks.InterceptBload) CoreHooks.InterceptBload();
    }
  }
}

namespace {
using namespace runpolicy;

// Stops before any instruction at `until`.
struct StopAt {
  static constexpr bool kCountsTime = false;
  uint16_t until;
  VOK_INLINE bool IsStop(uint16_t pc) const { return pc == until; }
  static bool Stop() { return true; }
};

}  // namespace

void RunCycles(int32_t budget) {
  // Each kind of run is a loop of its own, compiled in a file of its own.
  if (WatchedPageCount != 0) {
    RunWatchedPages(budget);
  } else if (RamWaitsOn != 0) {
    RunRealMachine(budget);
  } else if (StopAddressCount == 0) {
    RomTraps traps;
    i8080::Run(traps, budget);
  } else {
    RomTrapsAndStops stops;
    i8080::Run(stops, budget);
  }
  CycleAccumulator -= budget;
  CycleBase += static_cast<uint64_t>(budget);
}

void ResetAndStartRom() {
  ResetMachine();
  // Run at once and never heard: without the RAM's wait states, which would
  // make the start-up outlast RomStartCycles.
  const uint8_t waits = RamWaitsOn;
  RamWaitsOn = 0;
  RunCycles(RomStartCycles);
  RamWaitsOn = waits;
}

bool RunRomUntil(uint16_t from, uint16_t until) {
  RgPC = from;
  // A guest that has redirected the ROM's vectors may never arrive; the cap keeps
  // the window alive (about ten seconds of the computer's own time).
  PrefetchInstruction();
  ExecuteInstruction();
  uint64_t done = 1;
  StopAt stop{until};
  while (RgPC != until && done < RunRomUntilLimit) {
    // Every instruction takes at least 4 cycles, so a budget of 4 n runs at most n.
    const uint64_t n = std::min<uint64_t>(RunRomUntilLimit - done, 500'000'000);
    int32_t cycles = 0;
    const uint64_t before = InstrCounter;
    if (i8080::Run(stop, static_cast<int32_t>(4 * n), &cycles)) return true;
    done += InstrCounter - before;
  }
  return RgPC == until;
}

int64_t RoundHalfEven(long double x) {
  const long double floorX = std::floor(x);
  const long double frac = x - floorX;
  int64_t r = static_cast<int64_t>(floorX);
  if (frac > 0.5L || (frac == 0.5L && (r % 2 != 0))) ++r;
  return r;
}

int TimerMainInterval(int framesPerSecond) {
  if (framesPerSecond < 1) framesPerSecond = 1;
  return static_cast<int>(RoundHalfEven(1000.0L / framesPerSecond));
}

void FrameTick(void (*redraw)()) {
  if (RunMode == 1 && Paused == 0) RunCycles(CyclesPerFrame);
  if (DrawScreen != 0 && redraw) redraw();
  ++FrameCounter;
}

int64_t ComputeFrameTicks(uint64_t ticksPerSecond, int32_t framesPerSecond) {
  if (framesPerSecond < 1) framesPerSecond = 1;
  return RoundHalfEven(static_cast<long double>(ticksPerSecond) / framesPerSecond *
                       0.5780346820809249L);
}

bool FrameDueTsc() {
  FrameTicks = ComputeFrameTicks(TicksPerSecond, FramesPerSecond);
  const int64_t now = static_cast<int64_t>(RDTSC());
  if (FrameDue + FrameTicks > now) return false;
  FrameDue = now + FrameTicks;
  return true;
}

bool FrameTickTsc(void (*redraw)()) {
  if (!FrameDueTsc()) return false;
  FrameTick(redraw);
  return true;
}

void ApplyFreqPerFrame() { CyclesPerFrame = static_cast<int32_t>(RoundHalfEven(FreqPerFrame)); }

void StartTscDrawing() {
  GetTestRDTSC();
  FrameDue = static_cast<int64_t>(RDTSC());
}
