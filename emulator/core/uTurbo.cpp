/*
 * Runs whole frames back to back, reading the clock after each, so even a zero budget gives one
 * unless beforeFrame refuses.
 */
#include "uTurbo.h"

#include <chrono>

#include "uRunCycles.h"

uint8_t Turbo = 0;

int RunTurboFrames(int64_t budgetNs, bool (*beforeFrame)(), void (*frame)()) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::nanoseconds(budgetNs);
  int frames = 0;
  do {
    if (beforeFrame && !beforeFrame()) break;
    if (frame)
      frame();
    else
      FrameTick(nullptr);
    ++frames;
  } while (Clock::now() < end);
  return frames;
}
