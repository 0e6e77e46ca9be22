// The main window on a real (offscreen) Qt window: start, picture, settings
// pass, pause bracket, FPS and frequency fields, hosted defaults.
#include <QMenuBar>
#include <QPaintEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "texts/uTextCatalogue.h"
#include "api/uMain.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uCp1251.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uTexts.h"
#include "ui/uToolIcons.h"
#include "ui/uWindowSettings.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;

namespace {
using WindowStart = WindowTest;
using WindowPicture = WindowTest;
using WindowSettingsPass = WindowTest;
using WindowPause = WindowTest;
using WindowHosted = WindowTest;
}  // namespace

TEST_F(WindowStart, StandAloneStartWithoutFilesResetsAndRuns) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(RgPC, 0xC000);  // fresh from reset, the ROM boots in real time
  EXPECT_EQ(form->windowTitle(), RunningTitle());
  for (const char* folder : {"AutoSave", "Log", "BloadBsave"}) {
    EXPECT_TRUE(std::filesystem::is_directory(Home(folder))) << folder;
  }
  EXPECT_TRUE(form->menuBar()->isVisible());
  EXPECT_TRUE(form->ToolButtonOpen->isEnabled());
  EXPECT_TRUE(form->ComboBoxGames->isEnabled());
  EXPECT_FALSE(form->MenuReOpen->isEnabled());
  EXPECT_FALSE(form->MenuLog->isChecked());  // the first settings pass cleared the tick
  EXPECT_EQ(form->MenuQuickSave->shortcut(), QKeySequence());  // no shortcut while running
  EXPECT_TRUE(ShownMessages.isEmpty());
}

// The window carries the program's own icon (the one installed for the desktop),
// not a toolbar picture.
TEST_F(WindowStart, WindowIconIsTheProgramsIcon) {
  StartWindow();
  const QImage shown = form->windowIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage drawn = QImage(QStringLiteral(VOKEMU_BINARY_DIR "/packaging/icons/vokemu-64.png"))
                           .convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(shown, drawn);
  EXPECT_NE(shown, ToolIcon(8).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(WindowPicture, EveryGraphicModeShowsTheWholePictureBelowTheToolbar) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  form->SetScaling(PictureScaling::Stretch);  // over the whole mode, as the original showed it
  struct Mode {
    uint16_t w, h;
  };
  const Mode modes[] = {{256, 256},  {512, 512},  {768, 512},  {768, 768},
                        {1024, 512}, {1024, 768}, {1024, 1024}};
  Ports[0xC1] = 0x0F;  // the base colours: index 1 is green
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0xF0);
  const QColor green(0, 255, 0);
  for (const Mode& m : modes) {
    SCOPED_TRACE(testing::Message() << m.w << "x" << m.h);
    SetPictureMode(m.w, m.h);
    form->ApplySettings();
    ProcessEvents();
    ASSERT_GT(ToolBarHeight, 0);
    EXPECT_EQ(ToolBarHeight, form->ToolBar->height());
    // The client holds the toolbar and, below it, the picture at the mode's size.
    EXPECT_EQ(form->Client->size(), QSize(m.w + 1, ToolBarHeight + m.h + 1));
    const PictureRectangle r = PictureRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, ToolBarHeight);
    EXPECT_EQ(r.width, m.w);
    EXPECT_EQ(r.height, m.h);
    EXPECT_TRUE(form->MenuGraphicModes[&m - modes]->isChecked());
    for (int i = 0; i < 7; ++i) {
      if (i != &m - modes) {
        EXPECT_FALSE(form->MenuGraphicModes[i]->isChecked()) << i;
      }
    }

    RefreshScreen();
    const QImage shot = form->Client->grab().toImage();
    const int bottom = ToolBarHeight + m.h;  // first row below the picture
    EXPECT_EQ(shot.pixelColor(0, ToolBarHeight), green);
    EXPECT_EQ(shot.pixelColor(m.w - 1, bottom - 1), green);
    EXPECT_EQ(shot.pixelColor(m.w / 2, (ToolBarHeight + bottom) / 2), green);
    EXPECT_NE(shot.pixelColor(m.w, ToolBarHeight + 1), green);  // the last column stays unpainted
    EXPECT_NE(shot.pixelColor(0, bottom), green);               // and the bottom row
    EXPECT_NE(shot.pixelColor(0, ToolBarHeight - 1), green);    // the toolbar covers the top
    // Each emulated row is a whole number of host rows: the last one is there.
    VideoMemory[255 * 64] = 0x88;  // red at the start of row 255
    RefreshScreen();
    const QImage last = form->Client->grab().toImage();
    EXPECT_EQ(last.pixelColor(0, bottom - 1), QColor(255, 0, 0));
    VideoMemory[255 * 64] = 0xF0;
  }
}

// A host's SetGraphicMode sizes the whole client area, toolbar included; a
// mode of the window's own afterwards is the picture's size again.
TEST_F(WindowPicture, AHostsGraphicModeIsTheClientAreaWithTheToolbar) {
  StartWindow(false);
  struct Mode {
    uint16_t w, h;
  };
  for (const Mode m : {Mode{768, 512}, Mode{300, 200}, Mode{256, 256}}) {
    SCOPED_TRACE(testing::Message() << m.w << "x" << m.h);
    SetGraphicMode(m.w, m.h);
    form->ApplySettings();
    ProcessEvents();
    ASSERT_GT(ToolBarHeight, 0);
    EXPECT_EQ(form->Client->size(), QSize(m.w + 1, m.h + 1));
    EXPECT_EQ(form->size(), QSize(m.w + 1, m.h + 1));  // no menu in a hosted window
    const PictureRectangle r = PictureRect();
    EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), QRect(0, ToolBarHeight, m.w, m.h - ToolBarHeight));
  }
  form->MenuGraphicModes[1]->trigger();  // 512x512
  form->ApplySettings();
  ProcessEvents();
  EXPECT_EQ(form->Client->size(), QSize(513, ToolBarHeight + 513));
}

TEST_F(WindowPicture, PictureReplicatesPixelsWithoutSmoothing) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetPictureMode(512, 512);
  form->ApplySettings();
  ProcessEvents();
  Ports[0xC1] = 0x0F;
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0x00);
  // Row 0: a red pixel (index 3) at column 0, then black: 0x88 gives 3, 0, 0, 0.
  VideoMemory[0] = 0x88;
  RefreshScreen();
  const QImage shot = form->Client->grab().toImage();
  const int pictureHeight = DrawHeight - ToolBarHeight;
  const double yScale = pictureHeight / 256.0;
  const QColor red(255, 0, 0), black(0, 0, 0);
  EXPECT_EQ(shot.pixelColor(0, ToolBarHeight), red);
  EXPECT_EQ(shot.pixelColor(1, ToolBarHeight), red);  // two host pixels per column
  EXPECT_EQ(shot.pixelColor(2, ToolBarHeight), black);
  EXPECT_EQ(shot.pixelColor(0, ToolBarHeight + static_cast<int>(yScale) + 1), black);
}

namespace {
// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};
}  // namespace

// An idle machine costs no painting: frames paint only when the picture changed
// (a video byte, the palette) or the window system asks (a resize).
TEST_F(WindowPicture, FramesPaintOnlyWhenThePictureChanges) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ResetAndStartRom();  // BASIC waits for a key: nothing on the screen moves
  for (int i = 0; i < 3; ++i) form->TimerMainTimer();
  ProcessEvents();
  PaintCounter counter;
  form->Client->installEventFilter(&counter);
  for (int i = 0; i < 50; ++i) form->TimerMainTimer();
  ProcessEvents();
  EXPECT_EQ(counter.paints, 0);

  const QRect target = form->PictureTarget();
  struct Change {
    const char* what;
    void (*apply)();
    QColor topLeft;
  };
  const Change changes[] = {
      {"video byte", [] { VideoMemory[0] = 0x88; }, QColor(255, 0, 0)},
      {"palette", [] { Ports[0xC1] ^= 0x10; }, QColor(0, 0, 0)},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Paused = 0;
    c.apply();
    counter.paints = 0;
    form->TimerMainTimer();
    EXPECT_EQ(counter.paints, 1);
    form->TimerMainTimer();
    EXPECT_EQ(counter.paints, 1);
    const QImage shot = form->Client->grab().toImage();
    EXPECT_EQ(shot.pixelColor(target.topLeft()), QColor(ScreenBitmap[0] & 0xFF,
                                                        (ScreenBitmap[0] >> 8) & 0xFF,
                                                        (ScreenBitmap[0] >> 16) & 0xFF));
  }
  counter.paints = 0;
  form->resize(form->width() + 40, form->height());
  ProcessEvents();
  EXPECT_GE(counter.paints, 1);
  form->Client->removeEventFilter(&counter);
}

TEST_F(WindowPicture, UserResizeStretchesThePictureOverTheNewClient) {
  StartWindow();
  const int menu = form->height() - form->Client->height();
  form->resize(601, 401 + menu);
  ProcessEvents();
  EXPECT_EQ(DrawWidth, 600);
  EXPECT_EQ(DrawHeight, 400);
  form->ApplySettings();  // the pass leaves the user's size alone
  ProcessEvents();
  EXPECT_EQ(form->Client->size(), QSize(601, 401));
}

TEST_F(WindowSettingsPass, FrameRateAndBudgetTakeEffectAtThePass) {
  StartWindow();
  EXPECT_EQ(form->TimerMain.interval(), 20);
  SetFPSscreen(16);
  EXPECT_EQ(form->TimerMain.interval(), 20);  // not before the pass
  form->ApplySettings();
  EXPECT_EQ(form->TimerMain.interval(), 62);
  EXPECT_EQ(form->SpinEditFPS->value(), 16);
  SetFPSscreen(48);
  form->ApplySettings();
  EXPECT_EQ(form->TimerMain.interval(), 21);
  SetFPSscreen(0);  // refused: the pacing divides by it
  EXPECT_EQ(GetFPSscreen(), 48);

  SetFreq(0);
  SetFreq(-5);
  EXPECT_EQ(GetFreq(), 68500);
  SetFreq(1000);
  form->ApplySettings();
  EXPECT_EQ(CyclesPerFrame, 1000);
  EXPECT_EQ(form->SpinEditFreq->value(), 1000);
}

TEST_F(WindowSettingsPass, FieldsRefuseValuesThePacingCannotUse) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  // FPS: a click on the label opens the field, Enter closes it and passes the value on.
  form->LabelFPSClick();
  ASSERT_TRUE(form->SpinEditFPS->isEnabled());
  form->SpinEditFPS->setValue(75);
  QTest::keyClick(form->SpinEditFPS, Qt::Key_Return);
  EXPECT_FALSE(form->SpinEditFPS->isEnabled());
  EXPECT_EQ(FramesPerSecond, 75);
  form->ApplySettings();

  form->LabelFPSClick();
  form->SpinEditFPS->setValue(300);  // above what one byte carries
  form->Label2FPS->clicked();
  EXPECT_EQ(FramesPerSecond, 75);
  EXPECT_EQ(form->SpinEditFPS->value(), 75);
  EXPECT_TRUE(ShownMessages.isEmpty());  // no range error

  // Frequency: 0 is ignored and the field shows the budget in force.
  form->LabelFreqClick();
  form->SpinEditFreq->setValue(0);
  form->LabelFreqClick();
  EXPECT_EQ(FreqPerFrame, 68500);
  EXPECT_EQ(form->SpinEditFreq->value(), 68500);
  form->LabelFreqClick();
  form->SpinEditFreq->setValue(34250);
  form->LabelFreqClick();
  EXPECT_EQ(FreqPerFrame, 34250);

  // The fields take at most 3 and 9 typed characters; a larger budget set by a
  // host is still shown whole.
  form->LabelFreqClick();
  QTest::keyClicks(form->SpinEditFreq, "1234567890");
  QTest::keyClick(form->SpinEditFreq, Qt::Key_Return);
  EXPECT_EQ(FreqPerFrame, 123456789);
  form->LabelFPSClick();
  QTest::keyClicks(form->SpinEditFPS, "1234");
  QTest::keyClick(form->SpinEditFPS, Qt::Key_Return);
  EXPECT_EQ(FramesPerSecond, 123);
  SetFreq(2000000000);
  form->ApplySettings();
  EXPECT_EQ(form->SpinEditFreq->text(), "2000000000");
}

TEST_F(WindowSettingsPass, StayOnTopAndPositionFollowTheSetters) {
  StartWindow();
  SetMainFromStayOnTop(1);
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));  // at the pass
  form->ApplySettings();
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SetMainFromStayOnTop(0);
  form->ApplySettings();
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SetMenu(0);
  form->ApplySettings();
  ProcessEvents();
  EXPECT_FALSE(form->menuBar()->isVisible());
  EXPECT_EQ(form->Client->size(), QSize(DrawWidth + 1, DrawHeight + 1));
}

TEST_F(WindowPause, PauseBracketAndPauseCommand) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  KeyboardLines[3] = 0x04;
  SetPause(1);
  EXPECT_EQ(KeyboardLines[3], 0);  // pausing releases every key
  EXPECT_EQ(form->windowTitle(), RunningTitle() + " (Pause)");
  EXPECT_FALSE(form->TimerAutoSave.isActive());
  EXPECT_TRUE(form->TimerPause.isActive());
  EXPECT_EQ(form->MenuQuickSave->shortcut(), QKeySequence(Qt::Key_S));  // shortcuts while paused
  SetPause(1);
  RestorePause();
  EXPECT_EQ(Paused, 1);  // the state before the last SetPause was paused
  SetPause(0);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(form->windowTitle(), RunningTitle());
  EXPECT_EQ(form->MenuQuickSave->shortcut(), QKeySequence());

  // The pause button blinks; the title says "(Pause)" all along.
  mPause();
  ASSERT_EQ(Paused, 1);
  form->TimerPauseTimer();
  EXPECT_EQ(form->windowTitle(), RunningTitle() + " (Pause)");
  const QImage first = form->ToolButtonPause->icon().pixmap(16, 16).toImage();
  form->TimerPauseTimer();
  EXPECT_EQ(form->windowTitle(), RunningTitle() + " (Pause)");
  EXPECT_NE(form->ToolButtonPause->icon().pixmap(16, 16).toImage(), first);

  // While paused a frame tick draws and counts but runs nothing.
  const uint16_t pc = RgPC;
  const uint64_t frames = FrameCounter;
  form->TimerMainTimer();
  EXPECT_EQ(RgPC, pc);
  EXPECT_EQ(FrameCounter, frames + 1);
  mPause();
  EXPECT_EQ(Paused, 0);
  form->TimerMainTimer();
  EXPECT_NE(RgPC, pc);

  // The exported Pause holds its caller until the machine runs again.
  QTimer::singleShot(0, [] { mPause(); });
  Pause();
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(ShownMessages.size(), 0);
  SetPause(1);
  Pause();  // while paused it resumes and returns at once
  EXPECT_EQ(Paused, 0);

  mAbout();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_EQ(ShownMessages[0], form->windowTitle());
  EXPECT_EQ(ShownKinds[0], MessageKind::Information);
}

TEST_F(WindowPause, SwitchingOnARunningTimerKeepsItsCountdown) {
  StartWindow();
  form->TimerAutoSave.start();
  QTest::qWait(30);
  const int autoSaveLeft = form->TimerAutoSave.remainingTime();
  SetPause(0);  // running already: the minute's snapshot is not put off
  RestorePause();
  EXPECT_TRUE(form->TimerAutoSave.isActive());
  EXPECT_LE(form->TimerAutoSave.remainingTime(), autoSaveLeft);

  SetPause(1);
  QTest::qWait(30);
  const int blinkLeft = form->TimerPause.remainingTime();
  mQuickSave();  // a command while paused pauses again: the blink goes on as it was
  SetPause(1);
  EXPECT_TRUE(form->TimerPause.isActive());
  EXPECT_LE(form->TimerPause.remainingTime(), blinkLeft);
}

TEST_F(WindowHosted, HostedWindowHasNoMenuDisabledFilesAndDoesNotRun) {
  StartWindow(false);
  EXPECT_FALSE(form->menuBar()->isVisible());
  EXPECT_FALSE(form->ToolButtonOpen->isEnabled());
  EXPECT_FALSE(form->ToolButtonFullResetCPU->isEnabled());
  EXPECT_FALSE(form->LabelGames->isEnabled());
  EXPECT_TRUE(form->ToolButtonPause->isEnabled());
  EXPECT_FALSE(form->acceptDrops());
  EXPECT_EQ(DrawWidth, 256);
  EXPECT_EQ(form->Client->size(), QSize(257, ToolBarHeight + 257));  // the whole 256x256 picture
  const uint16_t pc = RgPC;
  const uint64_t frames = FrameCounter;
  form->TimerMainTimer();
  EXPECT_EQ(RgPC, pc);
  EXPECT_EQ(FrameCounter, frames + 1);
}

TEST_F(WindowHosted, InitDllShowsTheWindowAndWaitCloseReturnsOnceItClosed) {
  VOK_SKIP_WITHOUT_ROM();
  InitDLL();
  ASSERT_NE(MainFormEmu, nullptr);
  form = MainFormEmu;  // the fixture destroys it
  EXPECT_EQ(RunMode, 2);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(f_CloseForm(), 0);
  QTimer::singleShot(0, [] { mExit(); });
  WaitClose();
  EXPECT_EQ(f_CloseForm(), 1);
  WaitClose();                           // already closed: returns after one round of messages
  EXPECT_TRUE(ShownMessages.isEmpty());  // the test program's own options are no file
}

TEST_F(WindowPicture, AModeLargerThanTheScreenIsScaledDownToFitAndSaysSo) {
  StartWindow();
  form->show();
  ProcessEvents();
  const auto screen = AvailableScreenArea;
  static QRect room;
  room = QRect(0, 0, 1280, 720);  // a small laptop screen
  AvailableScreenArea = [](const QWidget*) { return room; };
  struct Mode {
    uint16_t w, h;
  };
  const Mode modes[] = {{256, 256},  {512, 512},  {768, 512},  {768, 768},
                        {1024, 512}, {1024, 768}, {1024, 1024}};
  for (bool integer : {false, true}) {
    form->SetIntegerScaling(integer);
    for (const Mode& m : modes) {
      SCOPED_TRACE(testing::Message() << m.w << "x" << m.h << (integer ? " integer" : ""));
      SetPictureMode(m.w, m.h);
      form->ApplySettings();
      ProcessEvents();
      EXPECT_LE(form->frameGeometry().height(), room.height());
      EXPECT_LE(form->frameGeometry().width(), room.width());
      const PictureRectangle r = PictureRect();
      const bool fits = m.h + 200 < room.height();
      if (fits) {
        EXPECT_EQ(r.width, m.w);
        EXPECT_EQ(r.height, m.h);
        continue;
      }
      EXPECT_LT(r.height, m.h);
      EXPECT_TRUE(form->NoteText().contains("larger than the screen")) << form->NoteText().toStdString();
      const QRect target = form->PictureTarget();
      if (integer) {
        EXPECT_EQ(target.height() % 256, 0) << target.height();
      }
    }
  }
  form->SetIntegerScaling(false);
  AvailableScreenArea = screen;
}

TEST_F(WindowStart, TheGamesListTellsHowToUseItAndShowsItsWholeText) {
  VOK_SKIP_WITHOUT_ROM();
  // No index: the hint names the file to write.
  StartWindow();
  EXPECT_TRUE(form->ComboBoxGames->toolTip().contains("GAMES/index.ini"))
      << form->ComboBoxGames->toolTip().toStdString();
  EXPECT_FALSE(form->LabelGames->toolTip().isEmpty());
  const QString text = QString::fromStdString(Text(TextId::ChooseGame));
  EXPECT_EQ(form->ComboBoxGames->placeholderText(), text);
  EXPECT_GE(form->ComboBoxGames->width(), form->ComboBoxGames->fontMetrics().horizontalAdvance(text) + 20);
  CloseWindow();

  std::filesystem::create_directories(Home("GAMES"));
  WriteBytes(Home("GAMES/index.ini"), "Demo=demo.lvt\r\n");
  StartWindow();
  EXPECT_TRUE(form->ComboBoxGames->toolTip().contains("File / Games")) << form->ComboBoxGames->toolTip().toStdString();
}
