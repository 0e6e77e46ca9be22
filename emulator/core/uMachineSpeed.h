// The machine's speed: the default frame budget, the real computer's clock,
// the presets that choose between them, and the emulated clock that the frame
// settings give.
#pragma once

#include <cstdint>

// The real computer: a 20 MHz crystal divided by 9.
constexpr int32_t RealMachineCyclesPerSecond = 2222222;
constexpr int32_t DefaultFreqPerFrame = 68500;  // at 50 frames a second: 3.425 MHz
constexpr int32_t DefaultFramesPerSecond = 50;

// The real computer's frame: 320 lines of 64 us, 15625 / 320 = 48.828125 a
// second, and 20 MHz / 9 x 20.48 ms = 409,600 / 9 cycles in it, wait states
// included. The budget is that rounded: the clock runs 2 ppm slow, well within
// a crystal's tolerance. The frame rate field shows the nearest whole rate.
constexpr int64_t RealMachineFrameMicros = 20480;
constexpr int32_t RealMachineFreqPerFrame = 45511;
constexpr int32_t RealMachineFramesPerSecond = 49;

// The frame budget that gives the real computer's clock at `framesPerSecond`.
int32_t RealSpeedFreqPerFrame(int32_t framesPerSecond);

// Default: the frame settings as the program starts with them. RealSpeed: the
// real clock at the present frame rate. RealMachine: the real computer's frame
// rate and budget, and its RAM wait states (uRamWaits.h).
enum class SpeedPreset : uint8_t { Default, RealSpeed, RealMachine };

// Leaving the real machine brings the frame rate back to the default.
void SetSpeedPreset(SpeedPreset preset);
// Default also for frame settings of the user's own. The real machine ends
// here once its frame rate or budget has been changed.
SpeedPreset SpeedPresetInForce();

// The cycles per second in force: FreqPerFrame x the frame rate.
double MachineCyclesPerSecond();

// Paces frames of the real computer's 20.48 ms on a timer of whole
// milliseconds: each tick asks for the delay to the next, aimed at the frame
// boundaries counted from the first tick, so that the roundings do not add up.
// A tick later than FramePacerResyncFrames behind (a stall, a closed lid)
// starts the count again instead of running the missed frames at once.
constexpr int64_t FramePacerResyncFrames = 5;
struct FramePacer {
  int64_t StartMicros = 0;
  int64_t Frames = -1;  // frames since StartMicros; -1: not started
  int NextDelayMs(int64_t nowMicros);
};
