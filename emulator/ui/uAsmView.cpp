/*
 * Shows the machine's memory as a table of 8080 instructions, from which the user sets
 * breakpoints, runs to a row or moves the program counter. The rows are global (AsmListingRows,
 * AsmListingCount): AssFromTo refills them between the model's BeginReload and EndReload, and the
 * model turns a cell into text, font and colour when the table asks for it. Breakpoints and RgPC
 * are read at that moment too, so a changed mark needs just RefreshRows, while changed memory
 * needs a new listing through N1Click or Relist. The window enters itself in AsmViewForm and
 * ToolWindowHooks, and its visibility follows AsmViewMode.
 */
#include "uAsmView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugSymbols.h"
#include "uBreakpointsView.h"
#include "uDebugCommands.h"
#include "uDebugFonts.h"
#include "uMainFormEmu.h"
#include "uToolWindows.h"
#include "uVirtualKeys.h"

TAsmViewForm* AsmViewForm = nullptr;

namespace {
constexpr int ColumnWidths[AsmListingColumns] = {60, 60, 60, 100, 20, 20};
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor PcRowColour(255, 255, 150);
const QColor BreakpointRowColour(255, 205, 205);

// Handed to the global AssFromTo as its progress callback: the row count stands in the title while
// the listing is built, and the member AssFromTo puts the title back afterwards.
void ShowProgress(int rowsWritten) {
  if (AsmViewForm) AsmViewForm->setWindowTitle(QString::number(rowsWritten));
}

// RgPC keeps moving while the machine runs, so its row is marked only during a pause.
bool PcMarkShown() { return Paused != 0; }

// The widest text a column can hold in the listing.
QString WidestText(int column) {
  switch (column) {
    case 0: return QStringLiteral("DDDD:");
    case 1: return QStringLiteral("DD DD DD");
    case 2: {
      QString widest;
      int most = 0;
      const QFontMetrics metrics(DebugFont(true));
      // Letters differ in width in a proportional font, so the longest mnemonic need not be the
      // widest. All 256 opcodes are measured, each with DD appended to leave room for two more
      // characters.
      for (int op = 0; op < 256; ++op) {
        const QString text = QString::fromLatin1(AsmMnemonic[op]) + QStringLiteral("DD");
        const int w = metrics.horizontalAdvance(text);
        if (w > most) {
          most = w;
          widest = text;
        }
      }
      return widest;
    }
    case 3: return QStringLiteral("DDDD");
    default: return QStringLiteral("\u25CF");
  }
}
}  // namespace

// ---------------------------------------------------------------- model

int TAsmListingModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : AsmListingCount;
}

int TAsmListingModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : AsmListingColumns;
}

QVariant TAsmListingModel::data(const QModelIndex& index, int role) const {
  // A row past AsmListingCount gives an empty value instead of a read beyond the listing.
  if (!index.isValid() || index.row() >= AsmListingCount) return {};
  const AsmListingRow& row = AsmListingRows[index.row()];
  const int column = index.column();
  // The marks compare with the address a row starts at. A breakpoint at 0101, inside a three-byte
  // instruction listed at 0100, therefore leaves that row unmarked.
  const bool breakpoint = BreakpointAt[row.address] != 0;
  const bool pcRow = PcMarkShown() && row.address == RgPC;
  switch (role) {
    case Qt::DisplayRole:
      if (column == 4) return breakpoint ? QStringLiteral("\u25CF") : QString();
      if (column == 5) return pcRow ? QStringLiteral("\u25C4") : QString();
      return QString::fromLatin1(AsmCellText(row, column));
    case Qt::FontRole:
      return DebugFont(column == 0 || column == 2 || column == 3 || column == 4);
    case Qt::ForegroundRole:
      switch (column) {
        case 0:
        case 1: return Navy;
        case 2: return QColor(Qt::black);
        case 3: return Maroon;
        default: return QColor(Qt::red);
      }
    case Qt::BackgroundRole:
      // The program counter's colour wins where both apply; the breakpoint still shows by its dot
      // in column 4.
      if (pcRow) return PcRowColour;
      if (breakpoint) return BreakpointRowColour;
      return {};
    default:
      return {};
  }
}

void TAsmListingModel::RefreshRows(int first, int last) {
  if (AsmListingCount == 0) return;
  // Clamping lets callers pass a range that runs over the ends: -3 to 5 becomes 0 to 5. The signal
  // makes the view ask data() again, as no cell text is stored.
  first = std::max(first, 0);
  last = std::min(last, AsmListingCount - 1);
  if (first <= last) emit dataChanged(index(first, 0), index(last, AsmListingColumns - 1));
}

// ---------------------------------------------------------------- form

TAsmViewForm::TAsmViewForm() {
  AsmViewForm = this;
  setWindowTitle(TMainFormEmu::tr("Assembler"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setFont(DebugFont(false));
  resize(321, 432);

  N1 = menuBar()->addAction("Reassembling");
  connect(N1, &QAction::triggered, this, [this] { WithErrorReport([this] { N1Click(); }); });
  ActionLoadLabels = menuBar()->addAction(TMainFormEmu::tr("Load labels..."));
  connect(ActionLoadLabels, &QAction::triggered, this, [] { WithErrorReport(LoadLabelsCommand); });

  Model = new TAsmListingModel(this);
  StringGridAss = new QTableView(this);
  StringGridAss->setModel(Model);
  StringGridAss->setShowGrid(false);
  StringGridAss->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridAss->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGridAss->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridAss->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGridAss->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGridAss->setWordWrap(false);
  StringGridAss->setTextElideMode(Qt::ElideNone);
  StringGridAss->horizontalHeader()->hide();
  StringGridAss->verticalHeader()->hide();
  StringGridAss->horizontalHeader()->setMinimumSectionSize(1);
  StringGridAss->horizontalHeader()->setDefaultSectionSize(20);
  // The minimum is lowered first, so that the style's own minimum can't hold the rows above 13
  // pixels.
  StringGridAss->verticalHeader()->setMinimumSectionSize(1);
  StringGridAss->verticalHeader()->setDefaultSectionSize(13);
  StringGridAss->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setCentralWidget(StringGridAss);
  connect(StringGridAss, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Toggling works on the current row, so the row under the double click has to become current
    // first.
    StringGridAss->selectRow(index.row());
    ToggleBreakpointOnSelectedRow();
  });

  // The table has the keyboard focus and would handle keys itself; the filter sees them before it
  // does.
  StringGridAss->installEventFilter(this);
  StringGridAss->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StringGridAss, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowRowMenu(at); });
  // The debugger's info line: stops, cleared breakpoints, refused keys.
  statusBar()->setSizeGripEnabled(false);

  // The hook has to be set before SetAsmView, which applies the mode through it. The table must
  // exist by then as well, since showing the window on a paused machine fills the listing.
  ToolWindowHooks.ApplyAsmView = ApplyAsmViewMode;
  SetAsmView(AsmViewMode);
}

TAsmViewForm::~TAsmViewForm() {
  // Only the form that is registered withdraws the pointer and the hook; if another has taken its
  // place, that one stays registered.
  if (AsmViewForm != this) return;
  AsmViewForm = nullptr;
  ToolWindowHooks.ApplyAsmView = nullptr;
}

void TAsmViewForm::N1Click() {
  AssFromTo(0x0000, 0xFFFF);
  ShowPcRow();
}

// The program counter's row selected and in the middle of the view, also once
// the fresh listing is laid out (a scroll right after a reload can be lost).
void TAsmViewForm::ShowPcRow() {
  GoToAddress(RgPC);
  // The zero timer fires once control is back in the event loop. With this form as its context,
  // the call is dropped if the form is destroyed before then.
  QTimer::singleShot(0, this, [this] { ScrollToPc(); });
}

void TAsmViewForm::Relist() {
  // The address is kept, not the row number: changed memory can decode into instructions of other
  // lengths, which moves the rows, and the model reset drops the table's current index.
  const int selected = SelectedAddress();
  AssFromTo(0x0000, 0xFFFF);
  if (selected >= 0) {
    const int row = AsmRowOfAddress(static_cast<uint16_t>(selected));
    if (row >= 0) StringGridAss->setCurrentIndex(Model->index(row, 0));
  }
}

void TAsmViewForm::ScrollToPc() {
  const int row = AsmRowStartingAt(RgPC);
  if (row < 0) return;
  StringGridAss->scrollTo(Model->index(row, 0), QAbstractItemView::PositionAtCenter);
}

void TAsmViewForm::ShowInfo(const QString& text) { statusBar()->showMessage(text); }

void TAsmViewForm::LabelsChanged() {
  int widest = FittedWidth(ColumnWidths[0], DebugFont(true), WidestText(0));
  const QFontMetrics metrics(DebugFont(true));
  // The operand column starts from its present width, so here it can only grow, while the first
  // column is worked out afresh and can shrink when long labels go. Both stop at 240 pixels: a
  // label 300 pixels wide gets 240.
  int operandWidest = StringGridAss->columnWidth(3);
  for (const DebugSymbol& s : DebugSymbols) {
    const int w = metrics.horizontalAdvance(QString::fromStdString(s.Name) + "::") + 6;
    widest = std::max(widest, w);
    operandWidest = std::max(operandWidest, w);
  }
  StringGridAss->setColumnWidth(0, std::min(widest, 240));
  StringGridAss->setColumnWidth(3, std::min(operandWidest, 240));
  Model->RefreshRows(0, AsmListingCount - 1);
}

void TAsmViewForm::ShowRowMenu(const QPoint& at) {
  const QModelIndex index = StringGridAss->indexAt(at);
  // The menu's actions use the selected address, so a right click selects its row first. A click
  // below the last row leaves the selection as it was.
  if (index.isValid()) StringGridAss->selectRow(index.row());
  QMenu menu(this);
  const bool rowChosen = SelectedAddress() >= 0;
  menu.addAction(TMainFormEmu::tr("Toggle breakpoint\tF2"), this, [this] { ToggleBreakpointOnSelectedRow(); })
      ->setEnabled(rowChosen);
  menu.addAction(TMainFormEmu::tr("Run to here\tF4"), [] { WithErrorReport(DebugRunToCursor); })
      ->setEnabled(rowChosen && Paused);
  menu.addAction(TMainFormEmu::tr("Set PC here"), [this] {
        const int address = SelectedAddress();
        // Checked again although the entry was enabled: the menu runs its own event loop, and the
        // state can change while it is open.
        if (address < 0 || !Paused) return;
        RgPC = static_cast<uint16_t>(address);
        RefreshDebugViews();
      })->setEnabled(rowChosen && Paused);
  menu.addSeparator();
  menu.addAction(TMainFormEmu::tr("Go to address...\tCtrl+G"), this, [this] { GoToAddressCommand(); });
  menu.exec(StringGridAss->viewport()->mapToGlobal(at));
}

void TAsmViewForm::AssFromTo(int first, int last) {
  // All six columns in view, the marks of the last two included.
  int needed = StringGridAss->verticalScrollBar()->sizeHint().width() +
               2 * StringGridAss->frameWidth();
  for (int c = 0; c < AsmListingColumns; ++c) {
    const int w = FittedWidth(ColumnWidths[c], DebugFont(c != 1), WidestText(c));
    needed += w;
    StringGridAss->setColumnWidth(c, w);
  }
  // The window is widened when the columns don't fit, but never narrowed: with 360 pixels needed,
  // a width of 321 becomes 360 and a width of 500 stays.
  if (width() < needed) resize(needed, height());
  // The rows are replaced between these two calls, so that the view drops its old indexes and asks
  // for the row count and cells again.
  Model->BeginReload();
  ::AssFromTo(first, last, ShowProgress, RgPC);
  Model->EndReload();
  setWindowTitle(TMainFormEmu::tr("Assemler"));
}

int TAsmViewForm::SelectedAddress() const {
  // The result is an int so that -1 can mean no row, while 0000 to FFFF all remain valid
  // addresses.
  const QModelIndex current = StringGridAss->currentIndex();
  if (!current.isValid() || current.row() >= AsmListingCount) return -1;
  return AsmListingRows[current.row()].address;
}

void TAsmViewForm::ToggleBreakpointOnSelectedRow() {
  const int address = SelectedAddress();
  if (address < 0) return;
  ToggleBreakpoint(static_cast<uint16_t>(address));
  RefreshBreakpointsView();
  const int row = StringGridAss->currentIndex().row();
  Model->RefreshRows(row, row);
}

void TAsmViewForm::GoToAddress(uint16_t address) {
  const int row = AsmRowOfAddress(address);
  if (row < 0) return;
  const QModelIndex index = Model->index(row, 0);
  StringGridAss->setCurrentIndex(index);
  StringGridAss->selectRow(row);
  StringGridAss->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TAsmViewForm::GoToAddressCommand() {
  if (const auto address = AskGoToAddress(this)) GoToAddress(*address);
}

void TAsmViewForm::RefreshMarks(bool showPcRow) {
  const int top = StringGridAss->rowAt(0);
  if (top < 0) return;
  // rowAt gives -1 below the last row, which happens when the listing ends above the bottom of the
  // view; the last row is taken then. Rows out of sight need no refresh, as they are read when
  // scrolled in.
  int bottom = StringGridAss->rowAt(StringGridAss->viewport()->height() - 1);
  if (bottom < 0) bottom = AsmListingCount - 1;
  Model->RefreshRows(top, bottom);
  if (!showPcRow || !PcMarkShown()) return;
  const int pcRow = AsmRowStartingAt(RgPC);
  // The view scrolls only when the program counter has left the shown rows, so stepping within
  // them keeps the listing still.
  if (pcRow >= 0 && (pcRow < top || pcRow > bottom)) {
    StringGridAss->scrollTo(Model->index(pcRow, 0), QAbstractItemView::PositionAtCenter);
  }
}

// F2 sets or clears the breakpoint of the selected row, Ctrl+G goes to an address.
bool TAsmViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGridAss && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so that a key carrying it still counts as pressed without
    // modifiers.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
      ToggleBreakpointOnSelectedRow();
      return true;
    }
    if (key->key() == Qt::Key_G && mods == Qt::ControlModifier) {
      GoToAddressCommand();
      return true;
    }
    // Other keys are offered to the debugger. Those it takes stop here, the rest go on to the
    // table.
    if (DebugKey(VirtualKeyOf(*key), ShiftStateOf(*key))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TAsmViewForm::showEvent(QShowEvent* event) {
  // At the centre of the main window, the first time it is shown.
  if (!placed_ && MainFormEmu) {
    // Set once, so that a window the user has moved is not centred again when it is reopened.
    placed_ = true;
    const QRect main = MainFormEmu->frameGeometry();
    move(main.center() - QPoint(width() / 2, height() / 2));
  }
  QMainWindow::showEvent(event);
  // Opened on a paused machine: the code where it stands, not an empty list.
  if (Paused && AsmListingCount == 0) {
    AssFromTo(0x0000, 0xFFFF);
    ShowPcRow();
  }
}

void TAsmViewForm::closeEvent(QCloseEvent* event) {
  // Stored directly, so that the mode agrees with a window closed by the user. SetAsmView would
  // lead back to close() through ApplyAsmViewMode.
  AsmViewMode = 0;
  hide();
  event->accept();
}

void ApplyAsmViewMode() {
  // Copied first, because close() leads to closeEvent, which writes AsmViewMode.
  const uint8_t mode = AsmViewMode;
  TAsmViewForm* form = AsmViewForm;
  if (!form) return;
  if (mode == 0) {
    form->hide();
    form->close();
  } else if (mode == 1) {
    form->setVisible(true);
    form->show();
    form->raise();
  }
}
