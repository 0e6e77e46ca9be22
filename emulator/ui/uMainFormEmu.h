// The main window: menu, toolbar, the five timers, the picture, host keys,
// pause and resume, the settings pass and closing.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <string>

#include "core/uHooks.h"

class QAction;
class QPainter;
class QMenu;
class QSpinBox;
class QToolBar;
class TMainFormEmu;

// The client area: the toolbar on top, the picture below it.
class TClientArea : public QWidget {
  Q_OBJECT
 public:
  explicit TClientArea(TMainFormEmu* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PaintCrtLook(QPainter& painter, const QRect& target);
  TMainFormEmu* form_;
  QPixmap scanlines_;  // the dark gaps for the picture's size, made once
};

class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// A combo box that tells when its list has closed.
class TGamesComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void hidePopup() override;
 signals:
  void closedUp();
};

// How the windowed picture fills its area: square pixels by a whole factor,
// centred (the default); as large as fits, kept square; or stretched over it.
enum class PictureScaling : uint8_t { Integer, KeepAspect, Stretch };

class TMainFormEmu : public QMainWindow {
  Q_OBJECT
 public:
  TMainFormEmu();  // the creation handler; ends with FirstStart
  ~TMainFormEmu() override;

  TClientArea* Client = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* ToolButtonOpen = nullptr;
  QAction* ToolButton4 = nullptr;
  QAction* ToolButtonFullResetCPU = nullptr;
  QAction* ToolButtonQuickResetCPU = nullptr;
  QAction* ToolButtonPause = nullptr;
  QAction* ToolExit = nullptr;
  TClickLabel* LabelFPS = nullptr;
  QSpinBox* SpinEditFPS = nullptr;
  TClickLabel* Label2FPS = nullptr;
  TClickLabel* LabelFreq = nullptr;
  QSpinBox* SpinEditFreq = nullptr;
  TClickLabel* Label2FREQ = nullptr;
  TGamesComboBox* ComboBoxGames = nullptr;
  TClickLabel* LabelGames = nullptr;

  QMenu* MenuFile = nullptr;
  QMenu* MenuMachine = nullptr;
  QMenu* MenuTools = nullptr;
  QMenu* MenuDebug = nullptr;
  QMenu* MenuGames = nullptr;
  QMenu* MenuGraphicModesMenu = nullptr;
  QAction* MenuAbout = nullptr;
  QAction* MenuOpen = nullptr;
  QAction* MenuReOpen = nullptr;
  QAction* MenuQuickOpen = nullptr;
  QAction* MenuQuickSave = nullptr;
  QAction* MenuSave = nullptr;
  QAction* MenuAssembleAndRun = nullptr;
  QAction* MenuRebuildAndRun = nullptr;
  QAction* MenuAsmRunResets = nullptr;
  QAction* MenuGenerateToKOS = nullptr;
  QAction* MenuAssembler = nullptr;
  QAction* MenuRegistersAndFlags = nullptr;
  QAction* MenuMemory = nullptr;
  QAction* MenuBreakpoints = nullptr;
  QAction* MenuLoadLabels = nullptr;
  QAction* MenuStack = nullptr;
  QAction* MenuTrace = nullptr;
  QAction* MenuSource = nullptr;
  QAction* MenuStepLine = nullptr;
  QAction* MenuStepOverLine = nullptr;
  QAction* MenuRebuildOnChange = nullptr;
  QAction* MenuFullResetCPU = nullptr;
  QAction* MenuQuickResetCPU = nullptr;
  QAction* MenuPause = nullptr;
  QAction* MenuExit = nullptr;
  QAction* MenuTimer = nullptr;
  QAction* MenuRDTSC = nullptr;
  QAction* MenuPaste1 = nullptr;
  QAction* MenuPaste2 = nullptr;
  QAction* MenuLog = nullptr;
  QAction* MenuIntrBLBS = nullptr;
  QAction* MenuSound = nullptr;
  QAction* MenuRealSpeed = nullptr;
  QAction* MenuRealMachine = nullptr;
  QAction* MenuSettings = nullptr;
  QAction* MenuRewind = nullptr;
  QAction* MenuKeyMapping = nullptr;
  QMenu* MenuHelp = nullptr;
  QAction* MenuKeyboardHelp = nullptr;
  QMenu* MenuRecentFiles = nullptr;
  QAction* MenuSaveScreenshot = nullptr;
  QLabel* LabelMHz = nullptr;  // the emulated clock, in the menu bar's corner
  QAction* MenuStep = nullptr;
  QAction* MenuStepOver = nullptr;
  QAction* MenuStepOut = nullptr;
  QAction* MenuRunToCursor = nullptr;
  QAction* MenuContinue = nullptr;

  QTimer TimerMain;
  QTimer TimerRDTSC;
  QTimer TimerAutoSave;
  QTimer TimerPause;
  QTimer TimerUseChange;

  QImage ScreenImage;          // over the renderer's ScreenBitmap, no copy
  QString OpenDialogFileName;  // kept between Open dialogs, as a dialog keeps it
  bool StartFailed = false;    // the start cannot go on (no ROM images)
  bool StartDeclined = false;  // ... because the user chose to quit (the folder is in use)

  void FirstStart();
  void StopTimers();  // every timer of the window, first thing of its end
  void ApplySettings();
  void KeepOnScreen();  // the whole frame moved onto the screen's free room
  // The menus' and the status line's whole width. A window whose picture is
  // scaled down to fit the screen is never narrower than it (nor than the
  // screen), so no menu folds behind ">>".
  int MenusWidth() const;
  void FitMenus();
  bool menusWiden_ = false;
  void ApplyQuickKeys(uint8_t mode);
  void ApplyToolBarEnabled(uint8_t mode);

  void TimerMainTimer();
  void TimerRDTSCTimer();
  void TimerAutoSaveTimer();
  void TimerPauseTimer();
  void TimerUseChangeTimer();

  // Natural typing on or off: the menu, the host key and the settings.
  void SetNaturalTyping(bool on);
  void FormKeyDown(const QKeyEvent& event);
  void FormKeyUp(const QKeyEvent& event);
  void FormResize();

  void SetRunningTitle();
  void SetPausedTitle();
  void SetPauseImage(int imageIndex);
  void PresentScreen();  // paint the picture now

  void LabelFPSClick();
  void LabelFreqClick();
  void LabelGamesClick();
  void ComboBoxGamesChange(int index);
  void ComboBoxGamesCloseUp();
  void ShowGamesText(const std::string& name1251);
  void FillGamesMenu();  // File / Games: the games list's entries

  int ClientWidth() const;
  int ClientHeight() const;

  // ---- View: graphic mode ticks, fullscreen, integer scaling, turbo
  QMenu* MenuView = nullptr;
  QAction* MenuFullscreen = nullptr;
  QAction* MenuIntegerScaling = nullptr;
  QAction* MenuKeepAspect = nullptr;
  QAction* MenuStretch = nullptr;
  QAction* MenuTurbo = nullptr;
  QAction* MenuNaturalTyping = nullptr;
  QAction* MenuGraphicModes[7] = {};
  PictureScaling Scaling = PictureScaling::Integer;
  QAction* MenuCrtLook = nullptr;
  bool CrtLook = false;  // scanlines and a soft phosphor glow over the picture
  void SetCrtLook(bool on);
  bool TurboHeld = false;       // the turbo key is down
  bool TurboToggled = false;    // the menu's switch
  int TurboFrameRate = 0;       // frames a second while in turbo, for the title

  void BuildViewMenu();
  void UpdateGraphicModeTicks();
  bool IsFullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void SetScaling(PictureScaling scaling);
  void SetIntegerScaling(bool on) { SetScaling(on ? PictureScaling::Integer : PictureScaling::Stretch); }
  void UpdateTurbo();  // Turbo from the held key and the switch
  void TurboTimerTick();
  // The area the picture may fill, and the rectangle it is painted into.
  QRect PictureArea() const;
  QRect PictureTarget() const;
  // The window's own keys (fullscreen, turbo held); true when the key served the window.
  bool ViewKey(const QKeyEvent& event, bool pressed);
  // A short note over the picture's lower edge, gone after a few seconds.
  void ShowNote(const QString& text);
  QString NoteText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildToolBar();
  void BuildMenu();
  void SetFieldEditing(QSpinBox* field, TClickLabel* label, TClickLabel* star, bool editing);
  void EndFpsEditing();
  void EndFreqEditing();
  int MenuBarHeight() const;
  int currentPauseImage_ = 7;
  bool fullscreen_ = false;
  QRect windowedGeometry_;
  bool menuBarWasVisible_ = true;
  QElapsedTimer turboClock_;
  QLabel* note_ = nullptr;
  QTimer noteTimer_;
  uint64_t turboFramesCounted_ = 0;
};

extern TMainFormEmu* MainFormEmu;
// The screen's free room for the window (the screen's available geometry);
// tests stand in a smaller screen.
extern QRect (*AvailableScreenArea)(const QWidget* window);
extern bool PrevPaused;
extern bool PauseBlink;
extern bool FormClosed;

// `letGoOfKeys` false: a command's short pause, after which the machine runs on
// with the keys typed before it still on their way and the held ones held.
void setpause_(bool value, bool letGoOfKeys = true);
void Restorepause_();
void NotPause();
void PauseCommand();

// The pause bracket of every command that touches the machine: it leaves the
// machine paused or running as it found it, also when the command fails.
// `letGoOfKeys` as setpause_ takes it.
template <class F>
void InPauseBracket(F&& f, bool letGoOfKeys = true) {
  setpause_(true, letGoOfKeys);
  try {
    f();
  } catch (...) {
    Restorepause_();
    throw;
  }
  Restorepause_();
}

// The same for a command that only writes the machine out (a snapshot, a
// slot): the keys typed before it still reach the machine, once and in order.
template <class F>
void InSavingPause(F&& f) {
  InPauseBracket(std::forward<F>(f), false);
}

// Every message of the window to the user goes through ShowUserMessage: a
// message box with the icon of its kind, after which the window goes on. Tests
// (and a host's message handler) replace the presenter to see the messages.
extern void (*MessagePresenter)(const QString& text, MessageKind kind);
void ShowUserMessage(const QString& text, MessageKind kind);
void ShowErrorReport(const QString& text);  // the general error report
void ShowInformation(const QString& text);  // a notice (About, "Written: ...")
void ShowMessage1251(const std::string& text1251, MessageKind kind);

template <class F>
void WithErrorReport(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowErrorReport(QString::fromLocal8Bit(e.what()));
  }
}
