/*
 * Shows the stack and the instruction trace in two stay-on-top windows, created when first toggled
 * and afterwards only hidden and shown. Each constructor records its window in a global pointer,
 * which the toggle functions and RefreshTraceViews use and the destructor clears. The trace window
 * also switches tracing itself: showing it turns tracing on, hiding or destroying it turns it off.
 */
#include "uTraceViews.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/IoError.h"
#include "debug/uTrace.h"
#include "io/uFileIo.h"
#include "uDebugFonts.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"

TStackViewForm* StackViewForm = nullptr;
TTraceForm* TraceForm = nullptr;

namespace {
QPlainTextEdit* MakeLines(QWidget* parent) {
  auto* lines = new QPlainTextEdit(parent);
  lines->setReadOnly(true);
  lines->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = DebugFont(false);
  font.setFamily("Monospace");
  // If no family named Monospace is installed, the hint makes Qt look for another fixed-pitch
  // font, which keeps the columns aligned.
  font.setStyleHint(QFont::TypeWriter);
  lines->setFont(font);
  return lines;
}
}  // namespace

TStackViewForm::TStackViewForm() {
  StackViewForm = this;
  setWindowTitle(TMainFormEmu::tr("Stack"));
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  Lines = MakeLines(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Lines);
  resize(360, 300);
}

TStackViewForm::~TStackViewForm() {
  if (StackViewForm == this) StackViewForm = nullptr;
}

void TStackViewForm::RefreshStack() {
  QString text;
  // The bound is inclusive: the line for SP comes first, then StackViewWords more, so 16 words
  // give 17 lines.
  for (int i = 0; i <= StackViewWords; ++i) {
    if (i) text += '\n';
    text += QString::fromLatin1(StackLineText(i));
  }
  // Setting the text resets the scroll position and selection, so an unchanged stack is left
  // alone. This matters because the refresh can come after each frame.
  if (Lines->toPlainText() != text) Lines->setPlainText(text);
}

TTraceForm::TTraceForm() {
  TraceForm = this;
  setWindowTitle(TMainFormEmu::tr("Trace"));
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  Lines = MakeLines(this);
  ButtonSave = new QPushButton(TMainFormEmu::tr("Save..."), this);
  auto* clear = new QPushButton(TMainFormEmu::tr("Clear"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Lines);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(clear);
  buttons->addWidget(ButtonSave);
  layout->addLayout(buttons);
  resize(560, 420);
  connect(clear, &QPushButton::clicked, this, [this] {
    // Clearing is done by switching tracing on anew, so recording goes on afterwards.
    SetTracing(true);
    RefreshTrace();
  });
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, TMainFormEmu::tr("Save the trace"), "trace.txt",
                                                      TMainFormEmu::tr("Text (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!SaveTrace(path, error)) ShowUserMessage(error, MessageKind::Error);
  });
}

TTraceForm::~TTraceForm() {
  if (TraceForm == this) TraceForm = nullptr;
  // Needed besides hideEvent: once this destructor has finished, the base class can no longer
  // reach the override.
  SetTracing(false);
}

void TTraceForm::showEvent(QShowEvent* event) {
  // Tracing that already runs is not switched on again, since that is how the Clear button empties
  // the trace.
  if (!Tracing()) SetTracing(true);
  RefreshTrace();
  QWidget::showEvent(event);
}

void TTraceForm::hideEvent(QHideEvent* event) {
  SetTracing(false);  // costs the single step for every instruction while on
  QWidget::hideEvent(event);
}

void TTraceForm::RefreshTrace() {
  QString text = QString::fromLatin1(TraceText());
  // Without this the final newline would show as an empty last line.
  if (text.endsWith('\n')) text.chop(1);
  Lines->setPlainText(text);
  Lines->moveCursor(QTextCursor::End);
}

// Takes the trace afresh rather than from the window. Failures arrive as exceptions and are turned
// into the error text; error is left untouched on success.
bool TTraceForm::SaveTrace(const QString& path, QString& error) {
  try {
    const std::string text = TraceText();
    ReplaceFile(NativePath(path), text.data(), text.size());
    return true;
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
    return false;
  }
}

void ToggleStackView() {
  // The result of new is not kept here because the constructor sets StackViewForm.
  if (!StackViewForm) new TStackViewForm();
  StackViewForm->setVisible(!StackViewForm->isVisible());
  // RefreshTraceViews skips a hidden window, so its text may be old when it is shown again.
  if (StackViewForm->isVisible()) StackViewForm->RefreshStack();
}

void ToggleTraceView() {
  if (!TraceForm) new TTraceForm();
  // No refresh is needed here, as showEvent does it.
  TraceForm->setVisible(!TraceForm->isVisible());
}

void RefreshTraceViews(bool stopped) {
  if (StackViewForm && StackViewForm->isVisible()) StackViewForm->RefreshStack();
  // The whole trace text is rebuilt on each refresh, so this is left for stops and not done while
  // frames run.
  if (stopped && TraceForm && TraceForm->isVisible()) TraceForm->RefreshTrace();
}
