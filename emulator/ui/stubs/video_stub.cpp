// TEMPORARY: stands in for the renderer until it lands; deleted then.
#include "core/uHooks.h"
#include "video/uScreen.h"

const uint32_t BaseColours[4] = {0x00000000, 0x0000FF00, 0x00FF0000, 0x000000FF};
uint32_t ColourTable[256][256][4];
uint8_t ShadowVideo[16384];
uint8_t LastPalette = 0;
bool PictureDirty = false;
uint32_t ScreenBitmap[ScreenWidth * ScreenHeight];
int32_t DrawWidth = 256, DrawHeight = 256, AppliedDrawWidth = 0, AppliedDrawHeight = 0;
int32_t ToolBarHeight = 0;
bool ResizeByProgram = false;

uint32_t PaletteColour(uint8_t, uint32_t baseColour) { return baseColour; }
void BuildColourTable() {}
void UpdatePicture() {}
void PresentPicture() {
  // The flag is cleared after the hook has run, so a second call without a new change presents
  // nothing.
  if (!PictureDirty) return;
  HookPresentScreen();
  PictureDirty = false;
}
void RefreshScreen() {
  // Marked first, or PresentPicture would return early.
  PictureDirty = true;
  UpdatePicture();
  PresentPicture();
}
void SetGraphicMode(uint16_t width, uint16_t height) {
  // Just the wanted size is stored here; AppliedDrawWidth and AppliedDrawHeight keep their values.
  ResizeByProgram = true;
  DrawWidth = width;
  DrawHeight = height;
}
