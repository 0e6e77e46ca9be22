// Tick counter: the processor's time-stamp counter on x86, a monotonic
// nanosecond clock elsewhere; calibrated against a 100 ms sleep.
#include "uDelays.h"
#include "vokemu.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

std::atomic<uint64_t> TicksPerSecond{0};
namespace {
// Each thread's own start mark: delays may be used on any thread.
thread_local uint64_t DelayStartTsc = 0;
}  // namespace

extern "C" {
uint64_t RDTSC() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
#endif
}

uint64_t GetTestRDTSC() {
  const uint64_t t0 = RDTSC();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const uint64_t t1 = RDTSC();
  uint64_t perSecond = (t1 - t0) * (1000 / 100);
  if (perSecond == 0) perSecond = 1;  // the pacing divides by it
  TicksPerSecond = perSecond;
  return perSecond;
}

void delay(uint64_t ticks) {
  const uint64_t target = RDTSC() + ticks;
  while (RDTSC() < target) {
  }
}

void delayBegin() { DelayStartTsc = RDTSC(); }

// Waits until `ticks` have passed since delayBegin, so work done in between counts towards the
// wait; if it took longer, this returns at once. The start is one shared global, so pairs cannot
// nest.
void delayEnd(uint64_t ticks) {
  const uint64_t target = DelayStartTsc + ticks;
  while (RDTSC() < target) {
  }
}
}

void EnsureTicksCalibrated() {
  if (TicksPerSecond == 0) GetTestRDTSC();
}
