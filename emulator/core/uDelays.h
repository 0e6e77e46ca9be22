// The processor's tick counter, its calibration and busy-wait delays.
#pragma once

#include <atomic>
#include <cstdint>

// Atomic: a host may calibrate (GetTestRDTSC) on any thread, also while the
// owning thread paces a guest call by it.
extern std::atomic<uint64_t> TicksPerSecond;

// Calibrates TicksPerSecond once, when first needed (the first call sleeps 100 ms).
void EnsureTicksCalibrated();

extern "C" {
uint64_t RDTSC();
uint64_t GetTestRDTSC();
void delay(uint64_t ticks);
void delayBegin();
void delayEnd(uint64_t ticks);
}
