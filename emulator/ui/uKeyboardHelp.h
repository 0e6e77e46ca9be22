// Help / Keyboard: the Lvov keyboard drawn with its key caps — each key's Latin
// character, its shifted character and its Cyrillic letter — and under each
// cap what the host gives it in the typing mode in force: by natural typing the
// characters that type it, by position the host keys the key tables put on it.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class TMainFormEmu;

// One Lvov key as the picture shows it.
struct LvovKeyCap {
  uint16_t code;           // its matrix code
  QString latin, shifted;  // in the Latin alphabet, without and with Shift
  QString cyrillic;        // in the Cyrillic alphabet (empty: as in the Latin one)
  QString name;            // a key without a character: its name
  QString host;            // what the host gives it in the mode in force
};

// The cap of a key that types no character (F5, Esc, РУС, ...); empty for others.
QString LvovKeyCapName(uint16_t code);

// The Lvov's keys row by row, in the place each has on its keyboard.
QList<QList<LvovKeyCap>> LvovKeyboardRows();

class TLvovKeyboardView : public QWidget {
 public:
  explicit TLvovKeyboardView(QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QList<LvovKeyCap>> rows_;
};
