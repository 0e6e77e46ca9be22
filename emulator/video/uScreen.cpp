// The renderer: colour table, shadow compare, picture buffer and the size of the
// drawing area in the window.
#include "uScreen.h"
#include "vokemu.h"

#include <cstring>
#include <string>

#include "core/uHooks.h"
#include "core/uHostBoundary.h"
#include "core/uI8080.h"

namespace {
constexpr uint32_t Black = 0x00000000;
constexpr uint32_t Green = 0x0000FF00;
constexpr uint32_t Blue = 0x00FF0000;
constexpr uint32_t Red = 0x000000FF;


// Four pixels of one video byte: the upper nibble gives the low bit of each
// colour index, the lower nibble the high bit, leftmost pixel in bits 7 and 3.
inline void DrawVideoByte(int offset, uint8_t palette) {
  const uint32_t* colours = ColourTable[palette][VideoMemory[offset]];
  uint32_t* pixel = ScreenBitmap + (offset >> 6) * ScreenWidth + (offset & 63) * 4;
  std::memcpy(pixel, colours, 4 * sizeof(uint32_t));
}

inline uint32_t Word(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace

const uint32_t BaseColours[4] = {Black, Green, Blue, Red};
uint32_t ColourTable[256][256][4];
uint8_t ShadowVideo[16384];
uint8_t LastPalette = 0;
bool PictureDirty = false;
uint32_t ScreenBitmap[ScreenWidth * ScreenHeight];

int32_t DrawWidth = 256, DrawHeight = 256, AppliedDrawWidth = 0, AppliedDrawHeight = 0;
int32_t ToolBarHeight = 0;
bool ResizeByProgram = false;

const GraphicModeEntry GraphicModes[GraphicModeCount] = {
    {"256x256", 256, 256},   {"512x512", 512, 512},   {"768x512", 768, 512},
    {"768x768", 768, 768},   {"1024x512", 1024, 512}, {"1024x768", 1024, 768},
    {"1024x1024", 1024, 1024},
};

uint32_t PaletteColour(uint8_t p, uint32_t b) {
  // Bits 4..6 invert red, green and blue of every colour; bits 0..3 alter single
  // colours; bit 7 does nothing.
  uint32_t c = 0;
  if (p & 0x40) c ^= Blue;
  if (p & 0x20) c ^= Green;
  if (p & 0x10) c ^= Red;
  if (b == Black) {
    if (!(p & 0x08)) c ^= Red;
    if (!(p & 0x04)) c ^= Blue;
  } else if (b == Red) {
    c ^= Red;
    if (!(p & 0x02)) c ^= Green;
  } else if (b == Green) {
    c ^= Green;
  } else if (b == Blue) {
    c ^= Blue;
    if (!(p & 0x01)) c ^= Red;
  }
  return c;
}

namespace {
// A program that draws one picture (a headless run) needs the row of one
// palette byte, not the whole megabyte of the table.
bool PaletteBuilt[256];

void BuildPaletteColours(int p) {
  uint32_t colour[4];
  for (int i = 0; i < 4; ++i)
    colour[i] = PaletteColour(static_cast<uint8_t>(p), BaseColours[i]) | OpaquePixel;
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 4; ++k) {
      const int index = ((v >> (7 - k)) & 1) | (((v >> (3 - k)) & 1) << 1);
      ColourTable[p][v][k] = colour[index];
    }
  PaletteBuilt[p] = true;
}
}  // namespace

void BuildColourTable() {
  for (int p = 0; p < 256; ++p) BuildPaletteColours(p);
}

void UpdatePicture() {
  const uint8_t palette = Ports[PalettePort];
  // Rows not built yet (by the window's creation step) are built when first used.
  if (!PaletteBuilt[palette]) BuildPaletteColours(palette);
  if (palette != LastPalette) {
    LastPalette = palette;
    for (int a = 0; a < VideoMemorySize; ++a) DrawVideoByte(a, palette);
    std::memcpy(ShadowVideo, VideoMemory, sizeof ShadowVideo);
    PictureDirty = true;
    return;
  }
  // Most frames change nothing, and most of a changed screen is as it was: one
  // wide compare of the whole, then of each row (64 bytes), then four bytes.
  if (std::memcmp(VideoMemory, ShadowVideo, VideoMemorySize) == 0) return;
  constexpr int Row = 64;
  for (int r = 0; r < VideoMemorySize; r += Row) {
    if (std::memcmp(VideoMemory + r, ShadowVideo + r, Row) == 0) continue;
    for (int g = r; g < r + Row; g += 4) {
      if (Word(VideoMemory + g) == Word(ShadowVideo + g)) continue;
      for (int a = g; a < g + 4; ++a) {
        if (VideoMemory[a] == ShadowVideo[a]) continue;
        DrawVideoByte(a, palette);
        ShadowVideo[a] = VideoMemory[a];
        PictureDirty = true;
      }
    }
  }
}

void PresentPicture() {
  if (!PictureDirty) return;
  HookPresentScreen();
  PictureDirty = false;
}

void RefreshScreen() {
  if (!HostCallAllowed("RefreshScreen", false)) return;
  PictureDirty = true;
  UpdatePicture();
  PresentPicture();
}

void RedrawChangedPicture() {
  UpdatePicture();
  PresentPicture();
}

PictureRectangle PictureRect() {
  const int width = DrawWidth > 0 ? DrawWidth : 0;
  const int height = DrawHeight > ToolBarHeight ? DrawHeight - ToolBarHeight : 0;
  return {0, ToolBarHeight, width, height};
}

void SetGraphicMode(uint16_t width, uint16_t height) {
  if (!HostCallAllowed("SetGraphicMode", false)) return;
  if (width > HostGraphicModeLimit || height > HostGraphicModeLimit) {
    HookShowMessage("SetGraphicMode: " + std::to_string(width) + " x " + std::to_string(height) +
                        " is larger than the largest drawing area, " +
                        std::to_string(HostGraphicModeLimit) + " x " +
                        std::to_string(HostGraphicModeLimit),
                    MessageKind::Error);
    return;
  }
  GraphicModeIsPicture = false;
  RequestGraphicMode(width, height);
}

// The start value 256 x 256 is the window's own: the whole picture below the toolbar.
bool GraphicModeIsPicture = true;

void SetPictureMode(uint16_t width, uint16_t height) {
  GraphicModeIsPicture = true;
  RequestGraphicMode(width, height);
}

void RequestGraphicMode(int32_t width, int32_t height) {
  ResizeByProgram = true;
  DrawWidth = width;
  DrawHeight = height;
}

bool ApplyGraphicMode(const std::function<ClientSize(int, int)>& setClientSize) {
  if (AppliedDrawWidth == DrawWidth && AppliedDrawHeight == DrawHeight) return false;
  ResizeByProgram = true;
  const ClientSize granted = setClientSize(DrawWidth + 1, DrawHeight + 1);
  AppliedDrawWidth = DrawWidth = granted.width - 1;
  AppliedDrawHeight = DrawHeight = granted.height - 1;
  return true;
}

void OnWindowResized(int clientWidth, int clientHeight, int toolBarHeight) {
  // The toolbar's height is taken on every notification: a window that is
  // sized while hidden may get only one, caused by the program, before it shows.
  ToolBarHeight = toolBarHeight;
  // While a requested mode waits for the settings pass, the program's own resize
  // must not undo it; otherwise the size the window really has wins.
  const bool requestPending = AppliedDrawWidth != DrawWidth || AppliedDrawHeight != DrawHeight;
  if (!(ResizeByProgram && requestPending)) {
    if (clientWidth - 1 != DrawWidth) AppliedDrawWidth = DrawWidth = clientWidth - 1;
    if (clientHeight - 1 != DrawHeight) AppliedDrawHeight = DrawHeight = clientHeight - 1;
  }
  ResizeByProgram = false;
}
