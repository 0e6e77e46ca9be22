/*
 * Turns a speed preset into a frame rate, a cycle budget and the RAM wait switch, and works out
 * the preset in force from those same globals. No preset is stored, so changing a setting
 * elsewhere can change the answer. CyclesPerFrame is not touched here: a new budget counts once
 * ApplyFreqPerFrame has run.
 */
#include "uMachineSpeed.h"

#include "uRamWaits.h"
#include "uRunCycles.h"

// At 50 frames this gives 44444 (2222222 / 50 = 44444.44); rates below 1 count as 1.
int32_t RealSpeedFreqPerFrame(int32_t framesPerSecond) {
  if (framesPerSecond < 1) framesPerSecond = 1;
  return static_cast<int32_t>(
      RoundHalfEven(static_cast<long double>(RealMachineCyclesPerSecond) / framesPerSecond));
}

namespace {
bool RealMachineTimingSet() {
  return FreqPerFrame == RealMachineFreqPerFrame && FramesPerSecond == RealMachineFramesPerSecond;
}
}  // namespace

void SetSpeedPreset(SpeedPreset preset) {
  // Asked first, because the answer depends on RamWaitsOn, overwritten next.
  const bool wasRealMachine = SpeedPresetInForce() == SpeedPreset::RealMachine;
  RamWaitsOn = preset == SpeedPreset::RealMachine ? 1 : 0;
  // The rate is settled before the switch, since the RealSpeed budget is computed from it.
  if (preset == SpeedPreset::RealMachine) FramesPerSecond = RealMachineFramesPerSecond;
  else if (wasRealMachine) FramesPerSecond = DefaultFramesPerSecond;
  switch (preset) {
    case SpeedPreset::Default: FreqPerFrame = DefaultFreqPerFrame; break;
    case SpeedPreset::RealSpeed: FreqPerFrame = RealSpeedFreqPerFrame(FramesPerSecond); break;
    case SpeedPreset::RealMachine: FreqPerFrame = RealMachineFreqPerFrame; break;
  }
}

SpeedPreset SpeedPresetInForce() {
  // This query changes state: once the waits are dropped, restoring the rate and budget by hand
  // does not bring them back.
  if (RamWaitsOn != 0 && !RealMachineTimingSet()) RamWaitsOn = 0;
  if (RamWaitsOn != 0) return SpeedPreset::RealMachine;
  return FreqPerFrame == RealSpeedFreqPerFrame(FramesPerSecond) ? SpeedPreset::RealSpeed
                                                                 : SpeedPreset::Default;
}

double MachineCyclesPerSecond() {
  // The exact frame time gives about 2,222,217; the rounded rate of 49 would give 2,230,039.
  if (RamWaitsOn != 0 && RealMachineTimingSet())
    return static_cast<double>(FreqPerFrame) * 1e6 / RealMachineFrameMicros;
  return static_cast<double>(FreqPerFrame) * static_cast<double>(FramesPerSecond);
}

int FramePacer::NextDelayMs(int64_t nowMicros) {
  // A first call, a long stall or a clock that went backwards starts a new count, with a full
  // frame to wait.
  if (Frames < 0 || nowMicros - StartMicros > (Frames + FramePacerResyncFrames) * RealMachineFrameMicros ||
      nowMicros < StartMicros) {
    StartMicros = nowMicros;
    Frames = 0;
  }
  ++Frames;
  const int64_t wait = StartMicros + Frames * RealMachineFrameMicros - nowMicros;
  // Rounds to the nearest millisecond: a first tick at 0 waits 20, and one at 20000 us waits 21
  // (20960 us left).
  return wait <= 0 ? 0 : static_cast<int>((wait + 500) / 1000);
}
