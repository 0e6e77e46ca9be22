// The window options: plain variables that the exported setters write, each
// with an applied copy where the settings pass must notice a change. The frame
// rate, the frame budget, the drawing mode and the drawing area live with the
// pacing (uRunCycles) and the renderer (uScreen); their applied copies are here
// or there.
#pragma once

#include <cstdint>

struct TWindowSettings {
  bool OpenOnClose = false;
  bool SaveOnTimer = false;
  bool SaveOnClose = false;
  bool SaveOnPause = false;
  uint8_t ShowMenu = 0;
  uint8_t AppliedShowMenu = 1;
  bool StayOnTop = false;
  bool AppliedStayOnTop = false;
  uint8_t QuickKeys = 0;
  uint8_t AppliedQuickKeys = 0;
  bool ForwardKeyDown = true;
  bool ForwardKeyUp = true;
  uint8_t ToolBarEnabled = 0;
  uint8_t AppliedToolBarEnabled = 1;
  int32_t WindowLeft = 0;
  int32_t WindowTop = 0;
  int32_t AppliedWindowLeft = 0;
  int32_t AppliedWindowTop = 0;
  uint8_t AppliedScreenDrawing = 1;
  bool AcceptDrops = false;
  bool HaltOnClose = false;
  int32_t AppliedFramesPerSecond = 0;
  int32_t AppliedFreqPerFrame = 0;
  bool Sound = true;  // the speaker is heard (kept between runs)
  int Volume = 100;   // per cent
  uint8_t PasteVariant = 2;  // of the paste shortcut (Ctrl+V while paused)
};

extern TWindowSettings WindowSettings;

// Back to the built-in defaults (the hosted start's options); the pacing,
// drawing mode and drawing area values are reset too.
void ResetWindowSettings();
