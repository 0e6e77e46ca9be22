#include "uMachineSpeed.h"

#include "uRunCycles.h"

int32_t RealSpeedFreqPerFrame(int32_t framesPerSecond) {
  if (framesPerSecond < 1) framesPerSecond = 1;
  return static_cast<int32_t>(
      RoundHalfEven(static_cast<long double>(RealMachineCyclesPerSecond) / framesPerSecond));
}

double MachineCyclesPerSecond() {
  return static_cast<double>(FreqPerFrame) * static_cast<double>(FramesPerSecond);
}
