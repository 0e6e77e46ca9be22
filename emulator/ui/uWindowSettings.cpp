/*
 * Restores option defaults by assigning a fresh struct.
 */
#include "uWindowSettings.h"

#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "video/uScreen.h"

TWindowSettings WindowSettings;

void ResetWindowSettings() {
  WindowSettings = TWindowSettings{};
  FramesPerSecond = 50;
  FreqPerFrame = 68500;
  RamWaitsOn = 0;
  ScreenDrawing = 1;
  DrawScreen = 1;
  DrawWidth = 256;
  DrawHeight = 256;
  // Zero differs from 256, so the next ApplyGraphicMode call resizes.
  AppliedDrawWidth = 0;
  AppliedDrawHeight = 0;
}
