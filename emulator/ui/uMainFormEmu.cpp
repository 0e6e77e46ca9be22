#include "uMainFormEmu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSpinBox>
#include <QToolBar>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "api/ParamCount_.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "files/uLog.h"
#include "input/uKeyboard.h"
#include "uCp1251.h"
#include "uFileCommands.h"
#include "uGamesList.h"
#include "uMainFormEmuCdecl.h"
#include "uTexts.h"
#include "uToolIcons.h"
#include "uVirtualKeys.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"

TMainFormEmu* MainFormEmu = nullptr;
bool PrevPaused = false;
bool PauseBlink = false;
bool FormClosed = false;

namespace {
constexpr int32_t RomStartCycles = 11000000;

void BoxPresenter(const QString& text) {
  QMessageBox::information(MainFormEmu, QCoreApplication::applicationName(), text);
}

void HookProcessMessagesQt() { QCoreApplication::processEvents(); }
void HookSetTitleQt(const std::string& text1251) {
  if (MainFormEmu) MainFormEmu->setWindowTitle(FromCp1251(text1251));
}
void HookPresentScreenQt() {
  if (MainFormEmu) MainFormEmu->PresentScreen();
}

const char* const RedStyle = "background-color: red;";

}  // namespace

void (*MessagePresenter)(const QString& text) = BoxPresenter;

void ShowErrorReport(const QString& text) { MessagePresenter(text); }
void ShowMessage1251(const std::string& text1251) { MessagePresenter(FromCp1251(text1251)); }

// ---------------------------------------------------------------- client area

TClientArea::TClientArea(TMainFormEmu* form) : QWidget(form), form_(form) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
}

void TClientArea::paintEvent(QPaintEvent*) {
  const QRect target(0, ToolBarHeight, DrawWidth, DrawHeight - ToolBarHeight);
  if (target.width() <= 0 || target.height() <= 0 || form_->ScreenImage.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, form_->ScreenImage);
}

void TClientArea::resizeEvent(QResizeEvent*) { form_->FormResize(); }

bool TClientArea::event(QEvent* event) {
  // Every key belongs to the emulated keyboard, Tab included.
  if (event->type() == QEvent::KeyPress) {
    form_->FormKeyDown(static_cast<QKeyEvent&>(*event));
    return true;
  }
  if (event->type() == QEvent::KeyRelease) {
    form_->FormKeyUp(static_cast<QKeyEvent&>(*event));
    return true;
  }
  return QWidget::event(event);
}

void TClickLabel::mousePressEvent(QMouseEvent*) { emit clicked(); }

void TGamesComboBox::hidePopup() {
  QComboBox::hidePopup();
  emit closedUp();
}

// ---------------------------------------------------------------- creation

TMainFormEmu::TMainFormEmu() {
  MainFormEmu = this;
  setWindowIcon(ToolIcon(8));
  Client = new TClientArea(this);
  setCentralWidget(Client);
  BuildToolBar();
  BuildMenu();

  auto connectTimer = [this](QTimer& timer, int interval, void (TMainFormEmu::*handler)()) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval);
    connect(&timer, &QTimer::timeout, this, [this, handler] { WithErrorReport([&] { (this->*handler)(); }); });
  };
  connectTimer(TimerMain, 20, &TMainFormEmu::TimerMainTimer);
  connectTimer(TimerRDTSC, 1, &TMainFormEmu::TimerRDTSCTimer);
  connectTimer(TimerAutoSave, 60000, &TMainFormEmu::TimerAutoSaveTimer);
  connectTimer(TimerPause, 500, &TMainFormEmu::TimerPauseTimer);
  connectTimer(TimerUseChange, 100, &TMainFormEmu::TimerUseChangeTimer);
  TimerMain.start();
  TimerAutoSave.start();
  TimerUseChange.start();

  CoreHooks.ProcessMessages = HookProcessMessagesQt;
  CoreHooks.ShowMessage = ShowMessage1251;
  CoreHooks.SetTitle = HookSetTitleQt;
  CoreHooks.PresentScreen = HookPresentScreenQt;
  InstallFileTraps();

  if (WindowSettings.AcceptDrops) setAcceptDrops(true);
  SetRunningTitle();
  BuildColourTable();
  for (std::string& entry : RecentSnapshots) entry.clear();
  FormClosed = false;
  FirstStart();
}

TMainFormEmu::~TMainFormEmu() {
  FormClosed = true;
  if (MainFormEmu == this) MainFormEmu = nullptr;
}

void TMainFormEmu::BuildToolBar() {
  ToolBar = new QToolBar(Client);
  ToolBar->setMovable(false);
  ToolBar->setFocusPolicy(Qt::NoFocus);
  ToolBar->setIconSize(QSize(16, 16));

  auto button = [this](int image, const QString& text, void (*command)()) {
    QAction* action = ToolBar->addAction(ToolIcon(image), text);
    connect(action, &QAction::triggered, this, [command] { command(); });
    if (QWidget* w = ToolBar->widgetForAction(action)) w->setFocusPolicy(Qt::NoFocus);
    return action;
  };
  auto label = [this](const char* caption, int points) {
    auto* l = new TClickLabel(QString::fromLatin1(caption), ToolBar);
    QFont font = l->font();
    font.setBold(true);
    font.setPointSize(points);
    l->setFont(font);
    l->setAutoFillBackground(true);
    return l;
  };

  ToolButtonOpen = button(4, "Open", mOpen);
  ToolButton4 = ToolBar->addSeparator();
  ToolButtonFullResetCPU = button(16, "Full Reset CPU", mFullResetCPU);
  ToolButtonQuickResetCPU = button(17, "Quick Reset CPU", mQuickResetCPU);
  ToolButtonPause = button(7, "Pause", mPause);
  ToolBar->addSeparator();  // ToolButton5

  LabelFPS = label(" FPS:", 10);
  ToolBar->addWidget(LabelFPS);
  SpinEditFPS = new QSpinBox(ToolBar);
  SpinEditFPS->setRange(1, 999);
  SpinEditFPS->setValue(50);
  SpinEditFPS->setEnabled(false);
  ToolBar->addWidget(SpinEditFPS);
  Label2FPS = label("*", 15);
  ToolBar->addWidget(Label2FPS);
  ToolBar->addSeparator();  // ToolButtonNUL10

  LabelFreq = label(" Freq/fps=", 10);
  ToolBar->addWidget(LabelFreq);
  SpinEditFreq = new QSpinBox(ToolBar);
  SpinEditFreq->setRange(0, 2147483647);
  SpinEditFreq->setValue(68500);
  SpinEditFreq->setEnabled(false);
  SpinEditFreq->setMinimumWidth(SpinEditFreq->fontMetrics().horizontalAdvance("999999999") + 30);
  ToolBar->addWidget(SpinEditFreq);
  Label2FREQ = label("*", 15);
  ToolBar->addWidget(Label2FREQ);
  ToolBar->addSeparator();  // ToolButton2

  ComboBoxGames = new TGamesComboBox(ToolBar);
  ComboBoxGames->setMaxVisibleItems(30);
  ComboBoxGames->setMinimumContentsLength(14);
  ComboBoxGames->setFocusPolicy(Qt::NoFocus);
  ComboBoxGames->setPlaceholderText(FromCp1251(Texts::ChooseGame));
  ComboBoxGames->setCurrentIndex(-1);
  ComboBoxGames->setEnabled(false);
  ToolBar->addWidget(ComboBoxGames);
  LabelGames = label("*", 15);
  ToolBar->addWidget(LabelGames);
  ToolExit = button(6, "Exit", mExit);

  connect(LabelFPS, &TClickLabel::clicked, this, [this] { WithErrorReport([this] { LabelFPSClick(); }); });
  connect(Label2FPS, &TClickLabel::clicked, this, [this] { WithErrorReport([this] { LabelFPSClick(); }); });
  connect(LabelFreq, &TClickLabel::clicked, this, [this] { WithErrorReport([this] { LabelFreqClick(); }); });
  connect(Label2FREQ, &TClickLabel::clicked, this, [this] { WithErrorReport([this] { LabelFreqClick(); }); });
  connect(LabelGames, &TClickLabel::clicked, this, [this] { WithErrorReport([this] { LabelGamesClick(); }); });
  SpinEditFPS->installEventFilter(this);
  SpinEditFreq->installEventFilter(this);
  connect(ComboBoxGames, &QComboBox::activated, this,
          [this](int index) { WithErrorReport([this, index] { ComboBoxGamesChange(index); }); });
  // The close-up runs after the choice has been handled, as the list reports them.
  connect(ComboBoxGames, &TGamesComboBox::closedUp, this, [this] {
    QTimer::singleShot(0, this, [this] { WithErrorReport([this] { ComboBoxGamesCloseUp(); }); });
  });
}

void TMainFormEmu::BuildMenu() {
  QMenuBar* bar = menuBar();
  auto entry = [this](QMenu* menu, const QString& text, auto command) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [command] { command(); });
    addAction(action);  // shortcuts work while the menu is hidden, too
    return action;
  };

  MenuFile = bar->addMenu("File");
  MenuOpen = entry(MenuFile, "Open", mOpen);
  MenuOpen->setIcon(ToolIcon(4));
  MenuReOpen = entry(MenuFile, "ReOpen", mReOpen);
  MenuReOpen->setEnabled(false);
  MenuFile->addSeparator();
  MenuQuickOpen = entry(MenuFile, "QuickOpen", mQuickOpen);
  MenuQuickSave = entry(MenuFile, "QuickSave", mQuickSave);
  MenuFile->addSeparator();
  MenuSave = entry(MenuFile, "Save...", mSave);
  MenuFile->addSeparator();
  MenuFullResetCPU = entry(MenuFile, "Full Reset CPU", mFullResetCPU);
  MenuFullResetCPU->setIcon(ToolIcon(16));
  MenuQuickResetCPU = entry(MenuFile, "Quick Reset CPU", mQuickResetCPU);
  MenuQuickResetCPU->setIcon(ToolIcon(17));
  MenuPause = entry(MenuFile, "Pause", mPause);
  MenuPause->setIcon(ToolIcon(7));
  MenuFile->addSeparator();
  MenuExit = entry(MenuFile, "Exit", mExit);
  MenuExit->setIcon(ToolIcon(6));

  MenuTools = bar->addMenu("Tools");
  QMenu* modes = MenuTools->addMenu("Graphic mode");
  static const struct {
    uint16_t w, h;
  } Modes[] = {{256, 256}, {512, 512}, {768, 512}, {768, 768}, {1024, 512}, {1024, 768}, {1024, 1024}};
  for (const auto& m : Modes) {
    QAction* a = modes->addAction(QString("%1x%2").arg(m.w).arg(m.h));
    const uint16_t w = m.w, h = m.h;
    connect(a, &QAction::triggered, this, [w, h] { SetGraphicMode(w, h); });
  }
  QMenu* drawing = MenuTools->addMenu("Screen Drawing");
  MenuTimer = drawing->addAction("Timer");
  MenuTimer->setCheckable(true);
  MenuTimer->setChecked(true);
  MenuRDTSC = drawing->addAction("RDTSC");
  MenuRDTSC->setCheckable(true);
  connect(MenuTimer, &QAction::triggered, this, [this] {
    ScreenDrawing = 1;
    MenuTimer->setChecked(WindowSettings.AppliedScreenDrawing == 1);
  });
  connect(MenuRDTSC, &QAction::triggered, this, [this] {
    ScreenDrawing = 2;
    MenuRDTSC->setChecked(WindowSettings.AppliedScreenDrawing == 2);
  });
  MenuTools->addSeparator();
  MenuPaste1 = entry(MenuTools, "Paste from Clipboard (1)", mPasteFromClipboard1);
  MenuPaste2 = entry(MenuTools, "Paste from Clipboard (2)", mPasteFromClipboard2);
  MenuTools->addSeparator();
  QMenu* saveTo = MenuTools->addMenu("SaveTo...");
  connect(saveTo->addAction("ver1.VokLVE"), &QAction::triggered, this,
          [] { WithErrorReport(SaveToVer1Command); });
  for (int variant = 1; variant <= 4; ++variant) {
    connect(saveTo->addAction(QString("%1.Sav").arg(variant)), &QAction::triggered, this,
            [variant] { WithErrorReport([variant] { SaveToSavCommand(variant); }); });
  }
  MenuTools->addSeparator();
  MenuLog = MenuTools->addAction(".log");
  MenuLog->setCheckable(true);
  MenuLog->setChecked(true);  // until the first settings pass shows the real state
  connect(MenuLog, &QAction::triggered, this, [] { mLog(TtyLogEnabled ? 0 : 1); });
  MenuIntrBLBS = MenuTools->addAction("Intr BL/BS");
  MenuIntrBLBS->setCheckable(true);
  connect(MenuIntrBLBS, &QAction::triggered, this, [this] {
    IntrBLBSEnabled = IntrBLBSEnabled ? 0 : 1;
    MenuIntrBLBS->setChecked(IntrBLBSEnabled != 0);
  });

  MenuAbout = bar->addAction("About");
  connect(MenuAbout, &QAction::triggered, this, [] { mAbout(); });
}

void TMainFormEmu::FirstStart() {
  hide();
  ApplySettings();
  InitProgramFolder();
  for (const char* folder : {"AutoSave", "Log", "BloadBsave"}) {
    std::error_code ec;
    std::filesystem::create_directories(ProgramFolder + folder, ec);  // failures are ignored
  }
  WithErrorReport(LoadKeyTables);
  WithErrorReport(LoadGamesIndex);
  {
    const QSignalBlocker block(ComboBoxGames);
    ComboBoxGames->clear();
    for (int i = 1; i <= GameCount; ++i) ComboBoxGames->addItem(FromCp1251(GameNames[i]));
    ComboBoxGames->setCurrentIndex(-1);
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
      MenuFile->menuAction()->setVisible(show);
      MenuTools->menuAction()->setVisible(show);
      MenuAbout->setVisible(show);
      menuBar()->setVisible(show);
      ResizeByProgram = true;  // the client keeps its size when the menu comes or goes
      resize(clientW, clientH + MenuBarHeight());
    }
    s.AppliedShowMenu = s.ShowMenu;
  }
  // 2. the drawing area
  if (AppliedDrawWidth != DrawWidth || AppliedDrawHeight != DrawHeight) {
    ResizeByProgram = true;
    resize(DrawWidth + 1, DrawHeight + 1 + MenuBarHeight());
    DrawWidth = ClientWidth() - 1;
    AppliedDrawWidth = DrawWidth;
    DrawHeight = ClientHeight() - 1;
    AppliedDrawHeight = DrawHeight;
  }
  // 3. frame rate
  if (FramesPerSecond != s.AppliedFramesPerSecond) {
    SpinEditFPS->setValue(FramesPerSecond);
    TimerMain.setInterval(TimerMainInterval(FramesPerSecond));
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
  }
  if (s.WindowTop != s.AppliedWindowTop) {
    s.AppliedWindowTop = s.WindowTop;
    move(x(), s.WindowTop);
  }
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
      TimerMain.start();
      TimerRDTSC.stop();
    } else if (ScreenDrawing == 2) {
      MenuTimer->setChecked(false);
      MenuRDTSC->setChecked(true);
      TimerMain.stop();
      TimerRDTSC.start();
      StartTscDrawing();
    }
  }
}

void TMainFormEmu::ApplyQuickKeys(uint8_t mode) {
  if (mode != 0 && mode != 1) return;
  const bool on = mode == 1;
  auto set = [on](QAction* action, const QKeySequence& keys) {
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
  set(MenuPaste2, QKeySequence(Qt::CTRL | Qt::Key_V));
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

void TMainFormEmu::TimerMainTimer() { FrameTick(RefreshScreen); }
void TMainFormEmu::TimerRDTSCTimer() { FrameTickTsc(RefreshScreen); }
void TMainFormEmu::TimerAutoSaveTimer() { OnAutoSaveTick(); }
void TMainFormEmu::TimerUseChangeTimer() { ApplySettings(); }

void TMainFormEmu::TimerPauseTimer() {
  if (!PauseBlink) {
    SetPauseImage(8);
    PauseBlink = true;
    SetRunningTitle();
  } else {
    SetPauseImage(14);
    PauseBlink = false;
    SetPausedTitle();
  }
}

// ---------------------------------------------------------------- pause

void TMainFormEmu::SetRunningTitle() { setWindowTitle(FromCp1251(Texts::RunningTitle)); }
void TMainFormEmu::SetPausedTitle() {
  setWindowTitle(FromCp1251(std::string(Texts::RunningTitle) + Texts::PausedSuffix));
}

void TMainFormEmu::SetPauseImage(int imageIndex) {
  if (imageIndex == currentPauseImage_) return;
  currentPauseImage_ = imageIndex;
  ToolButtonPause->setIcon(ToolIcon(imageIndex));
}

void setpause_(bool value) {
  TMainFormEmu* form = MainFormEmu;
  if (form) form->SetPausedTitle();
  PrevPaused = Paused != 0;
  Paused = value ? 1 : 0;
  if (value) {
    if (form) {
      form->TimerAutoSave.stop();
      form->TimerPause.start();
      form->SetPauseImage(8);
    }
    ReleaseAllKeys();
    if (form && WindowSettings.QuickKeys != 0) form->ApplyQuickKeys(1);
  } else if (form) {
    form->TimerAutoSave.start();
    form->TimerPause.stop();
    form->SetPauseImage(7);
    form->SetRunningTitle();
    form->ApplyQuickKeys(0);
  }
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
  const QRect target(0, ToolBarHeight, DrawWidth, DrawHeight - ToolBarHeight);
  if (target.isValid()) Client->repaint(target);
}

void TMainFormEmu::FormKeyDown(const QKeyEvent& event) {
  if (!WindowSettings.ForwardKeyDown) return;
  WithErrorReport([&] { MainFormEmuFormKeyDown(VirtualKeyOf(event), ShiftStateOf(event)); });
}

void TMainFormEmu::FormKeyUp(const QKeyEvent& event) {
  // The host's auto-repeat sends releases between repeats; the emulated key stays down.
  if (event.isAutoRepeat() || !WindowSettings.ForwardKeyUp) return;
  WithErrorReport([&] { MainFormEmuFormKeyUp(VirtualKeyOf(event), ShiftStateOf(event)); });
}

void TMainFormEmu::FormResize() {
  const int toolBarHeight = ToolBar->sizeHint().height();
  ToolBar->setGeometry(0, 0, Client->width(), toolBarHeight);
  ToolBarHeight = toolBarHeight;
  // While a requested mode waits for the settings pass, a resize must not undo
  // it; otherwise the size the window really has wins.
  const bool requestPending = AppliedDrawWidth != DrawWidth || AppliedDrawHeight != DrawHeight;
  if (!(ResizeByProgram && requestPending)) {
    if (Client->width() - 1 != DrawWidth) {
      DrawWidth = Client->width() - 1;
      AppliedDrawWidth = DrawWidth;
    }
    if (Client->height() - 1 != DrawHeight) {
      DrawHeight = Client->height() - 1;
      AppliedDrawHeight = DrawHeight;
    }
  }
  ResizeByProgram = false;
  Client->update();
}

// ---------------------------------------------------------------- FPS and frequency fields

void TMainFormEmu::SetFieldEditing(QSpinBox* field, TClickLabel* label, TClickLabel* star,
                                   bool editing) {
  field->setEnabled(editing);
  const QString style = editing ? QString::fromLatin1(RedStyle) : QString();
  field->setStyleSheet(style);
  label->setStyleSheet(style);
  star->setStyleSheet(style);
  if (editing) {
    field->setFocus();
    field->selectAll();
  } else {
    Client->setFocus();
  }
}

void TMainFormEmu::LabelFPSClick() {
  if (SpinEditFPS->isEnabled()) {
    EndFpsEditing();
  } else {
    SetFieldEditing(SpinEditFPS, LabelFPS, Label2FPS, true);
  }
}

void TMainFormEmu::EndFpsEditing() {
  if (!SpinEditFPS->isEnabled()) return;
  SpinEditFPS->interpretText();
  const int value = SpinEditFPS->value();
  SetFieldEditing(SpinEditFPS, LabelFPS, Label2FPS, false);
  // A frame rate the pacing cannot use is refused; the field shows the rate in force.
  if (value >= 1 && value <= 255) {
    SetFPSscreen(static_cast<uint8_t>(value));
  } else {
    SpinEditFPS->setValue(FramesPerSecond);
  }
}

void TMainFormEmu::LabelFreqClick() {
  if (SpinEditFreq->isEnabled()) {
    EndFreqEditing();
  } else {
    SetFieldEditing(SpinEditFreq, LabelFreq, Label2FREQ, true);
  }
}

void TMainFormEmu::EndFreqEditing() {
  if (!SpinEditFreq->isEnabled()) return;
  SpinEditFreq->interpretText();
  const int value = SpinEditFreq->value();
  SetFieldEditing(SpinEditFreq, LabelFreq, Label2FREQ, false);
  SetFreq(value);
  if (value <= 0) SpinEditFreq->setValue(FreqPerFrame);
}

bool TMainFormEmu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == SpinEditFPS) {
        WithErrorReport([this] { EndFpsEditing(); });
        return true;
      }
      if (watched == SpinEditFreq) {
        WithErrorReport([this] { EndFreqEditing(); });
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- games list

void TMainFormEmu::ShowGamesText(const std::string& name1251) {
  const QSignalBlocker block(ComboBoxGames);
  for (int i = 1; i <= GameCount; ++i) {
    if (GameNames[i] == name1251) {
      ComboBoxGames->setCurrentIndex(i - 1);
      return;
    }
  }
  ComboBoxGames->setCurrentIndex(-1);
  ComboBoxGames->setPlaceholderText(FromCp1251(name1251));
}

void TMainFormEmu::LabelGamesClick() {
  const bool enable = !ComboBoxGames->isEnabled();
  ComboBoxGames->setEnabled(enable);
  if (enable) {
    ComboBoxGames->setStyleSheet(QString::fromLatin1(RedStyle));
    LabelGames->setStyleSheet(QString::fromLatin1(RedStyle));
  } else {
    ComboBoxGames->setStyleSheet(QString());
    LabelGames->setStyleSheet(QString());
    ShowGamesText(CurrentGame);
  }
}

void TMainFormEmu::ComboBoxGamesChange(int index) {
  InPauseBracket([this, index] {
    const std::string chosen =
        (index >= 0 && index < GameCount) ? GameNames[index + 1] : ToCp1251(ComboBoxGames->currentText());
    ComboBoxGames->setEnabled(false);
    ComboBoxGames->setStyleSheet(QString());
    LabelGames->setStyleSheet(QString());
    if (chosen != CurrentGame) {
      ResetMachine();
      RunCycles(RomStartCycles);
      const std::string found = FindAndLoadGame(chosen);
      if (!found.empty()) CurrentGame = found;
      ShowGamesText(CurrentGame);
    }
    UpdatePicture();
    PresentPicture();
  });
}

void TMainFormEmu::ComboBoxGamesCloseUp() {
  ComboBoxGames->setEnabled(false);
  ComboBoxGames->setStyleSheet(QString());
  LabelGames->setStyleSheet(QString());
  ShowGamesText(CurrentGame);
  RefreshScreen();
}

// ---------------------------------------------------------------- closing and drops

void TMainFormEmu::closeEvent(QCloseEvent* event) {
  // A snapshot that cannot be written is reported, and the window still closes.
  WithErrorReport(OnClosing);
  WithErrorReport(TtyLogFlush);
  FormClosed = true;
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
