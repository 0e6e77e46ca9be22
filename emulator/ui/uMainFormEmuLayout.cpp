// The window's controls: the client area that shows the picture, the toolbar
// and the menu.
#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QSpinBox>
#include <QToolBar>

#include "texts/uTextCatalogue.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "files/uLog.h"
#include "uAsmCommands.h"
#include "uCp1251.h"
#include "uBreakpointsView.h"
#include "uDebugCommands.h"
#include "uTraceViews.h"
#include "uSourceView.h"
#include "uFileCommands.h"
#include "uGamesList.h"
#include "uMainFormEmu.h"
#include "uMainFormEmuCdecl.h"
#include "uSoundMenu.h"
#include "uTapeCommands.h"
#include "uToolWindows.h"
#include "uPlayerFiles.h"
#include "uPlayerSettings.h"
#include "uSaveSlots.h"
#include "uStatusLine.h"
#include "uTexts.h"
#include "uToolIcons.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"

namespace {
// A spin edit that takes at most maxLength typed characters; a value the
// program puts in is shown whole.
class TLimitedSpinEdit : public QSpinBox {
 public:
  // The limit counts characters, apart from the range of values set on the field.
  TLimitedSpinEdit(int maxLength, QWidget* parent) : QSpinBox(parent), maxLength_(maxLength) {}

 protected:
  QValidator::State validate(QString& input, int& pos) const override {
    // Invalid makes the spin box refuse the keystroke: with a limit of 3, a fourth digit after
    // "999" never appears. Shorter texts still go through the base class's range check.
    if (input.size() > maxLength_) return QValidator::Invalid;
    return QSpinBox::validate(input, pos);
  }

 private:
  int maxLength_;
};

// Alt is a key of the computer: tapping it must not hand the keyboard to the
// menu bar. The menus stay reachable with the mouse and the paused shortcuts.
class TNoAltMenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Only this hint is answered here; all others go to the style underneath, so the menu bar
    // looks as before.
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};
}  // namespace

TClientArea::TClientArea(TMainFormEmu* form) : QWidget(form), form_(form) {
  // The picture must be able to hold the focus, as event() passes keys to the machine only while
  // it does.
  setFocusPolicy(Qt::StrongFocus);
  // Fills what paintEvent leaves untouched, which is the whole area while there is no picture to
  // draw.
  setAutoFillBackground(true);
}

void TClientArea::paintEvent(QPaintEvent*) {
  const QRect area = form_->PictureArea();
  const QRect target = form_->PictureTarget();
  if (target.isEmpty() || form_->ScreenImage.isNull()) return;
  QPainter painter(this);
  if (target != area) painter.fillRect(area, Qt::black);  // kept square: black around
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, form_->ScreenImage);
  if (form_->CrtLook) PaintCrtLook(painter, target);
}

// A cathode-ray tube's look: a soft glow of the phosphor (the picture again,
// smoothed and added faintly), and dark gaps between the emulated lines. Drawn
// only when the picture is painted, which an unchanged picture never is, so the
// idle window costs nothing more.
void TClientArea::PaintCrtLook(QPainter& painter, const QRect& target) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setCompositionMode(QPainter::CompositionMode_Plus);
  painter.setOpacity(0.22);
  const int spread = std::max(1, target.height() / 256);
  painter.drawImage(target.adjusted(-spread, -spread, spread, spread), form_->ScreenImage);
  painter.restore();
  const int rowHeight = target.height() / 256;
  if (rowHeight < 2) return;  // no room between the lines
  if (scanlines_.size() != target.size()) {
    scanlines_ = QPixmap(target.size());
    scanlines_.fill(Qt::transparent);
    QPainter lines(&scanlines_);
    const int gap = std::max(1, rowHeight / 3);
    for (int row = 0; row < 256; ++row)
      lines.fillRect(0, row * rowHeight + rowHeight - gap, target.width(), gap, QColor(0, 0, 0, 110));
  }
  painter.drawPixmap(target.topLeft(), scanlines_);
}

void TClientArea::resizeEvent(QResizeEvent*) { form_->FormResize(); }

bool TClientArea::event(QEvent* event) {
  // Every key belongs to the emulated keyboard, Tab included; but a key that a
  // toolbar field with the focus left unused comes up here and stops.
  const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  // The toolbar is a child of this widget, so keys its fields ignore climb up to here. Accepting
  // them ends the climb, and the machine does not receive keys typed into a field.
  if (isKey && QApplication::focusWidget() != this) {
    event->accept();
    return true;
  }
  // Keys are caught here and not in keyPressEvent, because QWidget::event would first use Tab and
  // Backtab to move the focus.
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

// Any mouse button counts as a click, at the press and not at the release.
void TClickLabel::mousePressEvent(QMouseEvent*) { emit clicked(); }

void TGamesComboBox::hidePopup() {
  // The base class closes the list first, so receivers of the signal find it already hidden. The
  // signal comes with or without a choice.
  QComboBox::hidePopup();
  emit closedUp();
}

void TMainFormEmu::BuildToolBar() {
  ToolBar = new QToolBar(Client);
  ToolBar->setMovable(false);
  ToolBar->setFocusPolicy(Qt::NoFocus);
  ToolBar->setIconSize(QSize(16, 16));
  // Compact, as the window's small dialog font is, so that the whole toolbar
  // fits the window of the default 512x512 mode.
  QFont small = ToolBar->font();
  small.setPointSize(8);
  ToolBar->setFont(small);
  ToolBar->setContentsMargins(0, 0, 0, 0);
  auto fieldWidth = [](QWidget* w, const char* sample) {
    w->setFixedWidth(w->fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + 8);
  };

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
  ToolButtonFullResetCPU = button(16, TMainFormEmu::tr("Full Reset CPU"), mFullResetCPU);
  ToolButtonQuickResetCPU = button(17, TMainFormEmu::tr("Quick Reset CPU"), mQuickResetCPU);
  ToolButtonPause = button(7, "Pause", mPause);
  ToolBar->addSeparator();  // ToolButton5
  // The games list next: at the default width the frame fields are the ones
  // past the window's edge, not the list.
  ComboBoxGames = new TGamesComboBox(ToolBar);
  ComboBoxGames->setMaxVisibleItems(30);
  {
    // The whole of its longest text and the arrow: the text must not be cut.
    const QFontMetrics metrics = ComboBoxGames->fontMetrics();
    const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(Texts::PlayChoose)),
                              metrics.horizontalAdvance(QString::fromStdString(Text(TextId::ChooseGame))));
    ComboBoxGames->setFixedWidth(text + 40);
  }
  ComboBoxGames->setFocusPolicy(Qt::NoFocus);
  ComboBoxGames->setPlaceholderText(QString::fromStdString(Text(TextId::ChooseGame)));
  ComboBoxGames->setCurrentIndex(-1);
  ToolBar->addWidget(ComboBoxGames);
  LabelGames = label("*", 15);
  LabelGames->setToolTip(TMainFormEmu::tr("Click to open the games list (also File / Games)"));
  ToolBar->addWidget(LabelGames);
  ToolBar->addSeparator();

  LabelFPS = label(" FPS:", 10);
  ToolBar->addWidget(LabelFPS);
  SpinEditFPS = new TLimitedSpinEdit(3, ToolBar);
  SpinEditFPS->setRange(1, 999);
  SpinEditFPS->setValue(50);
  SpinEditFPS->setEnabled(false);
  SpinEditFPS->setButtonSymbols(QAbstractSpinBox::NoButtons);
  fieldWidth(SpinEditFPS, "999");
  ToolBar->addWidget(SpinEditFPS);
  Label2FPS = label("*", 15);
  ToolBar->addWidget(Label2FPS);
  ToolBar->addSeparator();  // ToolButtonNUL10

  LabelFreq = label(" Freq/fps=", 10);
  ToolBar->addWidget(LabelFreq);
  SpinEditFreq = new TLimitedSpinEdit(9, ToolBar);
  SpinEditFreq->setRange(0, 2147483647);
  SpinEditFreq->setValue(68500);
  SpinEditFreq->setEnabled(false);
  SpinEditFreq->setButtonSymbols(QAbstractSpinBox::NoButtons);
  fieldWidth(SpinEditFreq, "999999999");
  ToolBar->addWidget(SpinEditFreq);
  Label2FREQ = label("*", 15);
  ToolBar->addWidget(Label2FREQ);
  ToolBar->addSeparator();  // ToolButton2

  ToolExit = button(6, "Exit", mExit);
  // What each control does, for a player who does not know the original.
  ToolButtonOpen->setToolTip(TMainFormEmu::tr("Open a tape image, memory dump or snapshot"));
  ToolButtonFullResetCPU->setToolTip(TMainFormEmu::tr("Full reset (the machine before it is kept in OnReset.VokLVE)"));
  ToolButtonQuickResetCPU->setToolTip(TMainFormEmu::tr("Reset and start BASIC"));
  ToolButtonPause->setToolTip(TMainFormEmu::tr("Pause and resume (Pause or Delete)"));
  ToolExit->setToolTip(TMainFormEmu::tr("Close the emulator (the machine is kept for the next start)"));
  for (TClickLabel* l : {LabelFPS, Label2FPS}) l->setToolTip(TMainFormEmu::tr("Click to change the frames a second"));
  for (TClickLabel* l : {LabelFreq, Label2FREQ}) l->setToolTip(TMainFormEmu::tr("Click to change the processor cycles a frame"));

  connect(LabelFPS, &TClickLabel::clicked, this,
          [this] { WithErrorReport([this] { LabelFPSClick(); }); });
  connect(Label2FPS, &TClickLabel::clicked, this,
          [this] { WithErrorReport([this] { LabelFPSClick(); }); });
  connect(LabelFreq, &TClickLabel::clicked, this,
          [this] { WithErrorReport([this] { LabelFreqClick(); }); });
  connect(Label2FREQ, &TClickLabel::clicked, this,
          [this] { WithErrorReport([this] { LabelFreqClick(); }); });
  connect(LabelGames, &TClickLabel::clicked, this,
          [this] { WithErrorReport([this] { LabelGamesClick(); }); });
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
  auto* noAlt = new TNoAltMenuStyle;
  noAlt->setParent(bar);
  bar->setStyle(noAlt);
  auto entry = [this](QMenu* menu, const QString& text, auto command) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [command] { command(); });
    addAction(action);  // shortcuts work while the menu is hidden, too
    return action;
  };

  // A player's menus first, with the names a player reads; the debugger's
  // commands have a menu of their own.
  MenuFile = bar->addMenu(tr("File"));
  MenuOpen = entry(MenuFile, tr("Open\u2026"), mOpen);
  MenuOpen->setIcon(ToolIcon(4));
  MenuReOpen = entry(MenuFile, tr("Open the last file again"), mReOpen);
  MenuReOpen->setEnabled(false);
  MenuRecentFiles = MenuFile->addMenu(tr("Recent files"));
  connect(MenuRecentFiles, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(MenuRecentFiles); });
  MenuGames = MenuFile->addMenu(tr("Games"));
  connect(MenuGames, &QMenu::aboutToShow, this, [this] { FillGamesMenu(); });
  MenuFile->addSeparator();
  MenuQuickSave = entry(MenuFile, tr("Quick save"), mQuickSave);
  MenuQuickOpen = entry(MenuFile, tr("Quick load"), mQuickOpen);
  MenuSave = entry(MenuFile, tr("Save snapshot as\u2026"), mSave);
  BuildSlotMenus(this, MenuFile);
  MenuFile->addSeparator();
  MenuSaveScreenshot = entry(MenuFile, tr("Save screenshot\u2026"), [] { WithErrorReport(SaveScreenshotCommand); });
  QMenu* saveTo = MenuFile->addMenu(tr("Save in the original emulator's files"));
  connect(saveTo->addAction("ver1.VokLVE"), &QAction::triggered, this,
          [] { WithErrorReport(SaveToVer1Command); });
  for (int variant = 1; variant <= 4; ++variant) {
    connect(saveTo->addAction(QString("%1.Sav").arg(variant)), &QAction::triggered, this,
            [variant] { WithErrorReport([variant] { SaveToSavCommand(variant); }); });
  }
  MenuFile->addSeparator();
  MenuExit = entry(MenuFile, tr("Exit"), mExit);
  MenuExit->setIcon(ToolIcon(6));

  MenuMachine = bar->addMenu(tr("Machine"));
  MenuPause = entry(MenuMachine, tr("Pause"), mPause);
  MenuPause->setIcon(ToolIcon(7));
  MenuQuickResetCPU = entry(MenuMachine, tr("Reset to BASIC"), mQuickResetCPU);
  MenuQuickResetCPU->setIcon(ToolIcon(17));
  MenuFullResetCPU = entry(MenuMachine, tr("Full reset (the machine kept in OnReset.VokLVE)"), mFullResetCPU);
  MenuFullResetCPU->setIcon(ToolIcon(16));
  MenuRewind = entry(MenuMachine, tr("Rewind (Backspace while paused)"), [] {
    if (!Paused) PauseCommand();
    RewindStepInWindow();
  });
  MenuMachine->addSeparator();
  // The tape's corner of the menu bar first, then the clock's beside it (each
  // wraps the corner before it); the Machine menu keeps its place in the bar.
  BuildTapeMenu(this);
  BuildSoundMenu(this, MenuMachine);
  MenuMachine->addSeparator();
  MenuPaste2 = entry(MenuMachine, tr("Type the clipboard's text"), mPasteFromClipboard2);
  MenuPaste1 = entry(MenuMachine, tr("Type the clipboard's text, paced by time"), mPasteFromClipboard1);
  MenuIntrBLBS = MenuMachine->addAction(tr("BLOAD and BSAVE use the BloadBsave folder"));
  MenuIntrBLBS->setCheckable(true);
  connect(MenuIntrBLBS, &QAction::triggered, this, [this] {
    IntrBLBSEnabled = IntrBLBSEnabled ? 0 : 1;
    MenuIntrBLBS->setChecked(IntrBLBSEnabled != 0);
  });
  QMenu* drawing = MenuMachine->addMenu(tr("Frame clock"));
  MenuTimer = drawing->addAction(tr("The window's timer"));
  MenuTimer->setCheckable(true);
  MenuTimer->setChecked(true);
  MenuRDTSC = drawing->addAction(tr("The processor's time-stamp counter"));
  MenuRDTSC->setCheckable(true);
  connect(MenuTimer, &QAction::triggered, this, [this] {
    ScreenDrawing = 1;
    MenuTimer->setChecked(WindowSettings.AppliedScreenDrawing == 1);
  });
  connect(MenuRDTSC, &QAction::triggered, this, [this] {
    ScreenDrawing = 2;
    MenuRDTSC->setChecked(WindowSettings.AppliedScreenDrawing == 2);
  });

  // View comes here (BuildViewMenu, before Tools): fullscreen, the picture's
  // scaling, turbo and the graphic modes.
  MenuTools = bar->addMenu(tr("Tools"));
  MenuSettings = entry(MenuTools, tr("Settings\u2026"), [] {
    if (MainFormEmu) WithErrorReport([] { ShowSettingsDialog(MainFormEmu); });
  });
  MenuKeyMapping = entry(MenuTools, tr("Key mapping\u2026"), [] {
    if (MainFormEmu) WithErrorReport([] { ShowKeyMapping(MainFormEmu); });
  });
  MenuTools->addSeparator();
  MenuAssembleAndRun =
      entry(MenuTools, tr("Assemble and run\u2026"), [] { WithErrorReport(AssembleAndRunCommand); });
  MenuRebuildAndRun = entry(MenuTools, tr("Rebuild and run"), [] { WithErrorReport(RebuildAndRunCommand); });
  MenuRebuildAndRun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  MenuAsmRunResets = entry(MenuTools, tr("Assemble and run resets the machine"),
                           [this] { AsmRunResetsMachine = MenuAsmRunResets->isChecked(); });
  MenuAsmRunResets->setCheckable(true);
  MenuAsmRunResets->setChecked(AsmRunResetsMachine);
  MenuRebuildOnChange = entry(MenuTools, tr("Rebuild and run when the source is saved"),
                              [this] { SetRebuildOnChange(MenuRebuildOnChange->isChecked()); });
  MenuRebuildOnChange->setCheckable(true);
  MenuLog = MenuTools->addAction(tr("Keep what BASIC prints (Log/TTY.log)"));
  MenuLog->setCheckable(true);
  MenuLog->setChecked(true);  // until the first settings pass shows the real state
  connect(MenuLog, &QAction::triggered, this, [] { mLog(TtyLogEnabled ? 0 : 1); });

  MenuDebug = bar->addMenu(tr("Debug"));
  MenuAssembler = entry(MenuDebug, tr("Disassembly"), mAssembler);
  MenuRegistersAndFlags = entry(MenuDebug, tr("Registers and flags"), mRegistersAndFlags);
  MenuMemory = entry(MenuDebug, tr("Memory"), mMemory);
  MenuBreakpoints = entry(MenuDebug, tr("Breakpoints"), [] { WithErrorReport(ToggleBreakpointsView); });
  MenuStack = entry(MenuDebug, tr("Stack"), [] { WithErrorReport(ToggleStackView); });
  MenuTrace = entry(MenuDebug, tr("Trace"), [] { WithErrorReport(ToggleTraceView); });
  MenuSource = entry(MenuDebug, tr("Source"), [] { WithErrorReport(ToggleSourceView); });
  MenuLoadLabels = entry(MenuDebug, tr("Load labels\u2026"), [] { WithErrorReport(LoadLabelsCommand); });
  // F7 and F8 are keys of the paused machine (the running one gives every key
  // to the emulated keyboard): the text only names them.
  MenuDebug->addSeparator();
  MenuStep = entry(MenuDebug, tr("Step\tF7"), [] { WithErrorReport(DebugStep); });
  MenuStepOver = entry(MenuDebug, tr("Step over\tF8"), [] { WithErrorReport(DebugStepOver); });
  MenuStepOut = entry(MenuDebug, tr("Step out\tShift+F8"), [] { WithErrorReport(DebugStepOut); });
  MenuStepLine = entry(MenuDebug, tr("Step source line\tCtrl+F7"), [] { WithErrorReport([] { DebugLineStep(false); }); });
  MenuStepOverLine =
      entry(MenuDebug, tr("Step over source line\tCtrl+F8"), [] { WithErrorReport([] { DebugLineStep(true); }); });
  MenuRunToCursor = entry(MenuDebug, tr("Run to cursor\tF4"), [] { WithErrorReport(DebugRunToCursor); });
  MenuContinue = entry(MenuDebug, tr("Continue\tF5"), [] { WithErrorReport(DebugContinue); });
  connect(MenuDebug, &QMenu::aboutToShow, this, [] { UpdateDebugMenu(); });
  MenuDebug->addSeparator();
  MenuGenerateToKOS = entry(MenuDebug, tr("Export for KolibriOS\u2026"), mGenerateToKOS);

  BuildStatusLine(this);
  MenuHelp = bar->addMenu(tr("Help"));
  MenuKeyboardHelp = entry(MenuHelp, tr("Keyboard"), [] {
    if (MainFormEmu) ShowKeyboardHelp(MainFormEmu);
  });
  MenuAbout = MenuHelp->addAction(tr("About vokemu"));
  connect(MenuAbout, &QAction::triggered, this, [] { mAbout(); });

  MenuGraphicModesMenu = new QMenu(tr("Graphic mode"), this);
  static const struct {
    uint16_t w, h;
  } Modes[] = {{256, 256},  {512, 512},  {768, 512},  {768, 768},
               {1024, 512}, {1024, 768}, {1024, 1024}};
  int modeIndex = 0;
  for (const auto& m : Modes) {
    QAction* a = MenuGraphicModesMenu->addAction(QString("%1x%2").arg(m.w).arg(m.h));
    a->setCheckable(true);  // the mode in force is ticked (UpdateGraphicModeTicks)
    MenuGraphicModes[modeIndex++] = a;
    const uint16_t w = m.w, h = m.h;
    connect(a, &QAction::triggered, this, [this, w, h] {
      SetPictureMode(w, h);
      UpdateGraphicModeTicks();
    });
  }
  BuildViewMenu();
}

void TMainFormEmu::FillGamesMenu() {
  MenuGames->clear();
  if (GameCount == 0) {
    MenuGames->addAction(ComboBoxGames->toolTip())->setEnabled(false);
    return;
  }
  for (int i = 0; i < GameCount; ++i) {
    QAction* a = MenuGames->addAction(ComboBoxGames->itemText(i));
    connect(a, &QAction::triggered, this, [this, i] { WithErrorReport([this, i] { ComboBoxGamesChange(i); }); });
  }
}
