#include "uScreenViews.h"

#include <cstring>

#include "core/uI8080.h"

uint8_t ScreenRgb[ScreenWidth * ScreenHeight * 3];
uint8_t ScreenIndices[ScreenWidth * ScreenHeight];

namespace {
// A video byte's four pixels as indices: the upper nibble gives the low bit
// of each, the lower nibble the high bit, the leftmost pixel in bits 7 and 3.
struct IndexTable {
  uint8_t Pixels[256][4];
  IndexTable() {
    for (int v = 0; v < 256; ++v)
      for (int k = 0; k < 4; ++k)
        Pixels[v][k] = static_cast<uint8_t>(((v >> (7 - k)) & 1) | (((v >> (3 - k)) & 1) << 1));
  }
};
const IndexTable Indices;

// The video bytes (and palette) one form was last drawn from.
struct Drawn {
  uint8_t Video[VideoMemorySize];
  int Palette = -1;  // none yet: the first update draws everything
};
Drawn RgbDrawn, IndicesDrawn;
uint8_t Rgb[4][3];  // the palette's colours, R, G, B

void DrawIndices(int offset) {
  std::memcpy(ScreenIndices + (offset >> 6) * ScreenWidth + (offset & 63) * 4,
              Indices.Pixels[VideoMemory[offset]], 4);
}

void DrawRgb(int offset) {
  uint8_t* out = ScreenRgb + ((offset >> 6) * ScreenWidth + (offset & 63) * 4) * 3;
  const uint8_t* pixel = Indices.Pixels[VideoMemory[offset]];
  for (int k = 0; k < 4; ++k, out += 3) std::memcpy(out, Rgb[pixel[k]], 3);
}

// Draws what changed since `drawn`, everything when the palette changed.
template <void (*Draw)(int)>
void Update(Drawn& drawn, int palette) {
  if (palette != drawn.Palette) {
    drawn.Palette = palette;
    for (int a = 0; a < VideoMemorySize; ++a) Draw(a);
    std::memcpy(drawn.Video, VideoMemory, VideoMemorySize);
    return;
  }
  // Most calls find nothing changed, and most of a changed screen as it was.
  if (std::memcmp(VideoMemory, drawn.Video, VideoMemorySize) == 0) return;
  constexpr int Row = 64;
  for (int r = 0; r < VideoMemorySize; r += Row) {
    if (std::memcmp(VideoMemory + r, drawn.Video + r, Row) == 0) continue;
    for (int a = r; a < r + Row; ++a) {
      if (VideoMemory[a] == drawn.Video[a]) continue;
      Draw(a);
      drawn.Video[a] = VideoMemory[a];
    }
  }
}
}  // namespace

void UpdateScreenRgb() {
  const uint8_t palette = Ports[PalettePort];
  if (palette != RgbDrawn.Palette) {
    for (int i = 0; i < 4; ++i) {
      const uint32_t c = PaletteColour(palette, BaseColours[i]);
      Rgb[i][0] = static_cast<uint8_t>(c);
      Rgb[i][1] = static_cast<uint8_t>(c >> 8);
      Rgb[i][2] = static_cast<uint8_t>(c >> 16);
    }
  }
  Update<DrawRgb>(RgbDrawn, palette);
}

// The indices do not depend on the palette: it is never "changed" for them.
void UpdateScreenIndices() { Update<DrawIndices>(IndicesDrawn, 0); }
