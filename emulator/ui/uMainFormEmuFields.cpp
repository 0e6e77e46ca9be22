// The toolbar's fields: frame rate, frame budget and the games list.
#include <QKeyEvent>
#include <QSpinBox>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "uCp1251.h"
#include "uGamesList.h"
#include "uMainFormEmu.h"
#include "uMainFormEmuCdecl.h"
#include "video/uScreen.h"

namespace {
const char* const RedStyle = "background-color: red;";

// The number the field's text holds when editing ends, or -1 when it holds none:
// the field's value would be whatever partial entry it last accepted while
// being typed ("6" on the way from 68500 to empty).
int FieldEntry(const QSpinBox* field) {
  // An empty or non-numeric text leaves ok false. Both toolbar fields have minimums of 0 or more,
  // so -1 cannot be mistaken for an entry.
  bool ok = false;
  const int value = field->cleanText().trimmed().toInt(&ok);
  return ok && value >= field->minimum() && value <= field->maximum() ? value : -1;
}
}  // namespace

void TMainFormEmu::SetFieldEditing(QSpinBox* field, TClickLabel* label, TClickLabel* star,
                                   bool editing) {
  // The enabled state doubles as the "being edited" flag that the click and end handlers test. It
  // is set before setFocus, since a disabled widget cannot take the focus.
  field->setEnabled(editing);
  const QString style = editing ? QString::fromLatin1(RedStyle) : QString();
  field->setStyleSheet(style);
  label->setStyleSheet(style);
  star->setStyleSheet(style);
  if (editing) {
    field->setFocus();
    field->selectAll();
  } else {
    // Hands the keyboard back to the picture, so that typing reaches the emulated machine again.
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
  // Does nothing when no editing is under way, so a second call cannot store the rate again.
  if (!SpinEditFPS->isEnabled()) return;
  // Read before the field is disabled: on losing the focus a spin box may replace its text with a
  // value of its own.
  const int value = FieldEntry(SpinEditFPS);
  SetFieldEditing(SpinEditFPS, LabelFPS, Label2FPS, false);
  // A frame rate the pacing cannot use is refused; the field shows the rate in force.
  if (value >= 1 && value <= 255) SetFPSscreen(static_cast<uint8_t>(value));
  // The field's range goes up to 999, so a typed 300 gets this far; it is not stored and the field
  // returns to FramesPerSecond.
  SpinEditFPS->setValue(value >= 1 && value <= 255 ? value : FramesPerSecond);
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
  const int value = FieldEntry(SpinEditFreq);
  SetFieldEditing(SpinEditFreq, LabelFreq, Label2FREQ, false);
  // The field accepts 0, but a budget of 0 is refused just as an empty entry (-1) is, and the
  // field goes back to FreqPerFrame.
  if (value > 0) SetFreq(value);
  SpinEditFreq->setValue(value > 0 ? value : FreqPerFrame);
}

// Sees the two number fields' events before the fields do, as BuildToolBar installs it on both.
// Returning true swallows the key; everything else goes on to the base class.
bool TMainFormEmu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The focus stays in the field until its editing ends.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        (watched == SpinEditFPS || watched == SpinEditFreq))
      return true;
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
  ComboBoxGames->setCurrentIndex(-1);  // the placeholder: "Choose a game"
}

// The "*" beside the list opens it: the list itself is enabled all the time.
void TMainFormEmu::LabelGamesClick() {
  if (ComboBoxGames->isEnabled() && ComboBoxGames->count() > 0) ComboBoxGames->showPopup();
}

void TMainFormEmu::ComboBoxGamesChange(int index) {
  InPauseBracket([this, index] {
    const std::string chosen = (index >= 0 && index < GameCount)
                                   ? GameNames[index + 1]
                                   : ToCp1251(ComboBoxGames->currentText());
    if (chosen != CurrentGame) {
      ResetAndStartRom();
      const std::string found = FindAndLoadGame(chosen);
      if (!found.empty()) CurrentGame = found;
    }
    ShowGamesText(CurrentGame);
    UpdatePicture();
    PresentPicture();
  });
  Client->setFocus();  // the keys go to the game again
}

void TMainFormEmu::ComboBoxGamesCloseUp() {
  ShowGamesText(CurrentGame);
  RefreshScreen();
}
