// The registers and flags window: registers, pairs, PC, SP, the flag byte and
// five flags, changed values in red, and an information line a host sets.
#pragma once

#include <QLabel>
#include <QStaticText>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "debug/uRegisterTexts.h"

// One value of the window: its text, colour and place. The panel below paints
// them all; they are no widgets, so a new text costs no layout.
struct TRegisterValue {
  QString shown;
  QPoint at;
  QSize size;
  QFont face;
  bool marked = false;
  const QString& text() const { return shown; }
  const QFont& font() const { return face; }
  QPoint pos() const { return at; }
  QRect geometry() const { return QRect(at, size); }
};

// Paints the values in one pass: a refresh that changes some of them costs one
// paint of just their places, and the text of each is laid out again only when
// it changed.
class TRegisterPanel : public QWidget {
  Q_OBJECT
 public:
  TRegisterPanel(QWidget* parent, TRegisterValue* const* values);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TRegisterValue* const* values_;
  QStaticText laidOut_[RegisterLineCount];
  QString laidOutText_[RegisterLineCount];
};

class TRegViewForm : public QWidget {
  Q_OBJECT
 public:
  TRegViewForm();  // applies RegViewMode
  ~TRegViewForm() override;

  QLabel* Captions[RegisterLineCount] = {};
  TRegisterValue* Values[RegisterLineCount] = {};
  QLabel* LabelInfo = nullptr;
  TRegisterPanel* Panel = nullptr;
  QTimer TimerRegView;

  void SetRegisterCaptions();
  void ShowRegisterValues();
  void RefreshRegisterValues();
  void TimerRegViewTimer();
  bool IsMarked(int line) const;  // shown in red
  // From a debugger stop on, until the next stop, red means "changed since that
  // stop": the refreshes while the machine runs compare with what it showed then.
  void KeepStopValues() { holdKept_ = true; }
  void EndStopValues() { holdKept_ = false; }
  // The line under a point of the window (caption or value), -1 for none.
  int LineAt(const QPoint& at) const;
  // Double-click: a flag flips; a register, pair, PC, SP or F asks for its new
  // value. Tests call EditLine with the text a user would type.
  void EditLine(int line, const QString& typed);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void SetMarked(int line, bool marked);
  // A label is written only when its text or colour differs from what it shows,
  // so a refresh repaints just the values that changed.
  void ShowLine(int line, uint32_t value, bool marked);
  bool captionsWritten_ = false;
  bool holdKept_ = false;
};

extern TRegViewForm* RegViewForm;
// What each line showed at the last recolouring refresh; kept while hidden.
extern RegisterLineState RegViewLines[RegisterLineCount];
extern uint64_t RegViewLastInstrCounter;

// What the register window's exports do once they have stored their value
// (uToolWindows): the mode 1 starts the timer, shows the window and refreshes
// it, 0 hides it and stops the timer; the interval follows the frame rate; the
// information line shows RegViewInfo at once.
void ApplyRegisterViewMode();
void ApplyRegisterViewInterval();
void ApplyRegisterViewInfo();
void RefreshRegisterViewNow();
