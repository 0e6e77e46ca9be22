// The screen renderer: video memory and the palette byte become a 256x256
// picture, redrawn only where bytes changed. No window code here; the window
// wraps ScreenBitmap in an image without copying and paints it stretched.
#pragma once

#include <cstdint>

constexpr int ScreenWidth = 256;
constexpr int ScreenHeight = 256;

// Colour words are 0x00BBGGRR (red in the low byte): in memory R, G, B, 0, which
// a QImage of format RGBX8888 shows directly.
extern const uint32_t BaseColours[4];
extern uint32_t ColourTable[256][256][4];  // [palette byte][video byte][pixel]
extern uint8_t ShadowVideo[16384];
extern uint8_t LastPalette;
extern bool PictureDirty;
extern uint32_t ScreenBitmap[ScreenWidth * ScreenHeight];

// Drawing area in the main window's client coordinates (right/bottom exclusive).
extern int32_t DrawWidth, DrawHeight, AppliedDrawWidth, AppliedDrawHeight;
extern int32_t ToolBarHeight;
extern bool ResizeByProgram;

uint32_t PaletteColour(uint8_t palette, uint32_t baseColour);
void BuildColourTable();
void UpdatePicture();
void PresentPicture();  // through CoreHooks.PresentScreen when PictureDirty
void RefreshScreen();
void SetGraphicMode(uint16_t width, uint16_t height);
