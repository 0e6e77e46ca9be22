/*
 * Shows the emulated processor's registers and flags in a small window and lets a double-click
 * change them. A timer compares the lines with their last state; changed ones are stored in the
 * TRegisterValue objects and their places gathered in written_, and RepaintWritten then has the
 * panel, which reads the same objects, paint those places at once. The rest of the program reaches
 * the window through ToolWindowHooks, whose functions go by RegViewForm and do nothing while it is
 * null.
 */
#include "uRegView.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGlyphRun>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "uCp1251.h"
#include "uDebugCommands.h"
#include "uDebugFonts.h"
#include "uMainFormEmu.h"
#include "uToolWindows.h"

TRegViewForm* RegViewForm = nullptr;
// The comparison state of the lines lives outside the window, so it outlasts a window that is
// destroyed and built again.
RegisterLineState RegViewLines[RegisterLineCount];
// The instruction count at the timer's last update; an equal count means nothing has run since.
uint64_t RegViewLastInstrCounter = 0;

// Looks up glyphs and advances once for the codes 32 to 127, so painting needs no text layout. The
// values array belongs to the form and is read at each paint, so it must stay alive as long as the
// panel can paint.
TRegisterPanel::TRegisterPanel(QWidget* parent, TRegisterValue* const* values, const QFont& valueFont)
    : QWidget(parent), values_(values), font_(QRawFont::fromFont(valueFont)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);  // double-clicks reach the window
  // Qt does not clear the background for an opaque widget, so paintEvent has to fill every exposed
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  ascent_ = QFontMetricsF(valueFont).ascent();
  for (int c = 32; c < 128; ++c) {
    const QList<quint32> glyph = font_.glyphIndexesForString(QString(QChar(c)));
    if (glyph.size() != 1) continue;
    glyphOf_[c] = glyph[0];
    advanceOf_[c] = font_.advancesForGlyphIndexes(glyph).value(0).x();
  }
}

void TRegisterPanel::AddGlyphs(Glyphs& run, const TRegisterValue& value) const {
  // Glyphs are placed by their baseline while a value's place is its top left corner: a top at 20
  // with an ascent of 11 gives 31.
  const QPointF baseline(value.at.x(), value.at.y() + ascent_);
  qreal x = 0;
  for (const QChar c : value.shown) {
    const char16_t code = c.unicode() < 128 ? c.unicode() : u'?';
    // A space adds no glyph but still moves x. With an advance of 7, the F of "A F" lands at 14.
    if (code != u' ') {
      run.indexes.append(glyphOf_[code]);
      run.positions.append(baseline + QPointF(x, 0));
    }
    x += advanceOf_[code];
  }
}

void TRegisterPanel::DrawGlyphs(QPainter& painter, Glyphs& run, const QColor& colour) const {
  if (!run.indexes.isEmpty()) {
    QGlyphRun glyphs;
    glyphs.setRawFont(font_);
    glyphs.setGlyphIndexes(run.indexes);
    glyphs.setPositions(run.positions);
    painter.setPen(colour);
    painter.drawGlyphRun(QPointF(), glyphs);
  }
  // The runs are members reused by the next paint; left filled, they would draw the old characters
  // over the new ones.
  run.indexes.clear();
  run.positions.clear();
}

// Paints just the exposed region, which may be several separate rectangles. The values are
// collected into one run for each colour, so a paint needs at most two glyph draws however many
// lines changed.
void TRegisterPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QPalette& colours = palette();
  for (const QRect& place : event->region()) painter.fillRect(place, colours.color(QPalette::Window));
  for (int i = 0; i < RegisterLineCount; ++i) {
    const TRegisterValue& value = *values_[i];
    if (event->region().intersects(value.geometry())) AddGlyphs(value.marked ? marked_ : plain_, value);
  }
  DrawGlyphs(painter, plain_, colours.color(QPalette::WindowText));
  DrawGlyphs(painter, marked_, QColor(Qt::red));
}

TRegViewForm::TRegViewForm() {
  RegViewForm = this;
  setWindowTitle(TMainFormEmu::tr("Registers And Flags"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setFont(RegisterFont(false));
  // The information line at y 120 is whole only with a few more pixels than
  // the 125 of the layout.
  setFixedSize(245, 136);
  setFocusPolicy(Qt::StrongFocus);

  for (int i = 0; i < RegisterLineCount; ++i) {
    const RegisterLine& line = RegisterLines[i];
    Captions[i] = new QLabel(this);
    Captions[i]->move(line.captionX, line.y);
    Values[i] = new TRegisterValue;
    Values[i]->face = RegisterFont(true);
    Values[i]->at = QPoint(line.valueX, line.y);
    // Sized once for the widest text, so a new value never resizes the label.
    // Up to the next column's captions: a value never paints over them.
    int next = 245;
    // For a value at x 40 and captions at 10, 90 and 170, next becomes 90 and the value is 50
    // wide. In the last column it stays 245, the window's width.
    for (const RegisterLine& other : RegisterLines) {
      if (other.captionX > line.valueX) next = std::min(next, other.captionX);
    }
    const QFontMetrics metrics(Values[i]->face);
    Values[i]->size = QSize(next - line.valueX, metrics.height());
  }
  Panel = new TRegisterPanel(this, Values, RegisterFont(true));
  Panel->setGeometry(rect());
  Panel->lower();  // under the captions
  LabelInfo = new QLabel(this);
  LabelInfo->setFont(RegisterFont(true));
  QPalette red = LabelInfo->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LabelInfo->setPalette(red);
  LabelInfo->setGeometry(0, 120, 245, 16);

  TimerRegView.setTimerType(Qt::CoarseTimer);  // may wake with the frame timer
  TimerRegView.setInterval(20);
  connect(&TimerRegView, &QTimer::timeout, this,
          [this] { WithErrorReport([this] { TimerRegViewTimer(); }); });

  ToolWindowHooks.ApplyRegisterView = ApplyRegisterViewMode;
  ToolWindowHooks.ApplyRegViewFps = ApplyRegisterViewInterval;
  ToolWindowHooks.ApplyRegViewInfo = ApplyRegisterViewInfo;
  ToolWindowHooks.RefreshRegisterValues = RefreshRegisterViewNow;
  SetRegisterAndFlagsView(RegViewMode);
}

// The values are plain objects without a Qt parent and are deleted by hand; the labels and the
// panel go with the window. The hooks are cleared only by the window RegViewForm names, so a
// replaced window does not cut off its successor.
TRegViewForm::~TRegViewForm() {
  for (TRegisterValue* value : Values) delete value;
  if (RegViewForm != this) return;
  RegViewForm = nullptr;
  ToolWindowHooks.ApplyRegisterView = nullptr;
  ToolWindowHooks.ApplyRegViewFps = nullptr;
  ToolWindowHooks.ApplyRegViewInfo = nullptr;
  ToolWindowHooks.RefreshRegisterValues = nullptr;
}

void TRegViewForm::SetRegisterCaptions() {
  for (int i = 0; i < RegisterLineCount; ++i) {
    Captions[i]->setText(QString::fromLatin1(RegisterLines[i].caption));
    Captions[i]->adjustSize();
  }
}

// Writes current values with the marks they already have, without asking CompareRegisterLine, so
// showing the window does not itself turn a line red.
void TRegViewForm::ShowRegisterValues() {
  for (int i = 0; i < RegisterLineCount; ++i) ShowLine(i, RegisterLineValue(i), IsMarked(i));
  RepaintWritten();
  const QString info = FromCp1251(RegViewInfo);
  if (LabelInfo->text() != info) LabelInfo->setText(info);
}

// Skips a line whose value and mark are both as shown. The same value with a new mark is still
// written, because its colour changes. valueShown_ covers the first write, when shownValue_ does
// not yet stand for anything on the screen.
void TRegViewForm::ShowLine(int line, uint32_t value, bool marked) {
  if (valueShown_[line] && value == shownValue_[line] && marked == IsMarked(line)) return;
  valueShown_[line] = true;
  shownValue_[line] = value;
  SetMarked(line, marked);
  Values[line]->shown = QString::fromLatin1(RegisterValueText(line, value));
  written_ += Values[line]->geometry();
}

// lastRepaint_ restarts only when something was painted, so the timer measures from the last real
// repaint.
void TRegViewForm::RepaintWritten() {
  if (written_.isEmpty()) return;
  Panel->repaint(written_);  // within the refresh: no second pass of the event loop
  written_ = QRegion();
  lastRepaint_.start();
}

bool TRegViewForm::IsMarked(int line) const { return Values[line]->marked; }

void TRegViewForm::SetMarked(int line, bool marked) { Values[line]->marked = marked; }

// Unlike the timer, this neither looks at InstrCounter nor waits for the repaint interval, so a
// change made while the processor stands still shows at once.
void TRegViewForm::RefreshRegisterValues() {
  UpdateRegisterValues();
  RepaintWritten();
}

void TRegViewForm::UpdateRegisterValues() {
  if (!captionsWritten_) {
    captionsWritten_ = true;
    SetRegisterCaptions();
  }
  for (int i = 0; i < RegisterLineCount; ++i) {
    const uint32_t value = RegisterLineValue(i);
    // While the kept values are held, a line is marked for as long as it differs from them: with
    // 10 kept, 12 is red and a return to 10 is plain again. CompareRegisterLine is not called in
    // this state.
    if (holdKept_) {
      ShowLine(i, value, value != RegViewLines[i].kept);
      continue;
    }
    const RegisterRefresh what = CompareRegisterLine(RegViewLines[i], value);
    // Leave keeps both the text and the mark from the last write.
    if (what == RegisterRefresh::Leave) continue;
    ShowLine(i, value, what == RegisterRefresh::WriteChanged);
  }
  const QString info = FromCp1251(RegViewInfo);
  if (LabelInfo->text() != info) LabelInfo->setText(info);
}

// Values are updated on each tick that finds new instructions, but painted less often; written_
// gathers the places in between. With a limit of 100 ms and ticks of 20 ms, about one tick in five
// paints. Once the processor stops, the next tick paints what is left, so the final values are not
// held back.
void TRegViewForm::TimerRegViewTimer() {
  if (InstrCounter == RegViewLastInstrCounter) {  // the processor stands still
    RepaintWritten();
    return;
  }
  RegViewLastInstrCounter = InstrCounter;
  UpdateRegisterValues();
  if (!lastRepaint_.isValid() || lastRepaint_.hasExpired(kRunningRepaintMs)) RepaintWritten();
}

// A caption counts as part of its line, and the first line that contains the point wins; -1 means
// none.
int TRegViewForm::LineAt(const QPoint& at) const {
  for (int i = 0; i < RegisterLineCount; ++i) {
    if (Values[i]->geometry().contains(at) || Captions[i]->geometry().contains(at)) return i;
  }
  return -1;
}

// A line with no hex digits is a flag: the typed text is ignored and its lowest bit is flipped.
// Other lines take trimmed hexadecimal text; empty, unreadable or too large input changes nothing,
// so "1FF" is refused by a two-digit line and accepted by a four-digit one.
void TRegViewForm::EditLine(int line, const QString& typed) {
  if (line < 0 || line >= RegisterLineCount) return;
  const int digits = RegisterLines[line].hexDigits;
  bool ok = digits == 0;
  uint value = digits == 0 ? (RegisterLineValue(line) ^ 1u) : typed.trimmed().toUInt(&ok, 16);
  if (!ok || value > (digits == 2 ? 0xFFu : 0xFFFFu)) return;
  SetRegisterLineValue(line, value);
  RefreshDebugViews();
}

void TRegViewForm::mouseDoubleClickEvent(QMouseEvent* event) {
  const int line = LineAt(event->position().toPoint());
  if (line < 0) return;
  if (RegisterLines[line].hexDigits == 0) {
    EditLine(line, QString());
    return;
  }
  bool ok = false;
  const QString caption = QString::fromLatin1(RegisterLines[line].caption);
  // The present value is offered padded to the line's width, so 5 in a two-digit line appears as
  // "05".
  const QString current = QString("%1").arg(RegisterLineValue(line), RegisterLines[line].hexDigits, 16,
                                            QChar('0')).toUpper();
  const QString typed = QInputDialog::getText(this, TMainFormEmu::tr("Registers And Flags"),
                                              TMainFormEmu::tr("%1 (hexadecimal)").arg(caption), QLineEdit::Normal, current, &ok);
  if (ok) EditLine(line, typed);
}

// Closing hides the window and keeps the object, so mode 1 can show it again. The mode is reset
// here so that it also agrees when the user closes the window, and the timer stops because nobody
// sees its work.
void TRegViewForm::closeEvent(QCloseEvent* event) {
  RegViewMode = 0;
  hide();
  TimerRegView.stop();
  event->accept();
}

// The emulated keyboard works whichever window is active.
void TRegViewForm::keyPressEvent(QKeyEvent* event) {
  if (MainFormEmu) MainFormEmu->FormKeyDown(*event);
}
void TRegViewForm::keyReleaseEvent(QKeyEvent* event) {
  if (MainFormEmu) MainFormEmu->FormKeyUp(*event);
}

// Mode 1 shows the window and fills it at once instead of waiting for a tick; mode 0 ends in
// closeEvent through close. Other modes change nothing.
void ApplyRegisterViewMode() {
  const uint8_t mode = RegViewMode;
  TRegViewForm* form = RegViewForm;
  if (!form) return;
  if (mode == 1) {
    // Starting an active timer again would restart its interval, so a running one is left alone.
    if (!form->TimerRegView.isActive()) form->TimerRegView.start();
    form->setVisible(true);
    form->show();
    form->SetRegisterCaptions();
    form->ShowRegisterValues();
    form->RefreshRegisterValues();
  } else if (mode == 0) {
    form->setVisible(false);
    form->TimerRegView.stop();
    form->close();
  }
}

void ApplyRegisterViewInterval() {
  if (RegViewForm) RegViewForm->TimerRegView.setInterval(TimerMainInterval(FramesPerSecond));
}

void ApplyRegisterViewInfo() {
  if (RegViewForm) RegViewForm->LabelInfo->setText(FromCp1251(RegViewInfo));
}

void RefreshRegisterViewNow() {
  if (RegViewForm) RegViewForm->RefreshRegisterValues();
}
