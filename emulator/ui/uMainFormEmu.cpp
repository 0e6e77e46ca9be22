// The main window: creation and first start, the settings pass, timers, pause,
// keys, size, closing and dropped files.
#include "texts/uTextCatalogue.h"
#include "uMainFormEmu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "api/ParamCount_.h"
#include "files/uRomFiles.h"
#include "core/uBIOS.h"
#include "core/uHooks.h"
#include "core/uHostBoundary.h"
#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "files/uBloadBsave.h"
#include "io/uFileIo.h"
#include "files/uLog.h"
#include "input/uKeyQueue.h"
#include "machine/uFrameDriver.h"
#include "input/uKeyboard.h"
#include "uCp1251.h"
#include "uDebugCommands.h"
#include "uFileCommands.h"
#include "uFrameRiders.h"
#include "uFolderLock.h"
#include "uGamesList.h"
#include "uMainFormEmuCdecl.h"
#include "uSoundMenu.h"
#include "uGamepad.h"
#include "uPlayerSettings.h"
#include "uQuitSignals.h"
#include "uSoundOutput.h"
#include "uTapeCommands.h"
#include "uTexts.h"
#include "uToolIcons.h"
#include "uVirtualKeys.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"
#include "video/uScreenFit.h"

TMainFormEmu* MainFormEmu = nullptr;

namespace {
QRect ScreenRoom(const QWidget* window) {
  const QScreen* screen = window->screen();
  return screen ? screen->availableGeometry() : QRect();
}
}  // namespace
QRect (*AvailableScreenArea)(const QWidget* window) = ScreenRoom;
bool PrevPaused = false;
bool PauseBlink = false;

namespace {
FramePacer RealMachineFrames;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A hosted window that nobody sees (offscreen, minimal) must not wait for a
// box to be closed: its messages go to standard error.
bool BoxesUnseen() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  if (RunMode != 2) return false;
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

void BoxPresenter(const QString& text, MessageKind kind) {
  if (BoxesUnseen()) {
    std::fprintf(stderr, "vokemu: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    return;
  }
  const QString title = QCoreApplication::applicationName();
  switch (kind) {
    case MessageKind::Information:
      QMessageBox::information(MainFormEmu, title, text);
      break;
    case MessageKind::Warning:
      QMessageBox::warning(MainFormEmu, title, text);
      break;
    case MessageKind::Error:
      QMessageBox::critical(MainFormEmu, title, text);
      break;
  }
}

void HookProcessMessagesQt() { QCoreApplication::processEvents(); }
// The window's timers (frames, the pause blink) bound the wait.
void HookWaitMessagesQt() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
void HookSetTitleQt(const std::string& text1251) {
  if (MainFormEmu) MainFormEmu->setWindowTitle(FromCp1251(text1251));
}
void HookPresentScreenQt() {
  if (MainFormEmu) MainFormEmu->PresentScreen();
}

// Switching a timer on that is on already leaves its countdown alone; a restart
// would put off the minute's snapshot, or the blink, for as long as the
// switching goes on.
void EnableTimer(QTimer& timer, bool on) {
  if (!on)
    timer.stop();
  else if (!timer.isActive())
    timer.start();
}
}  // namespace

void (*MessagePresenter)(const QString& text, MessageKind kind) = BoxPresenter;

namespace {
// What a close by signal says goes where it can be read afterwards: no box can
// wait for an answer then. Appended, never following a planted link.
void LogMessage(const QString& text) {
  const std::string path = ProgramFolder + "Log/Messages.log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODate) + " " + text + "\n").toUtf8();
    [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
  }
  ::close(fd);
}
}  // namespace

void ShowUserMessage(const QString& text, MessageKind kind) {
  if (DeliverToHost(text.toStdString(), kind)) return;
  if (QuitSignalReceived && RunMode == 1) {
    std::fprintf(stderr, "vokemu: %s\n", QString(text).replace('\n', ": ").toLocal8Bit().constData());
    std::fflush(stderr);
    LogMessage(text);
    if (kind == MessageKind::Error) QuitCloseFailed = true;
    return;
  }
  MessagePresenter(text, kind);
}
void ShowErrorReport(const QString& text) { ShowUserMessage(text, MessageKind::Error); }
void ShowInformation(const QString& text) { ShowUserMessage(text, MessageKind::Information); }
void ShowMessage1251(const std::string& text1251, MessageKind kind) {
  ShowUserMessage(FromCp1251(text1251), kind);
}

// ---------------------------------------------------------------- creation

extern const unsigned char ProgramIconPng[];
extern const size_t ProgramIconPng_size;

namespace {
// The program's own icon: the installed theme's when there is one, else the
// picture built in.
QIcon ProgramIcon() {
  QPixmap built;
  built.loadFromData(ProgramIconPng, static_cast<unsigned>(ProgramIconPng_size), "PNG");
  return QIcon::fromTheme(QStringLiteral("vokemu"), QIcon(built));
}
}  // namespace

TMainFormEmu::TMainFormEmu() {
  MainFormEmu = this;
  ClaimHostThread();
  setWindowIcon(ProgramIcon());
  Client = new TClientArea(this);
  setCentralWidget(Client);
  BuildToolBar();
  BuildMenu();

  // A timer that rides the frame timer's wakes runs at a frame tick near its time.
  auto connectTimer = [this](QTimer& timer, int interval, void (TMainFormEmu::*handler)(),
                             bool ridesFrames = false) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval);
    auto work = [this, handler] { WithErrorReport([&] { (this->*handler)(); }); };
    if (ridesFrames)
      RideFrameTimer(timer, work);
    else
      connect(&timer, &QTimer::timeout, this, work);
  };
  connectTimer(TimerMain, 20, &TMainFormEmu::TimerMainTimer);
  connectTimer(TimerRDTSC, 1, &TMainFormEmu::TimerRDTSCTimer);
  connectTimer(TimerAutoSave, 60000, &TMainFormEmu::TimerAutoSaveTimer);
  connectTimer(TimerPause, 500, &TMainFormEmu::TimerPauseTimer, true);
  connectTimer(TimerUseChange, 100, &TMainFormEmu::TimerUseChangeTimer, true);
  TimerMain.start();
  TimerAutoSave.start();
  TimerUseChange.start();

  CoreHooks.ProcessMessages = HookProcessMessagesQt;
  CoreHooks.WaitMessages = HookWaitMessagesQt;
  CoreHooks.ShowMessage = ShowMessage1251;
  CoreHooks.SetTitle = HookSetTitleQt;
  CoreHooks.PresentScreen = HookPresentScreenQt;
  InstallFileTraps();

  if (WindowSettings.AcceptDrops) setAcceptDrops(true);
  SetRunningTitle();
  BuildColourTable();
  for (std::string& entry : RecentSnapshots) entry.clear();
  AutoSaveHeld = false;
  TapeRecordingUnsaved = false;
  QuitSignalReceived = false;  // one that comes from now on counts
  FormClosed = false;
  FirstStart();
}

void TMainFormEmu::StopTimers() {
  for (QTimer* timer : {&TimerMain, &TimerRDTSC, &TimerAutoSave, &TimerPause, &TimerUseChange}) timer->stop();
}

// The timers go first: what runs the event loop from here on (the sound
// sink's destructor does) must not start a frame on a machine being taken down.
TMainFormEmu::~TMainFormEmu() {
  FormClosed = true;
  StopTimers();
  StopSoundOutput();
  if (RunMode == 1) ReleaseProgramFolder();
  if (MainFormEmu == this) MainFormEmu = nullptr;
}
void TMainFormEmu::FirstStart() {
  hide();
  ApplySettings();
  InitProgramFolder();
  if (!RomsEmbedded) {
    std::string error;
    if (!LoadRomImages(RomFolders(), error)) {
      ShowUserMessage(QString::fromLocal8Bit(error.c_str()), MessageKind::Error);
      StartFailed = true;
      return;
    }
  }
  LoadSoundSetting();
  if (RunMode == 1) LoadPlayerSettings(this);  // a host's window keeps the host's options
  if (RunMode == 1 && !ClaimProgramFolder()) {
    StartFailed = true;
    StartDeclined = true;
    return;
  }
  UpdateSoundMenu(this);
  for (const char* folder : {"AutoSave", "Log", "BloadBsave"}) {
    std::error_code ec;
    std::filesystem::create_directories(ProgramFolder + folder, ec);  // failures are ignored
  }
  // A save cut off (killed, power lost) may leave its temporary file; those no
  // live save holds are cleared away at once.
  for (const char* folder : {"", "AutoSave", "Log", "BloadBsave", "Slots"})
    RemoveStaleTempFiles(ProgramFolder + folder);
  const std::string settings = SettingsFilePath();
  RemoveStaleTempFiles(settings.substr(0, settings.rfind('/') + 1));
  WithErrorReport(LoadKeyTables);
  WithErrorReport(LoadGamesIndex);
  {
    const QSignalBlocker block(ComboBoxGames);
    ComboBoxGames->clear();
    int widest = 0;
    for (int i = 1; i <= GameCount; ++i) {
      const QString name = FromCp1251(GameNames[i]);
      ComboBoxGames->addItem(name);
      widest = std::max(widest, ComboBoxGames->fontMetrics().horizontalAdvance(name));
    }
    ComboBoxGames->setCurrentIndex(-1);
    ComboBoxGames->setToolTip(
        GameCount > 0 ? TMainFormEmu::tr("Choose a game: the computer is reset and the game loaded (also File / Games)")
                      : TMainFormEmu::tr("No games: put NAME=FILE lines into %1").arg(PathText(GamesIndexPath())));
    // The list is narrow on the toolbar; dropped down it shows whole names.
    ComboBoxGames->view()->setMinimumWidth(widest + 40);
  }
  WithErrorReport(TtyLogInit);
  ScreenImage = QImage(reinterpret_cast<uchar*>(ScreenBitmap), ScreenWidth, ScreenHeight,
                       ScreenWidth * 4, QImage::Format_RGBX8888);
  RecordCommandLine();
  bool started = false;
  WithErrorReport([&] { started = StartWithFiles(); });
  StartFailed = !started;
}

// ---------------------------------------------------------------- settings pass

int TMainFormEmu::MenuBarHeight() const {
  QMenuBar* bar = menuBar();
  if (!bar->isVisibleTo(this)) return 0;
  const int h = bar->heightForWidth(width());
  return h > 0 ? h : bar->sizeHint().height();
}

int TMainFormEmu::ClientWidth() const { return width(); }
int TMainFormEmu::ClientHeight() const { return height() - MenuBarHeight(); }

void TMainFormEmu::ApplySettings() {
  TWindowSettings& s = WindowSettings;
  // 1. the menu
  if (s.ShowMenu != s.AppliedShowMenu) {
    if (s.ShowMenu == 0 || s.ShowMenu == 1) {
      const int clientW = ClientWidth(), clientH = ClientHeight();
      const bool show = s.ShowMenu == 1;
      for (QMenu* menu : {MenuFile, MenuMachine, MenuView, MenuTools, MenuDebug, MenuHelp})
        menu->menuAction()->setVisible(show);
      menuBar()->setVisible(show);
      ResizeByProgram = true;  // the client keeps its size when the menu comes or goes
      resize(clientW, clientH + MenuBarHeight());
    }
    s.AppliedShowMenu = s.ShowMenu;
  }
  // 2. the drawing area. A host's mode is the whole client area, toolbar
  // included; the window's own modes are the picture's size, so the client is
  // the toolbar's height taller and the mode shows the whole picture at its
  // size. A mode asked for in fullscreen waits for the window's return.
  bool placed = false;  // the window's place or size was set: it is kept on the screen
  if (!IsFullscreen()) {
    ApplyGraphicMode([this, &placed](int width, int height) {
      const int toolBar = GraphicModeIsPicture ? ToolBar->sizeHint().height() : 0;
      const int above = toolBar + MenuBarHeight();
      // A mode larger than the screen's free room is shown scaled down to fit.
      const QRect room = AvailableScreenArea ? AvailableScreenArea(this) : QRect();
      if (room.isValid()) {
        const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 40);
        const FittedMode fit = FitGraphicMode(width - 1, height - 1, room.width() - frame.width() - 1,
                                              room.height() - frame.height() - above - 1,
                                              Scaling == PictureScaling::Integer);
        if (fit.scaled) {
          ShowNote(TMainFormEmu::tr("Graphic mode %1 x %2 is larger than the screen: shown at %3 x %4")
                       .arg(width - 1)
                       .arg(height - 1)
                       .arg(fit.width)
                       .arg(fit.height));
          width = fit.width + 1;
          height = fit.height + 1;
        }
        // A picture scaled down to the screen (a small screen, a large scale
        // factor) would leave a window too narrow for its menus.
        menusWiden_ = fit.scaled;
        FitMenus();
      }
      resize(width, height + above);
      placed = true;
      return ClientSize{ClientWidth(), ClientHeight()};
    });
  }
  UpdateGraphicModeTicks();
  // 3. frame rate
  if (FramesPerSecond != s.AppliedFramesPerSecond) {
    SpinEditFPS->setValue(FramesPerSecond);
    if (!Turbo) TimerMain.setInterval(TimerMainInterval(FramesPerSecond));  // turbo: back-to-back
    s.AppliedFramesPerSecond = FramesPerSecond;
  }
  // 4. frame budget
  if (FreqPerFrame != s.AppliedFreqPerFrame) {
    SpinEditFreq->setValue(FreqPerFrame);
    ApplyFreqPerFrame();
    s.AppliedFreqPerFrame = FreqPerFrame;
  }
  // 5. the ".log" tick
  if (MenuLog->isChecked() != TtyLogEnabled) MenuLog->setChecked(TtyLogEnabled);
  // 6. stay on top
  if (s.StayOnTop != s.AppliedStayOnTop) {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, s.StayOnTop);
    if (wasVisible) show();
    s.AppliedStayOnTop = s.StayOnTop;
  }
  // 7. position
  if (s.WindowLeft != s.AppliedWindowLeft) {
    s.AppliedWindowLeft = s.WindowLeft;
    move(s.WindowLeft, y());
    placed = true;
  }
  if (s.WindowTop != s.AppliedWindowTop) {
    s.AppliedWindowTop = s.WindowTop;
    move(x(), s.WindowTop);
    placed = true;
  }
  if (placed && !IsFullscreen()) KeepOnScreen();
  // 8. menu shortcuts
  if (s.QuickKeys != s.AppliedQuickKeys) {
    s.AppliedQuickKeys = s.QuickKeys;
    ApplyQuickKeys(s.QuickKeys);
  }
  // 9. toolbar controls
  if (s.ToolBarEnabled != s.AppliedToolBarEnabled) {
    s.AppliedToolBarEnabled = s.ToolBarEnabled;
    ApplyToolBarEnabled(s.ToolBarEnabled);
  }
  // 10. frame source
  if (ScreenDrawing != s.AppliedScreenDrawing) {
    s.AppliedScreenDrawing = ScreenDrawing;
    if (ScreenDrawing == 1) {
      MenuTimer->setChecked(true);
      MenuRDTSC->setChecked(false);
      EnableTimer(TimerMain, true);
      TimerRDTSC.stop();
    } else if (ScreenDrawing == 2) {
      MenuTimer->setChecked(false);
      MenuRDTSC->setChecked(true);
      TimerMain.stop();
      EnableTimer(TimerRDTSC, true);
      StartTscDrawing();
    }
  }
  UpdateSoundMenu(this);
}

// A place kept from another screen (or from a larger scale) would leave the
// window's lower part, its status line or its title bar off the screen: the
// whole frame is moved onto the screen it opens on.
void TMainFormEmu::KeepOnScreen() {
  const QRect room = AvailableScreenArea ? AvailableScreenArea(this) : QRect();
  if (!room.isValid()) return;
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 40);
  const QSize whole = size() + frame;
  const int left = std::max(room.left(), std::min(x(), room.left() + room.width() - whole.width()));
  const int top = std::max(room.top(), std::min(y(), room.top() + room.height() - whole.height()));
  if (left != x() || top != y()) move(left, top);
}

int TMainFormEmu::MenusWidth() const {
  QMenuBar* bar = menuBar();
  const QStyle* style = bar->style();
  const QFontMetrics metrics = bar->fontMetrics();
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
  const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar);
  const int panel = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
  // As the menu bar lays its items out.
  int width = 2 * (margin + panel);
  for (QAction* action : bar->actions()) {
    if (!action->isVisible() || action->isSeparator()) continue;
    QStyleOptionMenuItem option;
    option.initFrom(bar);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = action->text();
    option.fontMetrics = metrics;
    const QSize text = style->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, action->text()).size();
    width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, bar).width() + spacing;
  }
  if (const QWidget* corner = bar->cornerWidget(Qt::TopRightCorner)) width += corner->sizeHint().width() + margin;
  return width + 4;  // the rounding of a scaled screen
}

void TMainFormEmu::FitMenus() {
  if (!menusWiden_ || IsFullscreen() || !menuBar()->isVisibleTo(this)) {
    setMinimumWidth(0);
    return;
  }
  int wanted = MenusWidth();
  const QRect room = AvailableScreenArea ? AvailableScreenArea(this) : QRect();
  if (room.isValid()) {
    const int frame = isVisible() ? frameGeometry().width() - width() : 16;
    wanted = std::min(wanted, room.width() - frame);
  }
  if (wanted != minimumWidth()) setMinimumWidth(wanted);
}

void TMainFormEmu::ApplyQuickKeys(uint8_t mode) {
  if (mode != 0 && mode != 1) return;
  const bool on = mode == 1;
  // While paused the debugger's windows are often the active ones: the quick
  // keys work from every window of the program (a modal dialog still blocks them).
  auto set = [on](QAction* action, const QKeySequence& keys) {
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->setShortcut(on ? keys : QKeySequence());
  };
  set(MenuOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
  set(MenuSave, QKeySequence(Qt::CTRL | Qt::Key_S));
  set(MenuReOpen, QKeySequence(Qt::ALT | Qt::Key_O));
  set(MenuQuickOpen, QKeySequence(Qt::Key_O));
  set(MenuQuickSave, QKeySequence(Qt::Key_S));
  set(MenuFullResetCPU, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
  set(MenuQuickResetCPU, QKeySequence(Qt::CTRL | Qt::Key_R));
  set(MenuPause, QKeySequence(Qt::Key_Delete));
  set(MenuAssembler, QKeySequence(Qt::CTRL | Qt::Key_D));
  // Ctrl+V pastes with the variant the settings choose.
  set(WindowSettings.PasteVariant == 1 ? MenuPaste2 : MenuPaste1, QKeySequence());
  set(WindowSettings.PasteVariant == 1 ? MenuPaste1 : MenuPaste2, QKeySequence(Qt::CTRL | Qt::Key_V));
  if (MenuSound) set(MenuSound, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
}

void TMainFormEmu::ApplyToolBarEnabled(uint8_t mode) {
  if (mode != 0 && mode != 1) return;
  const bool on = mode == 1;
  ToolButtonOpen->setEnabled(on);
  ToolButton4->setEnabled(on);
  ToolButtonFullResetCPU->setEnabled(on);
  ToolButtonQuickResetCPU->setEnabled(on);
  ComboBoxGames->setEnabled(on);
  LabelGames->setEnabled(on);
}

// ---------------------------------------------------------------- timers

// One frame through the frame driver (the key queue moves on after it, the
// rewind takes its states), then the picture. A hosted window counts its
// frames without running the machine: the host runs it.
namespace {
void WindowFrame() {
  FrameInputs inputs;
  inputs.Run = RunMode == 1 && Paused == 0;
  inputs.RecordRewind = true;
  FrameOutputs outputs;
  StepFrame(inputs, outputs);
  if (DrawScreen != 0) RedrawChangedPicture();
}
}  // namespace

void TMainFormEmu::TimerMainTimer() {
  if (RunMode == 1) PollGamepad();
  if (Turbo)
    TurboTimerTick();
  else
    WindowFrame();
  SoundOutputFrame();
  DebugAfterFrame();
  ShowDeferredMessages();
  // The real machine's 48.83 frames a second are no whole number of milliseconds apart.
  if (!Turbo && SpeedPresetInForce() == SpeedPreset::RealMachine)
    TimerMain.setInterval(RealMachineFrames.NextDelayMs(NowMicros()));
  else
    RealMachineFrames = FramePacer{};
  RunDueRiders(TimerMain.interval());
}
void TMainFormEmu::TimerRDTSCTimer() {
  if (Turbo) {
    TurboTimerTick();
    SoundOutputFrame();
    DebugAfterFrame();
  } else if (FrameDueTsc()) {
    WindowFrame();
    SoundOutputFrame();
    DebugAfterFrame();
  }
  ShowDeferredMessages();
  RunDueRiders(TimerRDTSC.interval());
}
// Behind an open message box the machine may stand anywhere (a failed load,
// a reset before it): no snapshot of that; the next minute takes one.
void TMainFormEmu::TimerAutoSaveTimer() {
  if (QApplication::activeModalWidget()) return;
  OnAutoSaveTick();
}
void TMainFormEmu::TimerUseChangeTimer() { ApplySettings(); }

// The pause button blinks; the title keeps saying "(Pause)", as the menu and
// the status line do, for as long as the pause lasts.
void TMainFormEmu::TimerPauseTimer() {
  SetPauseImage(PauseBlink ? 14 : 8);
  PauseBlink = !PauseBlink;
  SetPausedTitle();
}

// ---------------------------------------------------------------- pause

void TMainFormEmu::SetRunningTitle() {
  QString title = QString::fromStdString(Text(TextId::RunningTitle));
  if (FolderReadOnly) title += " (read-only)";
  if (Turbo) title += QString(" (Turbo: %1 fps)").arg(TurboFrameRate);
  setWindowTitle(title);
}
void TMainFormEmu::SetPausedTitle() {
  QString title = QString::fromStdString(Text(TextId::PausedTitle, {Text(TextId::RunningTitle)}));
  if (FolderReadOnly) title += " (read-only)";
  setWindowTitle(title);
}

void TMainFormEmu::SetPauseImage(int imageIndex) {
  if (imageIndex == currentPauseImage_) return;
  currentPauseImage_ = imageIndex;
  ToolButtonPause->setIcon(ToolIcon(imageIndex));
}

void setpause_(bool value, bool letGoOfKeys) {
  TMainFormEmu* form = MainFormEmu;
  if (form) form->SetPausedTitle();
  PrevPaused = Paused != 0;
  Paused = value ? 1 : 0;
  if (form) form->MenuPause->setText(value ? TMainFormEmu::tr("Resume") : TMainFormEmu::tr("Pause"));
  if (value) {
    if (form) {
      form->TimerAutoSave.stop();
      EnableTimer(form->TimerPause, true);
      form->SetPauseImage(8);
    }
    if (letGoOfKeys) {
      ClearKeyQueue();
      ReleaseAllKeys();
    }
    if (form && WindowSettings.QuickKeys != 0) form->ApplyQuickKeys(1);
  } else if (form) {
    EnableTimer(form->TimerAutoSave, true);
    form->TimerPause.stop();
    form->SetPauseImage(7);
    form->SetRunningTitle();
    form->ApplyQuickKeys(0);
  }
  if (form) form->UpdateTurbo();  // turbo waits while paused
}

void Restorepause_() { setpause_(PrevPaused); }
void NotPause() { setpause_(Paused == 0); }

void PauseCommand() {
  NotPause();
  if (Paused) OnPausedByCommand();
  TtyLogFlush();
}

// ---------------------------------------------------------------- picture, keys, size

void TMainFormEmu::PresentScreen() {
  const QRect target = PictureArea();
  if (target.isValid()) Client->repaint(target);
}

void TMainFormEmu::FormKeyDown(const QKeyEvent& event) {
  if (PlayerHostKey(this, event, true) || ViewKey(event, true)) return;
  if (!WindowSettings.ForwardKeyDown || IsDeadKey(event)) return;
  ::FormKeyDown(VirtualKeyOf(event), ShiftStateOf(event), true, TypedCharOf(event));
}

void TMainFormEmu::FormKeyUp(const QKeyEvent& event) {
  // The host's auto-repeat sends releases between repeats; the emulated key stays down.
  if (event.isAutoRepeat()) return;
  if (PlayerHostKey(this, event, false) || ViewKey(event, false) || !WindowSettings.ForwardKeyUp ||
      IsDeadKey(event))
    return;
  ::FormKeyUp(VirtualKeyOf(event), ShiftStateOf(event), true);
}

void TMainFormEmu::FormResize() {
  if (fullscreen_) {  // the windowed drawing area waits for the return
    Client->update();
    return;
  }
  const int toolBarHeight = ToolBar->sizeHint().height();
  ToolBar->setGeometry(0, 0, Client->width(), toolBarHeight);
  OnWindowResized(Client->width(), Client->height(), toolBarHeight);
  UpdateGraphicModeTicks();
  Client->update();
}

// ---------------------------------------------------------------- FPS and frequency fields

// ---------------------------------------------------------------- closing and drops

void TMainFormEmu::closeEvent(QCloseEvent* event) {
  // A recording not yet saved is not thrown away without asking; a logout or
  // kill cannot wait for an answer.
  if (!QuitSignalReceived && !MayDropTheRecording()) {
    event->ignore();
    return;
  }
  // A snapshot that cannot be written is reported, and the window still closes.
  if (RunMode == 1 && !FolderReadOnly) WithErrorReport([this] { SavePlayerSettings(this); });
  WithErrorReport(OnClosing);
  WithErrorReport(TtyLogFlush);
  FormClosed = true;
  // The debugger's windows have no parent: left open, they would keep the
  // program running after its main window closed.
  CloseDebuggerWindows();
  if (WindowSettings.HaltOnClose) std::exit(0);
  event->accept();
}

void TMainFormEmu::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainFormEmu::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  const QString path = urls.first().toLocalFile();
  event->acceptProposedAction();
  WithErrorReport([&] { OnFilesDropped(path); });
}
