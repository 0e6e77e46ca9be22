// The registers and flags window: registers, pairs, PC, SP, the flag byte and
// five flags, changed values in red, and an information line a host sets.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QRawFont>
#include <QRegion>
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
// paint of just their places. Each value is a run of glyphs looked up once per
// character and placed by their advances, which is what the text layout would
// make of these texts (digits, hexadecimal letters, brackets, blanks) without
// laying them out anew at every change. The panel fills what it repaints, so
// the window under it never paints.
class TRegisterPanel : public QWidget {
  Q_OBJECT
 public:
  TRegisterPanel(QWidget* parent, TRegisterValue* const* values, const QFont& valueFont);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Glyphs {
    QList<quint32> indexes;
    QList<QPointF> positions;
  };
  void AddGlyphs(Glyphs& run, const TRegisterValue& value) const;
  void DrawGlyphs(QPainter& painter, Glyphs& run, const QColor& colour) const;

  TRegisterValue* const* values_;
  QRawFont font_;
  qreal ascent_ = 0;
  quint32 glyphOf_[128] = {};
  qreal advanceOf_[128] = {};
  Glyphs plain_, marked_;  // reused from paint to paint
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
  // A value is written only when it or its colour differs from what it shows,
  // so a refresh repaints just the values that changed; its text is made only
  // then. RepaintWritten repaints the places written, together and at once.
  void ShowLine(int line, uint32_t value, bool marked);
  void UpdateRegisterValues();  // RefreshRegisterValues without the repaint
  void RepaintWritten();
  QRegion written_;
  // While the machine runs, the timer's refreshes keep the values and colours
  // at every tick but show them at most every kRunningRepaintMs: values that
  // change 50 times a second cannot be read, and every repaint costs this
  // program and the window system. A tick after which no instruction ran (a
  // stop, a pause) shows what is pending; other refreshes show it at once.
  static constexpr int kRunningRepaintMs = 100;
  QElapsedTimer lastRepaint_;
  uint32_t shownValue_[RegisterLineCount] = {};
  bool valueShown_[RegisterLineCount] = {};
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
