// The screen renderer: video memory and the palette byte become a 256x256
// picture, redrawn only where bytes changed. No window code here; the window
// wraps ScreenBitmap in an image without copying and paints it stretched.
#pragma once

#include <cstdint>
#include <functional>

constexpr int ScreenWidth = 256;
constexpr int ScreenHeight = 256;
constexpr uint8_t PalettePort = 0xC1;  // Ports cell holding the palette byte

// Colour words are 0x00BBGGRR (red in the low byte). The table and the picture
// hold them with 0xFF in the top byte (OpaquePixel): in memory R, G, B, 255, which
// a QImage of format RGBX8888 shows directly (that format needs the X byte at 255,
// or the picture comes out transparent on translucent backing stores).
constexpr uint32_t OpaquePixel = 0xFF000000;
extern const uint32_t BaseColours[4];
extern uint32_t ColourTable[256][256][4];  // [palette byte][video byte][pixel], opaque
extern uint8_t ShadowVideo[16384];
extern uint8_t LastPalette;
extern bool PictureDirty;
extern uint32_t ScreenBitmap[ScreenWidth * ScreenHeight];

// Drawing area in the main window's client coordinates (right/bottom exclusive).
extern int32_t DrawWidth, DrawHeight, AppliedDrawWidth, AppliedDrawHeight;
extern int32_t ToolBarHeight;
extern bool ResizeByProgram;

uint32_t PaletteColour(uint8_t palette, uint32_t baseColour);
// Fills ColourTable; the window's creation handler runs it once before any
// drawing. UpdatePicture builds a palette's row itself when it is not built.
void BuildColourTable();

// Draws the video bytes that differ from the last drawing (all of them when the
// palette byte changed) into ScreenBitmap; sets PictureDirty when it drew anything.
void UpdatePicture();
// When PictureDirty: asks the window to repaint (CoreHooks.PresentScreen), clears it.
// The hook must paint before it returns: the paste calls it with no event loop running.
void PresentPicture();
// Always repaints: PictureDirty, UpdatePicture, PresentPicture.
extern "C" void RefreshScreen();
// The frame's redraw: UpdatePicture, PresentPicture. It repaints only when the
// picture changed; the window repaints by itself on exposure and resizes, so an
// idle machine costs no painting at all.
void RedrawChangedPicture();

// Where the window paints ScreenBitmap, stretched with pixel replication:
// left 0, top ToolBarHeight, DrawWidth wide, DrawHeight - ToolBarHeight high
// (never negative).
struct PictureRectangle {
  int left, top, width, height;
};
PictureRectangle PictureRect();

// ---- Graphic modes

struct GraphicModeEntry {
  const char* caption;
  uint16_t width, height;
};
constexpr int GraphicModeCount = 7;
extern const GraphicModeEntry GraphicModes[GraphicModeCount];  // the "Graphic mode" menu

// Asks for a drawing area of width x height; the window's next settings pass
// (ApplyGraphicMode) sizes the client area to it, the toolbar included (the
// picture is then height - ToolBarHeight high). The export, for hosts.
extern "C" void SetGraphicMode(uint16_t width, uint16_t height);
// The window's own modes (its menu, the stand-alone start): the picture alone
// is width x height, and the client area is the toolbar's height taller.
void SetPictureMode(uint16_t width, uint16_t height);
// True when the pending request is a picture size (SetPictureMode), false when
// it is the whole client area (SetGraphicMode).
extern bool GraphicModeIsPicture;
// Asks again for a size as it stands (DrawWidth, DrawHeight), of the same kind.
void RequestGraphicMode(int32_t width, int32_t height);

struct ClientSize {
  int width, height;
};

// The drawing-area step of the window's settings pass. When the requested size
// differs from the applied one, asks for a client area of DrawWidth + 1 by
// DrawHeight + 1 through the callback, which resizes the window and returns the
// client size actually granted; DrawWidth, DrawHeight and their applied copies
// become the granted size - 1. Returns true when it resized.
bool ApplyGraphicMode(const std::function<ClientSize(int, int)>& setClientSize);

// The main window's resize handler: call it on every resize notification, the
// user's and the program's, with the new client size and the toolbar's height.
// A resize the program caused itself while a requested size still waits for the
// settings pass leaves that request alone; any other makes the picture follow
// the window.
void OnWindowResized(int clientWidth, int clientHeight, int toolBarHeight);
