/*
 * Shows the machine's memory as a scrolling hexadecimal table and, in edit mode, writes typed
 * bytes back to it. A timer reads the bytes of the rows on screen straight from MainMemory and
 * hands their text to the model, which signals the table only for cells that changed. Rows off
 * screen keep their last text, or none at all until the table first asks for them. The form
 * registers itself in a global pointer and two hooks, through which the stored mode and frame rate
 * start, stop and pace the timer. Grid coordinates count from 1 and model indexes from 0, so most
 * calls between them shift by one.
 */
#include "uMemoryView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uMemoryDump.h"
#include "uCp1251.h"
#include "uDebugFonts.h"
#include "uMainFormEmu.h"
#include "uDebugCommands.h"
#include "uToolWindows.h"
#include "uVirtualKeys.h"

TMemoryViewForm* MemoryViewForm = nullptr;

namespace {
constexpr int ModelRows = DumpRows - 1;
constexpr int ModelColumns = DumpColumns - 1;

// Grid row r starts at address (r - 1) * 16, so row 3 covers 0x20 to 0x2F. The characters column
// is decoded from code page 1251, the other cells are plain Latin-1.
QString GridText(int gridRow, int gridColumn) {
  if (gridColumn == DumpCharsColumn) {
    return FromCp1251(DumpCharsText(static_cast<uint16_t>((gridRow - 1) * 16)));
  }
  return QString::fromLatin1(DumpCellText(gridRow, gridColumn));
}
}  // namespace

// ---------------------------------------------------------------- model

TMemoryDumpModel::TMemoryDumpModel(QObject* parent)
    : QAbstractTableModel(parent), shown_(static_cast<size_t>(ModelRows) * ModelColumns) {}

int TMemoryDumpModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ModelRows;
}

int TMemoryDumpModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ModelColumns;
}

// Cells lie row after row in one flat vector, so grid row 2, column 1 is element ModelColumns.
// Nothing checks the range: both coordinates must start at 1. It is const over a mutable vector
// because data() has to fill cells while only reading.
QString& TMemoryDumpModel::Shown(int gridRow, int gridColumn) const {
  return shown_[static_cast<size_t>(gridRow - 1) * ModelColumns + (gridColumn - 1)];
}

QString TMemoryDumpModel::Cell(int gridRow, int gridColumn) const {
  QString& text = Shown(gridRow, gridColumn);
  // Null, not empty, marks a cell that was never produced; an empty text that is not null counts
  // as shown.
  if (text.isNull()) text = GridText(gridRow, gridColumn);  // scrolled into view
  return text;
}

bool TMemoryDumpModel::SetCell(int gridRow, int gridColumn, const QString& text) {
  QString& shown = Shown(gridRow, gridColumn);
  // Qt compares a null string equal to an empty one, so the null test comes first: the first text
  // given to a cell is stored and signalled whatever it is.
  if (!shown.isNull() && shown == text) return false;
  shown = text;
  const QModelIndex i = index(gridRow - 1, gridColumn - 1);
  emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

QVariant TMemoryDumpModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Only the sixteen byte columns map to an address: model row 2, column 3 is 2 * 16 + 3 = 35. The
  // characters column after them is never coloured.
  if (role == Qt::ForegroundRole && index.column() < 16) {
    const int address = index.row() * 16 + index.column();
    if (edited_[static_cast<size_t>(address)]) return QColor(Qt::red);
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return Cell(index.row() + 1, index.column() + 1);
}

QVariant TMemoryDumpModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return QString::fromLatin1(DumpHeaderText(section + 1));
  return QString::fromLatin1(DumpAddressText(section + 1));
}

Qt::ItemFlags TMemoryDumpModel::flags(const QModelIndex& index) const {
  // Every cell opens an editor, even with the edit mode off; setData decides what becomes of the
  // text.
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// What is typed stays in the cell until the next refresh puts the byte back;
// it never reaches memory.
bool TMemoryDumpModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  if (EditMode && index.column() < 16) {
    const QString typed = value.toString().trimmed();
    bool ok = false;
    const uint byte = typed.toUInt(&ok, 16);
    // "7" and "7F" pass; "1G" fails the conversion and "07F" is too long, and both drop through to
    // the plain text case below.
    if (ok && !typed.isEmpty() && typed.size() <= 2 && byte <= 0xFF) {
      const int address = index.row() * 16 + index.column();
      MainMemory[address] = static_cast<uint8_t>(byte);
      edited_[static_cast<size_t>(address)] = true;
      SetCell(index.row() + 1, index.column() + 1, QString::fromLatin1(DumpByteText(static_cast<uint8_t>(byte))));
      // SetCell announces only the text, and nothing at all when the same value is typed again, so
      // the red colour needs its own signal.
      emit dataChanged(index, index, {Qt::ForegroundRole});
      return true;
    }
  }
  // Reached with the edit mode off, from the characters column, or with text that is no valid
  // byte: only the cell's text changes.
  SetCell(index.row() + 1, index.column() + 1, value.toString());
  return true;
}

void TMemoryDumpModel::SetEditMode(bool on) {
  EditMode = on;
  if (!on) {
    // Only the marks are dropped; the bytes written stay in memory. The signal covers the whole
    // table because marked cells may be anywhere.
    std::fill(edited_.begin(), edited_.end(), false);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
  }
}

// ---------------------------------------------------------------- form

TMemoryViewForm::TMemoryViewForm() {
  // Must be set before SetMemoryView is called below, since ApplyMemoryViewMode does nothing
  // without a form.
  MemoryViewForm = this;
  setWindowTitle(TMainFormEmu::tr("Memory"));
  setWindowFlag(Qt::Window, true);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setFont(DebugFont(false));
  resize(512, 256);

  auto* panel = new QFrame(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(0, 0, 0, 0);

  Model = new TMemoryDumpModel(this);
  StringGrid1 = new QTableView(panel);
  StringGrid1->setModel(Model);
  StringGrid1->setShowGrid(false);
  StringGrid1->setWordWrap(false);
  StringGrid1->setTextElideMode(Qt::ElideNone);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  QHeaderView* top = StringGrid1->horizontalHeader();
  QHeaderView* left = StringGrid1->verticalHeader();
  for (QHeaderView* h : {top, left}) {
    // Lets the fixed widths set below go under the minimum the style would otherwise impose.
    h->setMinimumSectionSize(1);
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
  }
  left->setDefaultSectionSize(20);
  top->setFixedHeight(20);
  const QFont font = DebugFont(false);
  left->setFixedWidth(FittedWidth(40, font, QStringLiteral("DDDD:")));
  left->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  top->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The fixed cells are painted white.
  StringGrid1->setStyleSheet(
      "QHeaderView::section { background-color: white; border: none; padding-left: 2px; }"
      "QTableCornerButton::section { background-color: white; border: none; }");
  inner->addWidget(StringGrid1);
  StringGrid1->installEventFilter(this);

  auto* goTo = new QAction(this);
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  goTo->setShortcutContext(Qt::WindowShortcut);
  connect(goTo, &QAction::triggered, this, [this] { GoToAddressCommand(); });
  // A shortcut works only while its action belongs to a widget, so the action is added to the form
  // as well as to the context menu.
  addAction(goTo);
  goTo->setText(TMainFormEmu::tr("Go to address..."));
  ActionEditMode = new QAction(TMainFormEmu::tr("Edit memory"), this);
  ActionEditMode->setCheckable(true);
  ActionEditMode->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  ActionEditMode->setShortcutContext(Qt::WindowShortcut);
  connect(ActionEditMode, &QAction::toggled, this, [this](bool on) {
    Model->SetEditMode(on);
    setWindowTitle(on ? TMainFormEmu::tr("Memory (editing)") : TMainFormEmu::tr("Memory"));
  });
  addAction(ActionEditMode);
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the position arrives in viewport coordinates, so the viewport does the
  // mapping; mapping from the table itself would be off by the headers.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this, goTo](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(ActionEditMode);
    menu.addAction(goTo);
    menu.exec(StringGrid1->viewport()->mapToGlobal(at));
  });

  TimerMemoryView.setTimerType(Qt::PreciseTimer);
  TimerMemoryView.setInterval(20);
  connect(&TimerMemoryView, &QTimer::timeout, this,
          [this] { WithErrorReport([this] { RefreshMemoryView(); }); });

  // The hooks and the model have to be in place first: with the mode at 1 this call shows the
  // window and refreshes it at once.
  ToolWindowHooks.ApplyMemoryView = ApplyMemoryViewMode;
  ToolWindowHooks.ApplyMemoryViewFps = ApplyMemoryViewInterval;
  SetMemoryView(MemoryViewMode);
  const int byteWidth = FittedWidth(20, font, QStringLiteral("DD"));
  for (int c = 1; c <= 16; ++c) StringGrid1->setColumnWidth(c - 1, byteWidth);
  const int charsWidth = FittedWidth(120, font, QStringLiteral("0123456789ABCDEF"));
  StringGrid1->setColumnWidth(DumpCharsColumn - 1, charsWidth);
  // The width at which no column needs horizontal scrolling: address header, sixteen bytes,
  // characters, scroll bar and four spare pixels. The window is only ever widened to it.
  const int needed = left->width() + 16 * byteWidth + charsWidth +
                     StringGrid1->verticalScrollBar()->sizeHint().width() + 4;
  if (needed > width()) resize(needed, height());
}

TMemoryViewForm::~TMemoryViewForm() {
  // If a later form has taken over the global pointer, the hooks serve that one and are left
  // alone.
  if (MemoryViewForm != this) return;
  MemoryViewForm = nullptr;
  ToolWindowHooks.ApplyMemoryView = nullptr;
  ToolWindowHooks.ApplyMemoryViewFps = nullptr;
}

int TMemoryViewForm::TopRow() const {
  // rowAt gives -1 when no row lies there, which counts as the first row. The result is a grid
  // row: model row 2 at the top returns 3.
  const int row = StringGrid1->rowAt(0);
  return (row < 0 ? 0 : row) + 1;
}

// A row cut by the bottom edge counts too: it shows, so it is kept up to date.
int TMemoryViewForm::VisibleRows() const {
  int bottom = StringGrid1->rowAt(StringGrid1->viewport()->height() - 1);
  // The viewport reaches past the last row, so the last model row is taken. With model rows 4 to
  // 13 showing, the result is 13 + 1 - 4 = 10.
  if (bottom < 0) bottom = DumpRows - 2;
  const int rows = bottom + 1 - (TopRow() - 1);
  return rows > 0 ? rows : 1;
}

void TMemoryViewForm::RefreshMemoryView() {
  const int top = TopRow();
  int address = (top - 1) * 16;
  // Keeps the loop inside memory. With top row 3 and 10 rows visible it runs from address 32 up
  // to, not including, 192.
  const int end = std::min(address + VisibleRows() * 16, MainMemorySize);
  int column = 1;
  int row = top;
  std::string chars;
  for (; address < end; ++address) {
    const uint8_t value = MainMemory[address];
    Model->SetCell(row, column, QString::fromLatin1(DumpByteText(value)));
    chars += DumpChar(value);
    // The characters can be set only once all sixteen bytes of the row are gathered; the start
    // address is a multiple of 16, so column 1 always begins a row.
    if (++column > 16) {
      Model->SetCell(row, DumpCharsColumn, FromCp1251(chars));
      chars.clear();
      column = 1;
      ++row;
    }
  }
}

void TMemoryViewForm::GoToAddress(uint16_t address) {
  // 0x1234 gives model row 0x123 and column 4.
  const QModelIndex index = Model->index(address / 16, address % 16);
  StringGrid1->scrollTo(index, QAbstractItemView::PositionAtTop);
  StringGrid1->setCurrentIndex(index);
  // The rows scrolled into view may hold old text, and the timer may not be due yet.
  RefreshMemoryView();
}

void TMemoryViewForm::GoToAddressCommand() {
  if (const auto address = AskGoToAddress(this)) GoToAddress(*address);
}

// The debugger's keys work here as in every window.
bool TMemoryViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true keeps a key the debugger used from also reaching the table, where a key press
    // can start an edit.
    if (DebugKey(VirtualKeyOf(*key), ShiftStateOf(*key))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Beside the main window the first time it is shown (to its right, else below
// or to its left), inside the screen: never over the main window's menu bar.
void TMemoryViewForm::showEvent(QShowEvent* event) {
  // Later showings keep the place the user gave the window. Without a main window the flag stays
  // clear, so the next showing tries again.
  if (!placed_ && MainFormEmu) {
    placed_ = true;
    const QRect main = MainFormEmu->frameGeometry();
    const QScreen* screen = MainFormEmu->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() * 3);
    const QSize size = frameGeometry().size();
    auto fits = [&](QPoint p) { return area.contains(QRect(p, size)); };
    // QRect::right() is the last column inside, hence the + 1: a main window at x 100, 600 wide,
    // puts this one at 700.
    QPoint at(main.right() + 1, main.top());
    if (!fits(at)) at = QPoint(main.left(), main.bottom() + 1);
    if (!fits(at)) at = QPoint(main.left() - size.width(), main.top());
    if (!fits(at)) {
      // No room beside it: over the picture, below the menu bar.
      const QMenuBar* bar = MainFormEmu->menuBar();
      const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
      at = QPoint(main.right() + 1 - size.width(), barBottom + 1);
    }
    // For a window wider than the screen the upper bound would fall below the lower one, which
    // std::clamp does not allow; std::max then pins it to the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    move(at);
  }
  QWidget::showEvent(event);
}

void TMemoryViewForm::closeEvent(QCloseEvent* event) {
  // Stored directly, since SetMemoryView would lead back here through close(). The form is only
  // hidden, so it can be shown again with its model and position.
  MemoryViewMode = 0;
  hide();
  TimerMemoryView.stop();
  event->accept();
}

void ApplyMemoryViewMode() {
  const uint8_t mode = MemoryViewMode;
  TMemoryViewForm* form = MemoryViewForm;
  if (!form) return;
  if (mode == 0) {
    form->hide();
    form->TimerMemoryView.stop();
    form->close();
  } else if (mode == 1) {
    // Starting a running timer would restart its interval, so it is left running. Modes other than
    // 0 and 1 change nothing.
    if (!form->TimerMemoryView.isActive()) form->TimerMemoryView.start();
    form->setVisible(true);
    form->show();
    form->raise();
    form->RefreshMemoryView();
  }
}

void ApplyMemoryViewInterval() {
  // With no form there is no timer to set. At 50 frames per second the interval is 20 ms, the same
  // as the constructor's.
  if (!MemoryViewForm) return;
  MemoryViewForm->TimerMemoryView.setInterval(TimerMainInterval(FramesPerSecond));
}
