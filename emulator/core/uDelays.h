// The processor's tick counter, its calibration and busy-wait delays.
#pragma once

#include <cstdint>

extern uint64_t TicksPerSecond;
extern uint64_t DelayStartTsc;

// Calibrates TicksPerSecond once, when first needed (the first call sleeps 100 ms).
void EnsureTicksCalibrated();

extern "C" {
uint64_t RDTSC();
uint64_t GetTestRDTSC();
void delay(uint64_t ticks);
void delayBegin();
void delayEnd(uint64_t ticks);
}
