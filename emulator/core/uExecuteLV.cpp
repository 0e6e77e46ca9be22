// Every guest call is the same pass repeated: wait out a pause, prefetch, one
// step (paced or quick), then the call's own end test. The end test follows the
// first pass, so a call executes at least one instruction unless it is aborted
// on entry. No ROM traps are checked here: those belong to the frame loop; the
// debugger's stops are, as in RunCycles.
#include "uExecuteLV.h"

#include "uHostBoundary.h"

#include "uDelays.h"
#include "uHooks.h"
#include "uI8080.h"
#include "uRunCycles.h"

uint8_t ExitUnderCloseForm = 1;
bool FormClosed = false;

// The paced calls' step: the window's events are pumped here, never by the run
// loop, about once a frame, and a full budget waits for the window's next frame.
void StepPaced() {
  ExecuteInstruction();
  CycleAccumulator += InstrCycles;
  if (CycleAccumulator >= CyclesPerFrame) {
    while (FrameCounter == WaitedFrame) HookProcessMessages();
    CycleAccumulator -= CyclesPerFrame;
    CycleBase += static_cast<uint64_t>(CyclesPerFrame);
    WaitedFrame = FrameCounter;
    return;
  }
  if (TicksPerSecond == 0) EnsureTicksCalibrated();  // else every step would pump
  const uint64_t now = RDTSC();
  const int32_t fps = FramesPerSecond > 0 ? FramesPerSecond : 1;
  if (now > LastPumpTsc + TicksPerSecond / static_cast<uint64_t>(fps)) {
    HookProcessMessages();
    LastPumpTsc = RDTSC();
  }
}

namespace {

// The quick step's own message pumping: at most once per interval of ticks.
struct QuickStep {
  uint64_t interval;
  void operator()() const {
    ExecuteInstruction();
    if (RDTSC() > LastPumpTsc + interval) {
      HookProcessMessages();
      LastPumpTsc = RDTSC();
    }
  }
};

struct PacedStep {
  void operator()() const { StepPaced(); }
};

QuickStep MakeQuickStep(uint64_t pumpsPerSecond) {
  EnsureTicksCalibrated();
  return QuickStep{TicksPerSecond / pumpsPerSecond};
}

// A debugger's stop before the instruction at RgPC. The call then waits for
// the window to take the stop (it pauses the machine) and to resume it.
bool StoppedHere() {
  if (!StopAskedAt(RgPC) || !StopBeforeInstruction || !StopBeforeInstruction()) return false;
  while (DebugStopped != 0 && Paused == 0 && !GuestCallAbort()) HookWaitMessages();
  return true;
}

template <class Step, class Done>
void GuestPasses(const Step& step, Done done) {
  for (;;) {
    if (!GuestCallAbort()) {
      while (Paused != 0 && !GuestCallAbort()) HookWaitMessages();
      if (!GuestCallAbort()) {
        if (StoppedHere()) continue;  // asked again once resumed: it then passes
        PrefetchInstruction();
        step();
      }
    }
    if (GuestCallAbort() || done()) return;
  }
}

// Counts executed passes; ends when the count is no longer below n.
struct CountDone {
  uint64_t n;
  uint64_t counter = 0;
  bool operator()() { return ++counter >= n; }
};

}  // namespace

extern "C" {

void RunInMemLV(uint16_t address) {
  HostCall("RunInMemLV", true, [&] {
    RgPC = address;
    GuestPasses(PacedStep{}, [] { return false; });
  });
}

void CallInMemLV(uint16_t address) {
  HostCall("CallInMemLV", true, [&] {
    RgPC = CallInMemMark;
    const uint16_t mark = RgPC;
    RgSP = (RgSP - 2) & 0xFFFF;
    RgPC = static_cast<uint16_t>(mark + 3);
    WriteMemory(static_cast<uint16_t>(RgSP), static_cast<uint8_t>(RgPC & 0xFF));
    WriteMemory(static_cast<uint16_t>(RgSP + 1), static_cast<uint8_t>(RgPC >> 8));
    RgPC = address;
    const uint16_t back = static_cast<uint16_t>(mark + 3);
    GuestPasses(PacedStep{}, [back] { return RgPC == back; });
  });
}

void RunAndRetCom(uint64_t count) {
  HostCall("RunAndRetCom", true, [&] { GuestPasses(PacedStep{}, CountDone{count}); });
}

void QuickRunAndRetCom(uint64_t count) {
  HostCall("QuickRunAndRetCom", true,
           [&] { GuestPasses(MakeQuickStep(QuickCountPumpsPerSecond), CountDone{count}); });
}

void RunAndRetRgPC(uint16_t address) {
  HostCall("RunAndRetRgPC", true,
           [&] { GuestPasses(PacedStep{}, [address] { return RgPC == address; }); });
}

void QuickRunAndRetRgPC(uint16_t address) {
  HostCall("QuickRunAndRetRgPC", true, [&] {
    GuestPasses(MakeQuickStep(QuickAddressPumpsPerSecond), [address] { return RgPC == address; });
  });
}

void SetExitUnderCloseForm(uint8_t flag) {
  HostCall("SetExitUnderCloseForm", false, [&] { ExitUnderCloseForm = flag; });
}
}
