// Fullscreen, integer scaling and turbo on a real offscreen window.
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "input/uKeyboard.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"
#include "video/uScreen.h"
#include "video/uScreenFit.h"

using namespace voktest;

namespace {
using View = WindowTest;

QRect Rect(const PictureRectangle& r) { return QRect(r.left, r.top, r.width, r.height); }

// A set bit is a key held down in that line of the matrix.
bool MatrixBit(int line, int bit) { return (KeyboardLines[line] >> bit) & 1; }

// A release reaches the matrix once the ROM has read the key.
void LetTheHoldPass(TMainFormEmu* form) { RunUntilKeysPass(form); }
}  // namespace

// The factor is the shorter side divided by 256, rounded down, and the rest is split into borders.
// 800 x 600 gives 2, a picture of 512, and borders of (800 - 512) / 2 = 144 and (600 - 512) / 2 =
// 44. An odd rest rounds down: (1023 - 768) / 2 = 127. Below 256 the factor is 0 and the picture
// shrinks to the shorter side.
TEST(ScreenFit, LargestWholeFactorCentred) {
  struct Case {
    int w, h, factor;
    QRect rect;
  };
  const Case cases[] = {
      {256, 256, 1, QRect(0, 0, 256, 256)},      {800, 600, 2, QRect(144, 44, 512, 512)},
      {1920, 1080, 4, QRect(448, 28, 1024, 1024)}, {768, 512, 2, QRect(128, 0, 512, 512)},
      {1023, 1023, 3, QRect(127, 127, 768, 768)}, {200, 100, 0, QRect(50, 0, 100, 100)},
      {0, 0, 0, QRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(IntegerScaleFactor(c.w, c.h), c.factor);
    EXPECT_EQ(Rect(IntegerFitRect({0, 0, c.w, c.h})), c.rect);
  }
  // The area's own corner is added to the borders: the top is 20 + (600 - 512) / 2 = 64, and the
  // left stays 10.
  EXPECT_EQ(Rect(IntegerFitRect({10, 20, 512, 600})), QRect(10, 64, 512, 512));
}

TEST_F(View, FullscreenScalesByAWholeFactorOnBlackAndComesBack) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ProcessEvents();
  // The window's size and drawing area are noted before fullscreen, to be compared during it and
  // after the return.
  const QSize windowed = form->size();
  const int drawWidth = DrawWidth, drawHeight = DrawHeight;
  Ports[0xC1] = 0x0F;
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0xF0);  // all green

  QTest::keyClick(form->Client, Qt::Key_Menu);  // the window's key, not the machine's
  ProcessEvents();
  ASSERT_TRUE(form->IsFullscreen());
  EXPECT_TRUE(form->MenuFullscreen->isChecked());
  EXPECT_FALSE(form->menuBar()->isVisible());
  EXPECT_FALSE(form->ToolBar->isVisible());
  const QSize screen = form->Client->size();
  const int k = IntegerScaleFactor(screen.width(), screen.height());
  ASSERT_GE(k, 1);
  const QRect target = form->PictureTarget();
  EXPECT_EQ(target.size(), QSize(256 * k, 256 * k));
  EXPECT_EQ(target.center(), QRect(QPoint(0, 0), screen).center());
  // The key that switched to fullscreen must leave no line of the machine's matrix set.
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0);

  RefreshScreen();
  const QImage shot = form->Client->grab().toImage();
  const QColor green(0, 255, 0), black(0, 0, 0);
  // The two opposite corners show that the picture fills its target. bottomRight is the last pixel
  // inside a QRect, not the one after it.
  EXPECT_EQ(shot.pixelColor(target.topLeft()), green);
  EXPECT_EQ(shot.pixelColor(target.bottomRight()), green);
  // A border exists only where the screen is larger than 256 * k; without one, left - 1 would lie
  // outside the image.
  if (target.left() > 0) {
    EXPECT_EQ(shot.pixelColor(target.left() - 1, target.center().y()), black);
  }
  if (target.top() > 0) {
    EXPECT_EQ(shot.pixelColor(target.center().x(), target.top() - 1), black);
  }
  EXPECT_EQ(DrawWidth, drawWidth);  // the windowed drawing area waits
  EXPECT_EQ(DrawHeight, drawHeight);

  // F11 is a Lvov key while the machine runs; paused, it leaves fullscreen.
  QTest::keyPress(form->Client, Qt::Key_F11);
  EXPECT_TRUE(form->IsFullscreen());
  EXPECT_TRUE(MatrixBit(8, 1));
  QTest::keyRelease(form->Client, Qt::Key_F11);
  // These frames must run before the pause: a paused machine reads no keys, so the release would
  // stay waiting.
  LetTheHoldPass(form);
  SetPause(1);
  QTest::keyClick(form->Client, Qt::Key_F11);
  SetPause(0);
  ProcessEvents();
  EXPECT_FALSE(form->IsFullscreen());
  EXPECT_TRUE(form->menuBar()->isVisible());
  EXPECT_TRUE(form->ToolBar->isVisible());
  EXPECT_EQ(form->size(), windowed);
  EXPECT_EQ(DrawWidth, drawWidth);
  EXPECT_EQ(DrawHeight, drawHeight);

  // A mode asked for in fullscreen waits there and is applied on the return.
  form->MenuFullscreen->trigger();
  ProcessEvents();
  SetPictureMode(256, 256);
  form->ApplySettings();
  // The new mode must not move the fullscreen picture; it shows after the return, as 256 x 256
  // below the toolbar.
  EXPECT_EQ(form->PictureTarget(), target);
  form->MenuFullscreen->trigger();
  ProcessEvents();
  EXPECT_EQ(Rect(PictureRect()), QRect(0, ToolBarHeight, 256, 256));
  EXPECT_TRUE(form->MenuGraphicModes[0]->isChecked());
}

TEST_F(View, HostedWindowHasNoTurbo) {
  StartWindow(false);
  QTest::keyPress(form->Client, Qt::Key_ScrollLock);
  EXPECT_EQ(Turbo, 0);  // the host runs the machine
  QTest::keyRelease(form->Client, Qt::Key_ScrollLock);
}

TEST_F(View, SquarePixelsByDefaultKeepAspectAndStretchAreChoices) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetPictureMode(768, 512);
  form->ApplySettings();
  ProcessEvents();
  EXPECT_TRUE(form->MenuIntegerScaling->isChecked());
  // 512 / 256 gives factor 2, so 768 - 512 = 256 pixels of width are left over, 128 on each side.
  EXPECT_EQ(form->PictureTarget(), QRect(128, ToolBarHeight, 512, 512));
  form->MenuStretch->trigger();
  EXPECT_EQ(form->PictureTarget(), QRect(0, ToolBarHeight, 768, 512));
  const QSize before = form->size();
  form->resize(900, form->height() + 180);  // a whole factor would not grow; the aspect does
  ProcessEvents();
  form->MenuKeepAspect->trigger();
  const QRect area = form->PictureArea();
  // Keeping the aspect makes the picture a square on the shorter side of its area. The window is
  // enlarged so that this side falls between 512 and 768, where the whole factor stays at 2.
  const int side = std::min(area.width(), area.height());
  EXPECT_GT(side, 512);
  EXPECT_EQ(form->PictureTarget().size(), QSize(side, side));
  // Centring an odd rest may round by a pixel in each direction, so a distance of 2 in all is
  // allowed.
  EXPECT_LE((form->PictureTarget().center() - area.center()).manhattanLength(), 2);
  form->MenuIntegerScaling->trigger();
  EXPECT_EQ(form->PictureTarget().size(), QSize(512, 512));
  form->resize(before);
  ProcessEvents();
  EXPECT_EQ(form->PictureTarget(), QRect(128, ToolBarHeight, 512, 512));
  Ports[0xC1] = 0x0F;
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0xF0);
  RefreshScreen();
  const QImage shot = form->Client->grab().toImage();
  // The picture covers columns 128 to 128 + 512 - 1 = 639, so 127 and 640 are the first black ones
  // outside it. Row 511 below the toolbar is its last.
  EXPECT_EQ(shot.pixelColor(127, ToolBarHeight + 10), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(128, ToolBarHeight + 10), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(639, ToolBarHeight + 511), QColor(0, 255, 0));
  EXPECT_EQ(shot.pixelColor(640, ToolBarHeight + 10), QColor(0, 0, 0));
  CloseWindow();  // the choice is kept
  StartWindow();
  EXPECT_TRUE(form->MenuIntegerScaling->isChecked());
}

TEST_F(View, ScrollLockHeldRunsTurboAndTheMenuSwitchesIt) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ASSERT_EQ(Turbo, 0);
  QTest::keyPress(form->Client, Qt::Key_F12);  // a Lvov key
  EXPECT_EQ(Turbo, 0);
  EXPECT_TRUE(MatrixBit(8, 0));
  QTest::keyRelease(form->Client, Qt::Key_F12);
  LetTheHoldPass(form);
  QTest::keyPress(form->Client, Qt::Key_ScrollLock);
  EXPECT_EQ(Turbo, 1);
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0);  // not the machine's
  // A Qt timer with interval 0 fires whenever the event loop has nothing else to do, so ticks
  // follow one another without a pause; 20 ms is the normal pace.
  EXPECT_EQ(form->TimerMain.interval(), 0);
  const uint64_t frames = FrameCounter, cycles = EmulatedCycles();
  form->TimerMainTimer();  // one turbo tick: many frames, each of the set budget
  const uint64_t ran = FrameCounter - frames;
  EXPECT_GE(ran, 1u);
  // The slack of 18 cycles is for the whole tick, however many frames it ran. It is added on the
  // left because a subtraction of unsigned numbers could wrap round.
  EXPECT_GE(EmulatedCycles() - cycles + 18, ran * static_cast<uint64_t>(CyclesPerFrame));
  EXPECT_TRUE(form->windowTitle().contains("Turbo"));
  QTest::keyRelease(form->Client, Qt::Key_ScrollLock);
  EXPECT_EQ(Turbo, 0);
  EXPECT_EQ(form->TimerMain.interval(), 20);
  EXPECT_EQ(form->windowTitle(), RunningTitle());

  form->MenuTurbo->trigger();
  EXPECT_EQ(Turbo, 1);
  // The key and the menu switch count separately: letting the key go ends its own turbo but not
  // the menu's.
  QTest::keyClick(form->Client, Qt::Key_ScrollLock);  // held and let go: the switch stays on
  EXPECT_EQ(Turbo, 1);
  form->MenuTurbo->trigger();
  EXPECT_EQ(Turbo, 0);

  // Paused, turbo waits: nothing runs and the timer keeps its pace.
  form->MenuTurbo->trigger();
  SetPause(1);
  // The pause sets Turbo to 0 but the menu's choice is remembered, as the 1 after SetPause(0)
  // shows.
  EXPECT_EQ(Turbo, 0);
  EXPECT_EQ(form->TimerMain.interval(), 20);
  const uint64_t before = EmulatedCycles();
  form->TimerMainTimer();
  EXPECT_EQ(EmulatedCycles(), before);
  SetPause(0);
  EXPECT_EQ(Turbo, 1);
  form->MenuTurbo->trigger();
  EXPECT_EQ(Turbo, 0);
}

TEST_F(View, AKeyFileThatFreesF11AndF12GivesThemToTheWindow) {
  StartWindow();
  // 0x7A and 0x7B are the virtual key codes of F11 and F12. Both tables are changed, so the result
  // does not depend on which of the two layouts is in use.
  for (uint8_t key : {uint8_t{0x7A}, uint8_t{0x7B}}) {
    LatinKeyTable[key] = 0xFFFF;
    CyrillicKeyTable[key] = 0xFFFF;
  }
  QTest::keyPress(form->Client, Qt::Key_F12);
  EXPECT_EQ(Turbo, 1);
  QTest::keyRelease(form->Client, Qt::Key_F12);
  EXPECT_EQ(Turbo, 0);
  QTest::keyClick(form->Client, Qt::Key_F11);
  ProcessEvents();
  EXPECT_TRUE(form->IsFullscreen());
  QTest::keyClick(form->Client, Qt::Key_F11);
  ProcessEvents();
  EXPECT_FALSE(form->IsFullscreen());
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0);
  // The key tables are global, so the defaults are put back for the tests that follow.
  SetDefaultKeyTables();
}
