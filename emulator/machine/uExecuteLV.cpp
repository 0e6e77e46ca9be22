// Every guest call is the same pass repeated: wait out a pause, prefetch, one
// step (paced or quick), then the call's own end test. The end test follows the
// first pass, so a call executes at least one instruction unless it is aborted
// on entry. No ROM traps are checked here: those belong to the frame loop; the
// debugger's stops are, as in RunCycles.
#include "uExecuteLV.h"


#include <string>

#include "core/uDelays.h"
#include "core/uHooks.h"
#include "core/uHostBoundary.h"
#include "core/uI8080.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "debug/uWatch.h"
#include "texts/uTextCatalogue.h"

uint8_t ExitUnderCloseForm = 1;
bool FormClosed = false;

// The paced calls' step: the window's events are pumped here, never by the run
// loop, about once a frame, and a full budget waits for the window's next frame.
void StepPaced() {
  // The RAM waits of the Real machine, as RunCycles counts them; they look at
  // the instruction at RgPC, which is the one prefetched.
  if (RamWaitsOn != 0) CycleAccumulator += RamWaitCycles();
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

// A debugger's stop before the instruction at RgPC. The call waits for the
// window to take the stop (it pauses the machine at its next message), then
// returns there, as the frame driver's steps do: nothing may have to resume it.
bool StoppedHere() {
  if (!StopAskedAt(RgPC) || !StopBeforeInstruction || !StopBeforeInstruction()) return false;
  while (DebugStopped != 0 && Paused == 0 && !GuestCallAbort()) HookWaitMessages();
  return true;
}

// A machine that stands at a debugger's stop waits for the debugger, which a
// host's script may never resume: a call made there would wait without end,
// so it returns at once, its message saying why (and how to go on).
bool RefusedAtStop(const char* name) {
  if (DebugStopped == 0 && !(Paused != 0 && DebuggerStopActive)) return false;
  const std::string reason = StopReason.empty() ? std::string("a debugger's stop") : StopReason;
  HookShowMessage(Text1251(TextId::GuestCallAtStop, {name, reason}), MessageKind::Error);
  return true;
}

template <class Step, class Done>
void GuestPasses(const Step& step, Done done) {
  for (;;) {
    if (!GuestCallAbort()) {
      while (Paused != 0 && !GuestCallAbort()) {
        if (DebuggerStopActive) return;  // the pause became a debugger's stop
        HookWaitMessages();
      }
      if (!GuestCallAbort()) {
        if (StoppedHere()) return;  // a call once resumed passes the stop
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
    if (RefusedAtStop("RunInMemLV")) return;
    RgPC = address;
    GuestPasses(PacedStep{}, [] { return false; });
  });
}

void CallInMemLV(uint16_t address) {
  HostCall("CallInMemLV", true, [&] {
    if (RefusedAtStop("CallInMemLV")) return;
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
  HostCall("RunAndRetCom", true, [&] {
    if (RefusedAtStop("RunAndRetCom")) return;
    GuestPasses(PacedStep{}, CountDone{count});
  });
}

void QuickRunAndRetCom(uint64_t count) {
  HostCall("QuickRunAndRetCom", true, [&] {
    if (RefusedAtStop("QuickRunAndRetCom")) return;
    GuestPasses(MakeQuickStep(QuickCountPumpsPerSecond), CountDone{count});
  });
}

void RunAndRetRgPC(uint16_t address) {
  HostCall("RunAndRetRgPC", true, [&] {
    if (RefusedAtStop("RunAndRetRgPC")) return;
    GuestPasses(PacedStep{}, [address] { return RgPC == address; });
  });
}

void QuickRunAndRetRgPC(uint16_t address) {
  HostCall("QuickRunAndRetRgPC", true, [&] {
    if (RefusedAtStop("QuickRunAndRetRgPC")) return;
    GuestPasses(MakeQuickStep(QuickAddressPumpsPerSecond), [address] { return RgPC == address; });
  });
}

void SetExitUnderCloseForm(uint8_t flag) {
  HostCall("SetExitUnderCloseForm", false, [&] { ExitUnderCloseForm = flag; });
}
}
