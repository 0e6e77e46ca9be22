/*
 * Keeps a short status text in the menu bar's corner, with a notice over the picture when paused
 * in fullscreen, and offers two dialogs: one explains the keyboard, the other edits the key
 * mapping. BuildStatusLine makes the widgets and stores them in file-wide pointers;
 * UpdateStatusLine, handed to RideFrameTimer with a 250 ms timer, then brings them in line with
 * the machine's state. Both dialogs work on LatinKeyTable and CyrillicKeyTable, indexed by host
 * virtual-key code: KeyboardHelpRows turns them into names, and ShowKeyMapping writes them back
 * once every cell has been checked.
 */
#include "uStatusLine.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "texts/uTextCatalogue.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "input/uPaste.h"
#include "uCp1251.h"
#include "uFrameRiders.h"
#include "uKeyboardHelp.h"
#include "uDialogFit.h"
#include "uMainFormEmu.h"

namespace {
// Borrowed pointers: Qt's parent widgets own the labels. They are set by BuildStatusLine and
// cleared together when the form is destroyed, so UpdateStatusLine tests Line and Form and takes
// Overlay as given.
QLabel* Line = nullptr;
QLabel* Overlay = nullptr;
TMainFormEmu* Form = nullptr;
}  // namespace

// Host keys by virtual-key code, as a player reads them.
QString HostKeyName(int vk) {
  // Digits and letters have their ASCII codes as virtual-key codes, so the code is the name. F1 to
  // F12 follow from 0x70: 0x74 - 0x6F gives F5.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(vk));
  if (vk >= 0x70 && vk <= 0x7B) return QString("F%1").arg(vk - 0x6F);
  static const struct {
    int vk;
    const char* name;
  } Names[] = {{0x08, "Backspace"}, {0x09, "Tab"},   {0x0D, "Enter"},     {0x10, "Shift"},   {0x11, "Ctrl"},
               {0x12, "Alt"},       {0x1B, "Esc"},   {0x20, "Space"},     {0x21, "Page Up"}, {0x22, "Page Down"},
               {0x23, "End"},       {0x24, "Home"},  {0x25, "Left"},      {0x26, "Up"},      {0x27, "Right"},
               {0x28, "Down"},      {0x2D, "Insert"}, {0xBA, ";"},        {0xBB, "="},       {0xBC, ","},
               {0xBD, "-"},         {0xBE, "."},     {0xBF, "/"},         {0xC0, "`"},       {0xDB, "["},
               {0xDC, "\\"},        {0xDD, "]"},     {0xDE, "'"}};
  for (const auto& n : Names)
    if (n.vk == vk) return n.name;
  // ShowKeyMapping recognises a key without a name by the "key " at the start of this text, so the
  // two must change together. Code 0xA6 gives "key a6".
  return QString("key %1").arg(vk, 2, 16, QChar('0'));
}

namespace {

// What a matrix key types in an alphabet: the character the paste would type
// with it (so the two tables agree), or its place in the matrix.
QString LvovKeyName(uint16_t code, bool cyrillic) {
  if (code == NoMatrixKey) return QString();
  // Codes have the main matrix in the high byte and the extra lines in the low one, with FF for
  // the unused half: 13FF is a main matrix key, FF32 an extra one. This table is searched before
  // the characters, and it is where Space gets its name, since the scan below starts at 0x21.
  static const struct {
    uint16_t code;
    const char* name;
  } Special[] = {{0x13FF, "Enter"},
                 {0x30FF, "Space"},
                 {0x70FF, "Shift"},
                 {0x23FF, "Backspace"},
                 {0x04FF, "Tab"},
                 {0x40FF, "Esc"},
                 {0x61FF, QT_TRANSLATE_NOOP("TMainFormEmu", "to Cyrillic")},
                 {0x35FF, QT_TRANSLATE_NOOP("TMainFormEmu", "to Latin")},
                 {0x62FF, "Alt"},
                 {0xFF32, QT_TRANSLATE_NOOP("TMainFormEmu", "cursor left")},
                 {0xFF31, QT_TRANSLATE_NOOP("TMainFormEmu", "cursor up")},
                 {0xFF30, QT_TRANSLATE_NOOP("TMainFormEmu", "cursor right")},
                 {0xFF33, QT_TRANSLATE_NOOP("TMainFormEmu", "cursor down")}};
  for (const auto& s : Special)
    if (s.code == code) return TMainFormEmu::tr(s.name);
  // Tries the Windows-1251 codes in rising order and takes the first character that the paste
  // types with this key, without Shift, in the wanted alphabet or in either. The same matrix key
  // can therefore have one name in the Latin column and another in the Cyrillic one.
  for (int ch = 0x21; ch < 0x100; ++ch) {
    PasteKey k{};
    if (!FindPasteKey(static_cast<uint8_t>(ch), k) || k.shift || k.key != code) continue;
    const bool fits = k.alphabet == PasteAlphabet::Any ||
                      (k.alphabet == (cyrillic ? PasteAlphabet::Cyrillic : PasteAlphabet::Latin));
    if (fits) return FromCp1251(std::string(1, static_cast<char>(ch)));
  }
  // Reached when no unshifted character fits: the key cap's name is next, and the bare code is the
  // last resort.
  const QString cap = LvovKeyCapName(code);
  if (!cap.isEmpty()) return cap;
  return QString("%1").arg(code, 4, 16, QChar('0')).toUpper();  // a key file's own key
}
}  // namespace

// A host key gets a row if at least one alphabet maps it. The other cell is then empty, because
// LvovKeyName returns no text for NoMatrixKey.
QList<KeyHelpRow> KeyboardHelpRows() {
  QList<KeyHelpRow> rows;
  for (int vk = 0; vk < 256; ++vk) {
    const uint16_t latin = LatinKeyTable[vk], cyrillic = CyrillicKeyTable[vk];
    if (latin == NoMatrixKey && cyrillic == NoMatrixKey) continue;
    rows.append({HostKeyName(vk), LvovKeyName(latin, false), LvovKeyName(cyrillic, true)});
  }
  return rows;
}

QString StatusLineText() {
  // Short: it shares the menu bar with the menus of a 256-pixel-wide window.
  QStringList parts;
  // The alphabet is read from the emulated machine's own memory, so it follows a switch made
  // there. Bit 7 set means Cyrillic.
  parts << QString::fromStdString(Text((ReadMemory(KeyModeByteAddress) & 0x80) ? TextId::KeyModeCyrillic
                                                                              : TextId::KeyModeLatin));
  // Pause is tested before turbo, so a machine that is paused with turbo on shows as paused.
  if (Paused)
    parts << "PAUSED, Del=resume";
  else if (Turbo)
    parts << "TURBO";
  else
    parts << "Del=pause";
  return parts.join("  ");
}

QLabel* PausedOverlay() { return Overlay; }

void UpdateStatusLine() {
  if (!Line || !Form) return;
  const QString text = StatusLineText();
  // The corner is laid out again only for a new text; most ticks find the same one and skip the
  // work.
  if (Line->text() != text) {
    Line->setText(text);
    // The menu bar lays its corner out only when it is set.
    if (QWidget* corner = Line->parentWidget()) {
      corner->adjustSize();
      Form->menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
      Form->FitMenus();
    }
  }
  const bool overlay = Form->IsFullscreen() && Paused != 0;
  // The notice is placed by hand, not by a layout, so it must be sized after its text is set, and
  // raised to lie above its siblings. setVisible runs on every call, which also hides it once
  // either condition ends.
  if (overlay) {
    Overlay->setText(TMainFormEmu::tr("PAUSED  -  Del resumes, Menu leaves fullscreen"));
    Overlay->adjustSize();
    Overlay->move(12, 12);
    Overlay->raise();
  }
  Overlay->setVisible(overlay);
}

void BuildStatusLine(TMainFormEmu* form) {
  Form = form;
  QMenuBar* bar = form->menuBar();
  auto* corner = new QWidget(bar);
  auto* row = new QHBoxLayout(corner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  Line = new QLabel(corner);
  Line->setObjectName("StatusLine");
  Line->setToolTip(
      TMainFormEmu::tr("%1 or %2: the Lvov keyboard's alphabet (Ctrl switches it).\n"
                       "Pause or Delete: pause and resume. Menu key: fullscreen. Scroll Lock held: turbo.\n"
                       "While paused: S and O quick save and open, the digits reopen the automatic snapshots.\n"
                       "Help / Keyboard shows what every key types.")
          .arg(QString::fromStdString(Text(TextId::KeyModeLatin)), QString::fromStdString(Text(TextId::KeyModeCyrillic))));
  row->addWidget(Line);
  // A menu bar holds one widget in a corner, so whatever was there moves into this row, to the
  // right of the status text, before the new corner takes its place.
  if (QWidget* before = bar->cornerWidget(Qt::TopRightCorner)) row->addWidget(before);
  bar->setCornerWidget(corner, Qt::TopRightCorner);
  Overlay = new QLabel(form->Client);
  Overlay->setStyleSheet("QLabel { background: rgba(0, 0, 0, 190); color: white; padding: 4px 8px; }");
  // Mouse events pass through the notice to the widget beneath it.
  Overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
  Overlay->hide();
  auto* timer = new QTimer(form);
  timer->setInterval(250);
  RideFrameTimer(*timer, UpdateStatusLine);
  timer->start();
  // From here on UpdateStatusLine returns at once instead of touching deleted widgets.
  QObject::connect(form, &QObject::destroyed, [] {
    Line = nullptr;
    Overlay = nullptr;
    Form = nullptr;
  });
  UpdateStatusLine();
}

void ShowKeyboardHelp(TMainFormEmu* form) {
  QDialog dialog(form);
  dialog.setWindowTitle(TMainFormEmu::tr("Keyboard"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(
      NaturalTyping
          ? TMainFormEmu::tr("Natural typing (View / Natural typing, Print Screen): a key types the character it gives on\n"
                             "your layout; under each Lvov key, the characters that type it. Keys without a character go\n"
                             "by their place, as the table below says. On each key: the Latin character (bottom left),\n"
                             "with Shift (top left) and the Cyrillic letter (right).")
          : TMainFormEmu::tr("Positional typing (View / Natural typing, Print Screen switches): each host key presses the\n"
                             "Lvov key at its place; under each Lvov key, the host keys on it (%1, %2: in that\n"
                             "alphabet only). On each key: the Latin character (bottom left), with Shift (top left) and\n"
                             "the Cyrillic letter (right).")
                .arg(QString::fromStdString(Text(TextId::KeyModeLatin)),
                     QString::fromStdString(Text(TextId::KeyModeCyrillic))),
      &dialog));
  auto* board = new TLvovKeyboardView(&dialog);
  board->setMinimumSize(board->sizeHint());
  layout->addWidget(board);
  layout->addWidget(new QLabel(
      TMainFormEmu::tr("The window's own keys: Pause or Delete pauses, Menu switches fullscreen, Scroll Lock held\n"
                       "runs turbo, Print Screen switches natural typing."),
      &dialog));
  // Made from the tables as they are at opening, so changes accepted in ShowKeyMapping show up
  // here.
  const QList<KeyHelpRow> rows = KeyboardHelpRows();
  auto* table = new QTableWidget(static_cast<int>(rows.size()), 3, &dialog);
  table->setHorizontalHeaderLabels(
      {TMainFormEmu::tr("Host key"), TMainFormEmu::tr("Lvov, Latin"), TMainFormEmu::tr("Lvov, Cyrillic")});
  for (int i = 0; i < rows.size(); ++i) {
    table->setItem(i, 0, new QTableWidgetItem(rows[i].host));
    table->setItem(i, 1, new QTableWidgetItem(rows[i].latin));
    table->setItem(i, 2, new QTableWidgetItem(rows[i].cyrillic));
  }
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->resizeColumnsToContents();
  layout->addWidget(table);
  FitDialogToScreen(dialog, QSize(board->sizeHint().width() + 24, 820), form);
  dialog.exec();
}

// When set, ShowKeyMapping gives its dialog to this function instead of running it. The dialog is
// a local variable there, so the pointer must not be kept after the hook returns.
void (*KeyMappingHook)(QDialog* dialog) = nullptr;

void ShowKeyMapping(TMainFormEmu* form) {
  QDialog dialog(form);
  dialog.setObjectName("KeyMapping");
  dialog.setWindowTitle(TMainFormEmu::tr("Key mapping"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(
      TMainFormEmu::tr("The Lvov matrix key each host key presses, as MatrixCode (hex): high byte line and bit of the\n"
                       "main matrix, low byte extra line and bit, FF for none (FFFF: no key). OK writes VOKEmulator.key."),
      &dialog));
  // Named host keys are listed even when they press nothing, so that they can be given a key.
  // Unnamed ones appear only if a table maps them: F5 is in the list in any case, "key a6" only
  // with a code.
  QList<int> keys;
  for (int vk = 1; vk < 256; ++vk)
    if (!HostKeyName(vk).startsWith("key ") || LatinKeyTable[vk] != NoMatrixKey ||
        CyrillicKeyTable[vk] != NoMatrixKey)
      keys.append(vk);
  auto* table = new QTableWidget(static_cast<int>(keys.size()), 3, &dialog);
  table->setObjectName("Keys");
  table->setHorizontalHeaderLabels({TMainFormEmu::tr("Host key"), TMainFormEmu::tr("Latin"), TMainFormEmu::tr("Cyrillic")});
  const auto hex = [](uint16_t v) { return QString("%1").arg(v, 4, 16, QChar('0')).toUpper(); };
  for (int row = 0; row < keys.size(); ++row) {
    auto* name = new QTableWidgetItem(HostKeyName(keys[row]));
    // The name cannot be edited, and the virtual-key code travels with it as item data, so the OK
    // handler need not work it out from the text.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    name->setData(Qt::UserRole, keys[row]);
    table->setItem(row, 0, name);
    table->setItem(row, 1, new QTableWidgetItem(hex(LatinKeyTable[keys[row]])));
    table->setItem(row, 2, new QTableWidgetItem(hex(CyrillicKeyTable[keys[row]])));
  }
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The codes are gathered in copies that start from the present tables. Keys without a row keep
  // their values, and one bad cell leaves both tables untouched, even if earlier rows were fine.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    uint16_t latin[256], cyrillic[256];
    std::copy(std::begin(LatinKeyTable), std::end(LatinKeyTable), latin);
    std::copy(std::begin(CyrillicKeyTable), std::end(CyrillicKeyTable), cyrillic);
    for (int row = 0; row < table->rowCount(); ++row) {
      const int vk = table->item(row, 0)->data(Qt::UserRole).toInt();
      for (int col = 1; col <= 2; ++col) {
        bool ok = false;
        const QString text = table->item(row, col)->text().trimmed();
        const uint v = text.toUInt(&ok, 16);
        // Fewer than four digits are accepted, so "4FF" is read as 04FF. Empty or non-hex text
        // fails the conversion, and "013FF" is refused for its length although its value would
        // fit.
        if (!ok || v > 0xFFFF || text.size() > 4) {
          ShowUserMessage(QString("%1, %2: \"%3\" is no MatrixCode (four hex digits)")
                              .arg(HostKeyName(vk), col == 1 ? "Latin" : "Cyrillic", text),
                          MessageKind::Warning);
          return;  // the dialog stays open, nothing written
        }
        (col == 1 ? latin : cyrillic)[vk] = static_cast<uint16_t>(v);
      }
    }
    // The new mapping takes effect before it is saved. accept comes after SaveKeyTables, so if
    // saving throws, the dialog stays open while the new codes are already in use.
    std::copy(std::begin(latin), std::end(latin), LatinKeyTable);
    std::copy(std::begin(cyrillic), std::end(cyrillic), CyrillicKeyTable);
    WithErrorReport([&] {
      SaveKeyTables();
      dialog.accept();
    });
  });
  FitDialogToScreen(dialog, QSize(420, 600), form);
  if (KeyMappingHook)
    KeyMappingHook(&dialog);
  else
    dialog.exec();
}
