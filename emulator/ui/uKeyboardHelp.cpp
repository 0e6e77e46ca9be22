#include "uKeyboardHelp.h"

#include <QPainter>

#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "input/uPaste.h"
#include "uCp1251.h"
#include "uStatusLine.h"
#include "texts/uTextCatalogue.h"

namespace {
// The Lvov's rows by the host keys at the same places (its letters stand as
// on a JCUKEN keyboard, where the Cyrillic key table puts them).
constexpr uint8_t Rows[][15] = {
    {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B},
    {0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xC0, 0x08},
    {0x09, 0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0x0D},
    {0x11, 0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0xDC, 0x23},
    {0x10, 0x5A, 0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x24, 0x12, 0x2D},
    {0x21, 0x20, 0x22, 0x25, 0x26, 0x28, 0x27},
};

struct Named {
  uint16_t code;
  const char* name;
};
// The keys that type no character, by their caps.
constexpr Named Names[] = {
    {0x13FF, "\xD0\x92\xD0\x9A"},  // ВК, Enter
    {0x30FF, "\xD0\x9F\xD0\xA0\xD0\x9E\xD0\x91\xD0\x95\xD0\x9B"},  // ПРОБЕЛ
    {0x70FF, "Shift"}, {0x23FF, "\xE2\x8C\xAB"},  // ⌫
    {0x04FF, "Tab"}, {0x40FF, "Esc"}, {0x03FF, "Ins"}, {0x14FF, "PgUp"}, {0xFF10, "PgDn"},
    {0xFF20, "Home"},
    {0x61FF, "\xD0\xA0\xD0\xA3\xD0\xA1"},  // РУС
    {0x35FF, "\xD0\x9B\xD0\x90\xD0\xA2"},  // ЛАТ
    {0x62FF, "Alt"}, {0xFF32, "\xE2\x86\x90"}, {0xFF31, "\xE2\x86\x91"}, {0xFF30, "\xE2\x86\x92"},
    {0xFF33, "\xE2\x86\x93"}, {0xFF12, "F1"}, {0xFF13, "F2"}, {0xFF23, "F3"}, {0xFF22, "F4"},
    {0xFF21, "F5"}, {0x41FF, "F6"}, {0x42FF, "F7"}, {0xFF03, "F8"}, {0xFF11, "F9"},
    {0xFF02, "F10"}, {0xFF01, "F11"}, {0xFF00, "F12"},
};

QString Char1251(int ch) { return FromCp1251(std::string(1, static_cast<char>(ch))); }

// The characters the paste's table gives the key: in the Latin alphabet with
// and without Shift, and in the Cyrillic one.
void FillCap(LvovKeyCap& cap) {
  for (const Named& n : Names)
    if (n.code == cap.code) cap.name = QString::fromUtf8(n.name);
  for (int ch = 0x20; ch < 0x100; ++ch) {
    PasteKey k{};
    if (ch == ' ' || !FindPasteKey(static_cast<uint8_t>(ch), k) || k.key != cap.code) continue;
    if (ch >= 'a' && ch <= 'z') continue;
    if (ch >= 0xE0) continue;  // lower case: as the capitals
    QString& slot = k.alphabet == PasteAlphabet::Cyrillic ? cap.cyrillic : k.shift ? cap.shifted : cap.latin;
    if (slot.isEmpty()) slot = Char1251(ch);
  }
}

// What the host gives the key: the characters that type it (natural typing),
// or the host keys the key tables put on it in either alphabet.
QString HostFor(const LvovKeyCap& cap) {
  QStringList parts;
  if (NaturalTyping && cap.name.isEmpty()) {
    for (const QString& c : {cap.latin, cap.shifted, cap.cyrillic})
      if (!c.isEmpty()) parts << c;
    return parts.join(' ');
  }
  for (int vk = 0; vk < 256; ++vk) {
    const bool latin = LatinKeyTable[vk] == cap.code, cyrillic = CyrillicKeyTable[vk] == cap.code;
    if (!latin && !cyrillic) continue;
    QString name = HostKeyName(vk);
    if (latin != cyrillic) name += QString(" (%1)").arg(QString::fromStdString(Text(latin ? TextId::KeyModeLatin : TextId::KeyModeCyrillic)));
    parts << name;
  }
  return parts.join(", ");
}
}  // namespace

QString LvovKeyCapName(uint16_t code) {
  for (const Named& n : Names)
    if (n.code == code) return QString::fromUtf8(n.name);
  return QString();
}

QList<QList<LvovKeyCap>> LvovKeyboardRows() {
  QList<QList<LvovKeyCap>> rows;
  for (const auto& row : Rows) {
    QList<LvovKeyCap> caps;
    for (uint8_t vk : row) {
      if (vk == 0) break;
      // The key at this place: the Cyrillic table's, else the Latin one's.
      uint16_t code = CyrillicKeyTable[vk] != NoMatrixKey ? CyrillicKeyTable[vk] : LatinKeyTable[vk];
      if (vk == 0x11) code = 0x61FF;  // Ctrl's place holds РУС; ЛАТ follows
      if (code == NoMatrixKey) continue;
      LvovKeyCap cap{code, {}, {}, {}, {}, {}};
      FillCap(cap);
      cap.host = HostFor(cap);
      caps << cap;
      if (vk == 0x11) {
        LvovKeyCap lat{0x35FF, {}, {}, {}, {}, {}};
        FillCap(lat);
        lat.host = HostFor(lat);
        caps << lat;
      }
    }
    rows << caps;
  }
  return rows;
}

namespace {
constexpr int CapWidth = 58, CapHeight = 62, Gap = 4;
}

TLvovKeyboardView::TLvovKeyboardView(QWidget* parent) : QWidget(parent), rows_(LvovKeyboardRows()) {
  setObjectName("LvovKeyboard");
}

QSize TLvovKeyboardView::sizeHint() const {
  int widest = 0;
  for (const auto& row : rows_) widest = std::max(widest, static_cast<int>(row.size()));
  return QSize(widest * (CapWidth + Gap) + Gap, static_cast<int>(rows_.size()) * (CapHeight + Gap) + Gap);
}

void TLvovKeyboardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(40, 40, 44));
  QFont big = font(), small = font();
  big.setPointSizeF(font().pointSizeF() * 1.15);
  big.setBold(true);
  small.setPointSizeF(font().pointSizeF() * 0.75);
  for (int r = 0; r < rows_.size(); ++r) {
    for (int c = 0; c < rows_[r].size(); ++c) {
      const LvovKeyCap& cap = rows_[r][c];
      const QRect box(Gap + c * (CapWidth + Gap) + (r == 5 ? CapWidth / 2 : 0), Gap + r * (CapHeight + Gap),
                      CapWidth, CapHeight);
      p.setPen(QColor(20, 20, 20));
      p.setBrush(QColor(225, 222, 210));
      p.drawRoundedRect(box, 5, 5);
      const QRect face = box.adjusted(4, 2, -4, -16);
      p.setFont(big);
      p.setPen(Qt::black);
      if (!cap.name.isEmpty()) {
        p.drawText(face, Qt::AlignCenter, cap.name);
      } else {
        p.drawText(face, Qt::AlignLeft | Qt::AlignBottom, cap.latin);  // the Latin layer
        p.setPen(QColor(150, 30, 30));
        p.drawText(face, Qt::AlignRight | Qt::AlignBottom, cap.cyrillic);  // the Cyrillic one
        p.setPen(QColor(40, 40, 140));
        p.drawText(face, Qt::AlignLeft | Qt::AlignTop, cap.shifted);  // with Shift
      }
      p.setFont(small);
      p.setPen(QColor(70, 70, 70));
      p.drawText(box.adjusted(2, CapHeight - 16, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, cap.host);
    }
  }
}
