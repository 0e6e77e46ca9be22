// The machine's speed: the default frame budget, the real computer's clock,
// and the emulated clock that the frame settings give.
#pragma once

#include <cstdint>

// The real computer: a 20 MHz crystal divided by 9.
constexpr int32_t RealMachineCyclesPerSecond = 2222222;
constexpr int32_t DefaultFreqPerFrame = 68500;  // at 50 frames a second: 3.425 MHz

// The frame budget that gives the real computer's clock at `framesPerSecond`.
int32_t RealSpeedFreqPerFrame(int32_t framesPerSecond);

// The cycles per second in force: FreqPerFrame x FramesPerSecond.
double MachineCyclesPerSecond();
