/*
 * Lists the breakpoints, memory watchpoints and port watchpoints in a window and turns typed text
 * into new ones. The debugger's own lists hold the data; the tables are copies that RefreshList
 * fills again after a change. The commands ask for a line of text, AddFromText and
 * AddWatchFromText parse it and pass it on, and a refusal comes back as an error text to show.
 * Changes to breakpoints also refresh the marks in the assembler view, and RefreshBreakpointsView
 * lets changes made elsewhere reach this window.
 */
#include "uBreakpointsView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "debug/uBreakpoints.h"
#include "debug/uDebugAddress.h"
#include "debug/uWatch.h"
#include "uAsmView.h"
#include "uDebugFonts.h"
#include "uMainFormEmu.h"

TBreakpointsForm* BreakpointsForm = nullptr;

namespace {

QTableWidget* MakeTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // This keeps cell texts from being edited, but a check box still answers to clicks, as it opens
  // no editor.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setFont(DebugFont(false));
  return table;
}

const char* KindText(uint8_t kind) {
  switch (kind) {
    case WatchRead: return "read";
    case WatchWrite: return "write";
    default: return "read/write";
  }
}

void RefreshListing() {
  // With false the listing keeps its scroll position and doesn't jump to the program counter.
  if (AsmViewForm && AsmViewForm->isVisible()) AsmViewForm->RefreshMarks(false);
}
}  // namespace

TBreakpointsForm::TBreakpointsForm() {
  BreakpointsForm = this;
  setWindowTitle(TMainFormEmu::tr("Breakpoints"));
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  resize(380, 320);

  Breakpoints = MakeTable(this, {"Address", "Enabled", "Hits", "Condition"});
  Watches = MakeTable(this, {"Start", "Length", "Kind"});
  ButtonAdd = new QPushButton(TMainFormEmu::tr("Add..."), this);
  ButtonRemove = new QPushButton(TMainFormEmu::tr("Remove"), this);
  ButtonClear = new QPushButton(TMainFormEmu::tr("Clear all"), this);
  ButtonAddWatch = new QPushButton(TMainFormEmu::tr("Add watchpoint..."), this);
  ButtonClearWatches = new QPushButton(TMainFormEmu::tr("Clear watchpoints"), this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Breakpoints, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonAdd);
  buttons->addWidget(ButtonRemove);
  buttons->addWidget(ButtonClear);
  layout->addLayout(buttons);
  layout->addWidget(new QLabel(TMainFormEmu::tr("Watchpoints (the machine stops after the access):"), this));
  layout->addWidget(Watches, 2);
  auto* watchButtons = new QHBoxLayout;
  watchButtons->addWidget(ButtonAddWatch);
  watchButtons->addWidget(ButtonClearWatches);
  layout->addLayout(watchButtons);

  connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddCommand(); });
  connect(ButtonRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(ButtonClear, &QPushButton::clicked, this, [this] {
    ClearBreakpoints();
    RefreshList();
    RefreshListing();
  });
  connect(ButtonAddWatch, &QPushButton::clicked, this, [this] { AddWatchCommand(); });
  connect(ButtonClearWatches, &QPushButton::clicked, this, [this] {
    // Memory and port watchpoints are separate lists shown in one table, so both are cleared. The
    // assembler view has no marks for them and needs no refresh.
    ClearWatchpoints();
    ClearIoWatchpoints();
    RefreshList();
  });
  // The Enabled column's box switches the breakpoint.
  connect(Breakpoints, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // itemChanged also fires for the items RefreshList puts in. Without refreshing_, filling the
    // table would call EnableBreakpoint for its own rows. Column 1 is the one with the box.
    if (refreshing_ || item->column() != 1) return;
    // The address comes from the item's user data, because the visible text may be a label such as
    // Draw+2 (8012).
    const uint address = Breakpoints->item(item->row(), 0)->data(Qt::UserRole).toUInt();
    EnableBreakpoint(static_cast<uint16_t>(address), item->checkState() == Qt::Checked);
    RefreshListing();
  });
  RefreshList();
}

TBreakpointsForm::~TBreakpointsForm() {
  if (BreakpointsForm == this) BreakpointsForm = nullptr;
}

void TBreakpointsForm::RefreshList() {
  // Holds off the itemChanged handler until both tables are filled; a return added in between
  // would have to reset it, or the boxes would stop working.
  refreshing_ = true;
  const std::vector<BreakpointEntry> list = BreakpointList();
  Breakpoints->setRowCount(static_cast<int>(list.size()));
  for (int r = 0; r < static_cast<int>(list.size()); ++r) {
    const BreakpointEntry& e = list[static_cast<size_t>(r)];
    // By its label when the program has one there: "Draw+2 (8012)".
    auto* place = new QTableWidgetItem(QString::fromStdString(DebugAddressText(e.address)));
    place->setData(Qt::UserRole, static_cast<uint>(e.address));
    if (!e.where.empty()) place->setToolTip(TMainFormEmu::tr("set at %1, found there after a rebuild").arg(QString::fromStdString(e.where)));
    // The table takes ownership of the item and deletes the one it replaces, so refilling the rows
    // leaks nothing.
    Breakpoints->setItem(r, 0, place);
    auto* enabled = new QTableWidgetItem;
    enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    enabled->setCheckState(e.enabled ? Qt::Checked : Qt::Unchecked);
    Breakpoints->setItem(r, 1, enabled);
    // The hit count is the one at the time of the refresh; it doesn't move while the machine runs
    // on.
    Breakpoints->setItem(r, 2, new QTableWidgetItem(QString::number(e.hits)));
    Breakpoints->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(e.condition.text)));
  }
  const std::vector<Watchpoint>& watches = Watchpoints();
  const std::vector<IoWatchpoint>& ports = IoWatchpoints();
  Watches->setRowCount(static_cast<int>(watches.size() + ports.size()));
  for (size_t i = 0; i < ports.size(); ++i) {
    const IoWatchpoint& w = ports[i];
    // Ports come after the memory watchpoints: with two of those and three ports, the ports take
    // rows 2 to 4.
    const int r = static_cast<int>(watches.size() + i);
    // Two hexadecimal digits, zero filled: port 12 reads 0C. A range adds its end, as in D0-D2,
    // and its length counts both ends: D2 - D0 + 1 = 3.
    QString name = TMainFormEmu::tr("port %1").arg(QString("%1").arg(w.first, 2, 16, QChar('0')).toUpper());
    if (w.last != w.first) name += QString("-%1").arg(w.last, 2, 16, QChar('0')).toUpper();
    Watches->setItem(r, 0, new QTableWidgetItem(name));
    Watches->setItem(r, 1, new QTableWidgetItem(QString::number(w.last - w.first + 1)));
    Watches->setItem(r, 2, new QTableWidgetItem(w.kind == WatchRead ? "in" : w.kind == WatchWrite ? "out" : "in/out"));
  }
  for (int r = 0; r < static_cast<int>(watches.size()); ++r) {
    const Watchpoint& w = watches[static_cast<size_t>(r)];
    Watches->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(DebugAddressText(w.start))));
    // In hexadecimal, as AddWatchFromText reads it: a length of 16 shows as 10.
    Watches->setItem(r, 1, new QTableWidgetItem(QString::number(w.length, 16).toUpper()));
    Watches->setItem(r, 2, new QTableWidgetItem(KindText(w.kind)));
  }
  refreshing_ = false;
}

// Splits the text at its first space into address and condition: "0105 A==3" gives 0105 and A==3,
// and later spaces stay in the condition. Without a space the condition is empty. SetBreakpointAt
// judges both; when it refuses, error gets its reason and the lists are not refreshed.
bool TBreakpointsForm::AddFromText(const QString& text, QString& error) {
  const QString trimmed = text.trimmed();
  const qsizetype space = trimmed.indexOf(' ');
  const QString addressText = space < 0 ? trimmed : trimmed.left(space);
  const QString condition = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
  std::string why;
  if (!SetBreakpointAt(addressText.toStdString(), condition.toStdString(), why)) {
    error = QString::fromStdString(why);
    return false;
  }
  RefreshList();
  RefreshListing();
  return true;
}

bool TBreakpointsForm::AddWatchFromText(const QString& text, QString& error) {
  // simplified() joins runs of white space, so extra blanks make no empty parts. value() gives an
  // empty text for a part that isn't there, where an index would be out of range.
  const QStringList parts = text.simplified().split(' ');
  // "port C2 w": OUT to port C2; "port D0-D2 r": IN from D0..D2; rw: both.
  if (parts.value(0).toLower() == "port") {
    const QStringList range = parts.value(1).split('-');
    bool okFirst = false, okLast = false;
    const uint first = range.value(0).toUInt(&okFirst, 16);
    const uint last = range.size() > 1 ? range[1].toUInt(&okLast, 16) : first;
    // A single port is a range of one, so "C2" gives C2 for both ends and the second conversion
    // counts as good if the first was.
    if (range.size() == 1) okLast = okFirst;
    // Without a kind, a port is watched both ways, whereas a memory watchpoint further down
    // defaults to writes. An unknown word becomes 0 and is refused.
    const QString kindText = parts.size() > 2 ? parts[2].toLower() : QStringLiteral("rw");
    const uint8_t kind = kindText == "r" ? WatchRead : kindText == "w" ? WatchWrite
                         : kindText == "rw" ? WatchReadWrite : 0;
    // An 8080 port number is one byte. The check has to come before the casts, which would turn
    // 100 into port 00.
    if (!okFirst || !okLast || first > 0xFF || last > 0xFF || kind == 0 || parts.size() > 3) {
      error = TMainFormEmu::tr("write: port PORT[-LAST] [r|w|rw] (r: IN, w: OUT), in hexadecimal, e.g. port C2 w");
      return false;
    }
    std::string why;
    if (!AddIoWatchpoint(static_cast<uint8_t>(first), static_cast<uint8_t>(last), kind, why)) {
      error = QString::fromStdString(why);
      return false;
    }
    RefreshList();
    return true;
  }
  bool okLength = false;
  std::string why;
  // The start may be a label, so it goes through the debugger's resolver, which leaves its reason
  // in why when it finds no address.
  const std::optional<uint16_t> at = ResolveDebugAddress(parts.value(0).toStdString(), why);
  const bool okStart = at.has_value();
  const uint start = at.value_or(0);
  // The length is hexadecimal, so 10 means 16 bytes. Left out, it is one byte, and okLength is set
  // by hand below because nothing was converted.
  const uint length = parts.size() > 1 ? parts[1].toUInt(&okLength, 16) : 1;
  if (parts.size() == 1) okLength = true;
  const QString kindText = parts.size() > 2 ? parts[2].toLower() : QStringLiteral("w");
  const uint8_t kind = kindText == "r" ? WatchRead : kindText == "w" ? WatchWrite
                       : kindText == "rw" ? WatchReadWrite : 0;
  if (!okStart || start > 0xFFFF || !okLength || kind == 0 || parts.size() > 3) {
    // A bad start is reported with the resolver's reason, and a mistake in the other parts with
    // the expected form.
    error = okStart ? TMainFormEmu::tr("write: START [LENGTH [r|w|rw]], the length in hexadecimal, e.g. 9000 10 w or Sprite 8 rw")
                    : QString::fromStdString(why);
    return false;
  }
  if (!AddWatchpoint(static_cast<uint16_t>(start), length, kind, why)) {
    error = QString::fromStdString(why);
    return false;
  }
  RefreshList();
  return true;
}

void TBreakpointsForm::AddCommand() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, TMainFormEmu::tr("Add breakpoint"),
                                             TMainFormEmu::tr("Address (hexadecimal, a label, label+offset or file.asm:line) and a condition,\n"
                                                "e.g. C000, Draw+2, game.asm:40 or 0105 A==3:"),
                                             QLineEdit::Normal, QString(), &ok);
  // Cancelling and leaving the field blank both end without a message.
  if (!ok || text.trimmed().isEmpty()) return;
  QString error;
  if (!AddFromText(text, error)) ShowUserMessage(error, MessageKind::Warning);
}

void TBreakpointsForm::AddWatchCommand() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, TMainFormEmu::tr("Add watchpoint"),
                                             TMainFormEmu::tr("Start (an address or a label), length and r, w or rw, e.g. 9000 10 w or Score 1 w;\n"
                                                "or a port: port C2 w (OUT), port D0-D2 r (IN):"),
                                             QLineEdit::Normal, QString(), &ok);
  if (!ok || text.trimmed().isEmpty()) return;
  QString error;
  if (!AddWatchFromText(text, error)) ShowUserMessage(error, MessageKind::Warning);
}

void TBreakpointsForm::RemoveSelected() {
  // currentRow is -1 while no cell is current, as in an empty table.
  const int row = Breakpoints->currentRow();
  if (row < 0) return;
  // The address is read from the item before RefreshList replaces the row's items.
  RemoveBreakpoint(static_cast<uint16_t>(Breakpoints->item(row, 0)->data(Qt::UserRole).toUInt()));
  RefreshList();
  RefreshListing();
}

void ToggleBreakpointsView() {
  // The result of new is not kept here because the constructor stores the form in BreakpointsForm.
  // Later calls hide and show that same window.
  if (!BreakpointsForm) new TBreakpointsForm();
  if (BreakpointsForm->isVisible()) {
    BreakpointsForm->hide();
  } else {
    // Filled before it is shown, because RefreshBreakpointsView passes over a hidden window and
    // its tables may be out of date.
    BreakpointsForm->RefreshList();
    BreakpointsForm->show();
    BreakpointsForm->raise();
  }
}

void RefreshBreakpointsView() {
  // Can be called at any time: without a visible window it does nothing, and the next opening
  // fills the tables.
  if (BreakpointsForm && BreakpointsForm->isVisible()) BreakpointsForm->RefreshList();
}
