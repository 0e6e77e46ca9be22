// The View menu: the graphic mode ticks, fullscreen, integer scaling and
// turbo. While the machine runs every Lvov key is the machine's, so the
// window's keys are host keys that the key tables give no Lvov key: the Menu
// key for fullscreen, Scroll Lock held for turbo, and F11 / F12 too when a key
// file frees them. Paused (Pause or Delete), F11 toggles fullscreen as well.
#include <QActionGroup>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "tape/uTapeDeck.h"
#include "debug/uBreakpoints.h"
#include "input/uKeyQueue.h"
#include "machine/uFrameDriver.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "uMainFormEmu.h"
#include "uVirtualKeys.h"
#include "video/uScreen.h"
#include "video/uScreenFit.h"

namespace {
constexpr uint8_t FullscreenKeys[] = {0x5D, 0x7A};  // Menu, F11
constexpr uint8_t TurboKeys[] = {0x91, 0x7B};       // Scroll Lock, F12
constexpr uint8_t TypingModeKey = 0x2C;             // Print Screen
constexpr uint16_t NoLvovKey = 0xFFFF;

template <size_t N>
bool OneOf(const uint8_t (&keys)[N], uint8_t key) {
  for (uint8_t k : keys) {
    if (k == key) return true;
  }
  return false;
}

bool IsLvovKey(uint8_t key) {
  return LatinKeyTable[key] != NoLvovKey || CyrillicKeyTable[key] != NoLvovKey;
}
constexpr int64_t TurboTickBudgetNs = 15'000'000;  // leaves the window its events

// A breakpoint ends the tick.
bool TurboBeforeFrame() { return DebugStopped == 0 && Paused == 0; }
// Each turbo frame through the frame driver: the key queue moves on and the
// tape deck stops a tape the ROM no longer reads, frame by frame.
void TurboFrame() {
  FrameInputs inputs;
  inputs.Run = RunMode == 1 && Paused == 0;
  StepFrameQuiet(inputs);
}
}  // namespace

void TMainFormEmu::BuildViewMenu() {
  MenuView = new QMenu(tr("View"), menuBar());
  menuBar()->insertMenu(MenuTools->menuAction(), MenuView);
  // No shortcut: a shortcut would take its key from the machine even while it runs.
  MenuFullscreen = MenuView->addAction(tr("Fullscreen (Menu key; F11 while paused)"));
  MenuFullscreen->setCheckable(true);
  connect(MenuFullscreen, &QAction::triggered, this, [this](bool on) { SetFullscreen(on); });
  // One of the three, as the picture's pixels are: square by default.
  auto* scalings = new QActionGroup(MenuView);
  auto scaling = [this, scalings](const QString& text, PictureScaling mode) {
    QAction* action = MenuView->addAction(text);
    action->setCheckable(true);
    scalings->addAction(action);
    connect(action, &QAction::triggered, this, [this, mode] { SetScaling(mode); });
    return action;
  };
  MenuIntegerScaling = scaling(tr("Square pixels (whole factor, centred)"), PictureScaling::Integer);
  MenuKeepAspect = scaling(tr("Keep aspect (as large as fits)"), PictureScaling::KeepAspect);
  MenuStretch = scaling(tr("Stretch to the window"), PictureScaling::Stretch);
  MenuIntegerScaling->setChecked(true);
  MenuCrtLook = MenuView->addAction(tr("CRT look (scanlines and glow)"));
  MenuCrtLook->setCheckable(true);
  connect(MenuCrtLook, &QAction::triggered, this, [this](bool on) { SetCrtLook(on); });
  MenuView->addSeparator();
  MenuView->addMenu(MenuGraphicModesMenu);
  MenuTurbo = new QAction(tr("Turbo (or hold Scroll Lock)"), this);
  MenuMachine->insertAction(MenuRewind, MenuTurbo);
  MenuTurbo->setCheckable(true);
  connect(MenuTurbo, &QAction::triggered, this, [this](bool on) {
    TurboToggled = on;
    UpdateTurbo();
  });
  MenuNaturalTyping = MenuView->addAction(tr("Natural typing (Print Screen switches)"));
  MenuNaturalTyping->setCheckable(true);
  MenuNaturalTyping->setChecked(NaturalTyping);
  connect(MenuNaturalTyping, &QAction::triggered, this, [this](bool on) { SetNaturalTyping(on); });
}

void TMainFormEmu::SetNaturalTyping(bool on) {
  // Keys held now were routed by the old mode: they are let go.
  ClearKeyQueue();
  ReleaseAllKeys();
  NaturalTyping = on;
  if (MenuNaturalTyping) MenuNaturalTyping->setChecked(on);
}

void TMainFormEmu::UpdateGraphicModeTicks() {
  const int pictureHeight = DrawHeight - ToolBarHeight;
  for (int i = 0; i < GraphicModeCount; ++i) {
    if (!MenuGraphicModes[i]) continue;
    MenuGraphicModes[i]->setChecked(GraphicModes[i].width == DrawWidth &&
                                    GraphicModes[i].height == pictureHeight);
  }
}

QRect TMainFormEmu::PictureArea() const {
  if (fullscreen_) return Client->rect();
  const PictureRectangle r = PictureRect();
  return QRect(r.left, r.top, r.width, r.height);
}

QRect TMainFormEmu::PictureTarget() const {
  const QRect area = PictureArea();
  // Fullscreen keeps the picture square: a stretched one would fill the
  // screen's other shape.
  if (!fullscreen_ && Scaling == PictureScaling::Stretch) return area;
  if (Scaling == PictureScaling::KeepAspect) {
    const int side = std::min(area.width(), area.height());
    return QRect(area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side);
  }
  const PictureRectangle fit =
      IntegerFitRect(PictureRectangle{area.x(), area.y(), area.width(), area.height()});
  return QRect(fit.left, fit.top, fit.width, fit.height);
}

void TMainFormEmu::SetScaling(PictureScaling scaling) {
  Scaling = scaling;
  QAction* ticked = scaling == PictureScaling::Integer      ? MenuIntegerScaling
                    : scaling == PictureScaling::KeepAspect ? MenuKeepAspect
                                                            : MenuStretch;
  ticked->setChecked(true);
  Client->update();
}

void TMainFormEmu::SetCrtLook(bool on) {
  CrtLook = on;
  MenuCrtLook->setChecked(on);
  Client->update();
}

void TMainFormEmu::SetFullscreen(bool on) {
  MenuFullscreen->setChecked(on);
  if (on == fullscreen_) return;
  if (on) {
    windowedGeometry_ = geometry();
    menuBarWasVisible_ = menuBar()->isVisible();
    fullscreen_ = true;
    menuBar()->hide();
    ToolBar->hide();
    Client->setStyleSheet("background-color: black;");
    showFullScreen();
    // Without a window manager nobody else gives the window the whole screen.
    if (QScreen* s = screen()) setGeometry(s->geometry());
  } else {
    // A mode asked for meanwhile is applied once the window is back.
    const bool modeWaiting = DrawWidth != AppliedDrawWidth || DrawHeight != AppliedDrawHeight;
    const int32_t wantedWidth = DrawWidth, wantedHeight = DrawHeight;
    fullscreen_ = false;
    Client->setStyleSheet(QString());
    ToolBar->show();
    menuBar()->setVisible(menuBarWasVisible_);
    showNormal();
    setGeometry(windowedGeometry_);
    FormResize();
    if (modeWaiting) {
      RequestGraphicMode(wantedWidth, wantedHeight);
      ApplySettings();
    }
  }
  Client->update();
}

bool TMainFormEmu::ViewKey(const QKeyEvent& event, bool pressed) {
  const uint8_t key = VirtualKeyOf(event);
  const bool windowsKey = !IsLvovKey(key);
  if (OneOf(FullscreenKeys, key) && (windowsKey || (Paused != 0 && pressed))) {
    if (pressed && !event.isAutoRepeat()) SetFullscreen(!fullscreen_);
    return true;
  }
  if (key == TypingModeKey && windowsKey) {
    if (pressed && !event.isAutoRepeat()) SetNaturalTyping(!NaturalTyping);
    return true;
  }
  if (OneOf(TurboKeys, key) && windowsKey) {
    TurboHeld = pressed;
    UpdateTurbo();
    return true;
  }
  return false;
}

void TMainFormEmu::UpdateTurbo() {
  // Hosted, the host runs the machine, and paused, nothing runs: frames would
  // only count faster.
  // Fast load: the same while the ROM works the tape.
  const uint8_t wanted = (TurboHeld || TurboToggled || TapeWantsFastRun(RgPC)) && RunMode == 1 && Paused == 0 ? 1 : 0;
  MenuTurbo->setChecked(TurboToggled);
  if (wanted == Turbo) return;
  Turbo = wanted;
  TurboFrameRate = 0;
  turboFramesCounted_ = 0;
  turboClock_.start();
  // Turbo ticks follow one another as soon as the window has handled its events.
  TimerMain.setInterval(Turbo ? 0 : TimerMainInterval(FramesPerSecond));
  if (Paused == 0) SetRunningTitle();
}

void TMainFormEmu::TurboTimerTick() {
  turboFramesCounted_ += static_cast<uint64_t>(RunTurboFrames(TurboTickBudgetNs, TurboBeforeFrame, TurboFrame));
  if (RunMode == 1 && Paused == 0) RewindRecordFrame();
  if (DrawScreen != 0) RedrawChangedPicture();
  const qint64 ms = turboClock_.elapsed();
  if (ms >= 1000) {
    TurboFrameRate = static_cast<int>(turboFramesCounted_ * 1000 / static_cast<uint64_t>(ms));
    turboFramesCounted_ = 0;
    turboClock_.restart();
    if (Paused == 0) SetRunningTitle();
  }
}

void TMainFormEmu::changeEvent(QEvent* event) {
  // A window that loses the keyboard never hears its keys go up: the Lvov's
  // keys and the turbo key are let go at once.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    ClearKeyQueue();
    ReleaseAllKeys();
    if (TurboHeld) {
      TurboHeld = false;
      UpdateTurbo();
    }
  }
  QMainWindow::changeEvent(event);
}

void TMainFormEmu::ShowNote(const QString& text) {
  if (!note_) {
    note_ = new QLabel(Client);
    note_->setStyleSheet("QLabel { background: rgba(0, 0, 0, 180); color: white; padding: 3px 6px; }");
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    noteTimer_.setSingleShot(true);
    connect(&noteTimer_, &QTimer::timeout, note_, &QLabel::hide);
  }
  note_->setText(text);
  note_->setWordWrap(false);
  note_->adjustSize();
  const QRect area = PictureArea();
  note_->setMaximumWidth(std::max(100, area.width()));
  note_->move(area.left(), std::max(area.top(), area.bottom() - note_->height()));
  note_->show();
  note_->raise();
  noteTimer_.start(5000);
}

QString TMainFormEmu::NoteText() const { return note_ && !note_->isHidden() ? note_->text() : QString(); }
