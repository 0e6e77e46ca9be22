// The renderer against the rules of the computer's video: colours under palette
// bytes, which bytes a picture update draws, and the drawing area's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "video/uScreen.h"
#include "video/uScreenFit.h"

namespace {
constexpr uint32_t Black = 0x000000, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;
constexpr uint32_t Yellow = Red | Green, Magenta = Red | Blue, Cyan = Green | Blue;
constexpr uint32_t White = Red | Green | Blue;
// No colour of the table has bits in the top byte, so this marks "not drawn".
constexpr uint32_t Untouched = 0xDEADBEEF;

int PresentCalls = 0;
void CountPresent() { ++PresentCalls; }

// The colour word of a picture pixel; every drawn pixel must be opaque.
uint32_t Pixel(int x, int y) {
  const uint32_t p = ScreenBitmap[y * ScreenWidth + x];
  EXPECT_EQ(p & 0xFF000000, OpaquePixel) << "pixel " << x << "," << y;
  return p & 0x00FFFFFF;
}

void Poison() { std::fill(std::begin(ScreenBitmap), std::end(ScreenBitmap), Untouched); }

// Offsets of the video bytes whose four pixels the last update wrote.
std::vector<int> DrawnOffsets() {
  std::vector<int> drawn;
  for (int a = 0; a < VideoMemorySize; ++a) {
    const int x = (a % 64) * 4, y = a / 64;
    int written = 0;
    for (int k = 0; k < 4; ++k) written += ScreenBitmap[y * ScreenWidth + x + k] != Untouched;
    EXPECT_TRUE(written == 0 || written == 4) << "partly drawn byte at " << a;
    if (written) drawn.push_back(a);
  }
  return drawn;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildColourTable();
    ResetMachine();
    CoreHooks.PresentScreen = CountPresent;
    PresentCalls = 0;
    // Bring the picture in step with the reset machine.
    UpdatePicture();
    PresentPicture();
    PresentCalls = 0;
  }
  void TearDown() override { CoreHooks.PresentScreen = nullptr; }
};

struct PaletteCase {
  uint8_t palette;
  uint32_t colour[4];  // of colour indices 0..3
};

TEST_F(ScreenTest, PaletteBytesGiveTheirFourColours) {
  const PaletteCase cases[] = {
      {0x0F, {Black, Green, Blue, Red}},     {0x8F, {Black, Green, Blue, Red}},
      {0x00, {Magenta, Green, Magenta, Yellow}}, {0x70, {Green, Magenta, Green, Blue}},
      {0x7F, {White, Magenta, Yellow, Cyan}},    {0x20, {White, Black, White, Red}},
      {0x40, {Red, Cyan, Red, White}},
  };
  // Bytes whose four pixels all have colour index 0, 1, 2 and 3.
  VideoMemory[0] = 0x00;
  VideoMemory[1] = 0xF0;
  VideoMemory[2] = 0x0F;
  VideoMemory[3] = 0xFF;
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "palette 0x" << std::hex << int(c.palette));
    Ports[PalettePort] = c.palette;
    UpdatePicture();
    for (int index = 0; index < 4; ++index) {
      EXPECT_EQ(PaletteColour(c.palette, BaseColours[index]), c.colour[index]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(index * 4 + k, 0), c.colour[index]);
    }
  }
}

TEST_F(ScreenTest, VideoBytesMapToPixelsAndRows) {
  Ports[PalettePort] = 0x0F;  // base colours: index 0 black, 1 green, 2 blue, 3 red
  const uint32_t ofIndex[4] = {Black, Green, Blue, Red};
  struct {
    int offset;
    uint8_t value;
    int index[4];
  } const cases[] = {
      {0, 0x80, {1, 0, 0, 0}},   {1, 0x08, {2, 0, 0, 0}},      {2, 0x88, {3, 0, 0, 0}},
      {65, 0x1E, {2, 2, 2, 1}},  {16383, 0x41, {0, 1, 0, 2}},
  };
  for (const auto& c : cases) VideoMemory[c.offset] = c.value;
  UpdatePicture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const int x = (c.offset % 64) * 4, y = c.offset / 64;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(x + k, y), ofIndex[c.index[k]]) << "pixel " << k;
  }
}

TEST_F(ScreenTest, UpdateDrawsOnlyChangedBytesUntilThePaletteChanges) {
  Ports[PalettePort] = 0x0F;
  UpdatePicture();
  PresentPicture();
  PresentCalls = 0;

  // Two bytes in one four-byte group, one alone, one changed and changed back.
  VideoMemory[100] = 0x12;
  VideoMemory[103] = 0x34;
  VideoMemory[9000] = 0x01;
  VideoMemory[16383] = 0x55;
  VideoMemory[16383] = 0x00;
  Poison();
  UpdatePicture();
  EXPECT_EQ(DrawnOffsets(), (std::vector<int>{100, 103, 9000}));
  EXPECT_TRUE(PictureDirty);
  EXPECT_EQ(std::memcmp(ShadowVideo, VideoMemory, sizeof ShadowVideo), 0);
  PresentPicture();
  EXPECT_EQ(PresentCalls, 1);
  EXPECT_FALSE(PictureDirty);

  // Nothing changed, the same palette written again: nothing drawn, nothing shown.
  Ports[PalettePort] = 0x0F;
  Poison();
  UpdatePicture();
  PresentPicture();
  EXPECT_TRUE(DrawnOffsets().empty());
  EXPECT_EQ(PresentCalls, 1);

  // RefreshScreen shows the picture even then.
  RefreshScreen();
  EXPECT_EQ(PresentCalls, 2);

  // Bit 7 alone does not change a colour but still redraws everything.
  Ports[PalettePort] = 0x8F;
  Poison();
  UpdatePicture();
  EXPECT_EQ(DrawnOffsets().size(), 16384u);
  EXPECT_EQ(LastPalette, 0x8F);
}

TEST_F(ScreenTest, MachineResetKeepsTheShadow) {
  // The state of a fresh program: palette 0 drawn last, all shadow zero.
  LastPalette = 0;
  std::memset(ShadowVideo, 0, sizeof ShadowVideo);
  Ports[PalettePort] = 0;
  Poison();
  UpdatePicture();
  EXPECT_TRUE(DrawnOffsets().empty()) << "palette 0 over zero memory draws nothing";
  EXPECT_FALSE(PictureDirty);

  ResetMachine();  // the start-up reset sets the palette byte to 0xFF
  Poison();
  UpdatePicture();
  EXPECT_EQ(DrawnOffsets().size(), 16384u);

  // Palette already 0xFF before the reset: only the bytes the reset cleared.
  VideoMemory[5] = 0xAA;
  VideoMemory[4000] = 0x01;
  UpdatePicture();
  ResetMachine();
  Poison();
  UpdatePicture();
  EXPECT_EQ(DrawnOffsets(), (std::vector<int>{5, 4000}));

  // Another palette before the reset: everything.
  Ports[PalettePort] = 0x0F;
  UpdatePicture();
  ResetMachine();
  Poison();
  UpdatePicture();
  EXPECT_EQ(DrawnOffsets().size(), 16384u);
}

// A window that grants at most the screen's size and reports each resize at
// once, as the native window does.
struct FakeWindow {
  int clientWidth = 0, clientHeight = 0;
  int maxWidth = 1100, maxHeight = 900;
  int toolBar = 28;
  ClientSize SetSize(int w, int h) {
    clientWidth = std::min(w, maxWidth);
    clientHeight = std::min(h, maxHeight);
    OnWindowResized(clientWidth, clientHeight, toolBar);
    return {clientWidth, clientHeight};
  }
  bool SettingsPass() {
    return ApplyGraphicMode([this](int w, int h) { return SetSize(w, h); });
  }
  void UserResize(int w, int h) {
    clientWidth = w;
    clientHeight = h;
    OnWindowResized(w, h, toolBar);
  }
};

TEST(GraphicModeTest, SettingsPassSizesTheClientAreaAndUserResizesWin) {
  DrawWidth = DrawHeight = 256;  // the values at program start
  AppliedDrawWidth = AppliedDrawHeight = 0;
  ResizeByProgram = false;
  FakeWindow window;

  // The first pass makes 256x256 a 257x257 client area, the picture below the toolbar.
  EXPECT_TRUE(window.SettingsPass());
  EXPECT_EQ(window.clientWidth, 257);
  EXPECT_EQ(window.clientHeight, 257);
  const PictureRectangle r = PictureRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 28);
  EXPECT_EQ(r.width, 256);
  EXPECT_EQ(r.height, 256 - 28);
  EXPECT_FALSE(window.SettingsPass()) << "nothing changed";

  // A mode larger than the screen: the granted size wins.
  SetGraphicMode(1024, 1024);
  EXPECT_TRUE(window.SettingsPass());
  EXPECT_EQ(DrawWidth, 1024);
  EXPECT_EQ(DrawHeight, 899);
  EXPECT_FALSE(window.SettingsPass());

  // The notification of the program's own resize does not undo the request.
  SetGraphicMode(768, 512);
  OnWindowResized(window.clientWidth, window.clientHeight, 28);
  EXPECT_EQ(DrawWidth, 768);
  EXPECT_EQ(DrawHeight, 512);
  EXPECT_TRUE(window.SettingsPass());
  EXPECT_EQ(window.clientWidth, 769);
  EXPECT_EQ(window.clientHeight, 513);

  // The user drags the window: the picture follows and the next pass keeps it.
  window.toolBar = 30;
  window.UserResize(641, 481);
  EXPECT_EQ(DrawWidth, 640);
  EXPECT_EQ(DrawHeight, 480);
  EXPECT_EQ(ToolBarHeight, 30);
  EXPECT_FALSE(window.SettingsPass());
  EXPECT_EQ(window.clientWidth, 641);

  for (const GraphicModeEntry& m : GraphicModes)
    EXPECT_EQ(std::string(m.caption), std::to_string(m.width) + "x" + std::to_string(m.height));
}

}  // namespace

TEST(GraphicModeFit, ModesLargerThanTheScreenAreScaledDownKeepingTheirShape) {
  struct Case {
    int w, h, maxW, maxH;
    bool integer;
    FittedMode want;
  };
  const Case cases[] = {
      {512, 512, 1920, 1000, false, {512, 512, false}},     // fits: unchanged
      {1024, 1024, 1920, 1000, false, {1000, 1000, true}},  // a 1080-line screen
      {1024, 1024, 1920, 1000, true, {768, 768, true}},     // a whole factor of 256
      {1024, 512, 800, 700, false, {800, 400, true}},       // the width binds
      {1024, 768, 800, 500, true, {512, 256, true}},
      {768, 768, 300, 200, false, {256, 256, true}},        // never below the picture
      {2048, 2048, 1880, 1100, false, {1100, 1100, true}},  // a doubled scale factor's mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH);
    const FittedMode got = FitGraphicMode(c.w, c.h, c.maxW, c.maxH, c.integer);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.scaled, c.want.scaled);
  }
}
