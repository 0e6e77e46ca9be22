// Two small debugger windows: the stack (SP and the 16 words above it, return
// addresses marked) and the trace of the last instructions, which is kept only
// while its window is open.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TStackViewForm : public QWidget {
  Q_OBJECT
 public:
  TStackViewForm();
  ~TStackViewForm() override;
  QPlainTextEdit* Lines = nullptr;
  void RefreshStack();
};

class TTraceForm : public QWidget {
  Q_OBJECT
 public:
  TTraceForm();
  ~TTraceForm() override;
  QPlainTextEdit* Lines = nullptr;
  QPushButton* ButtonSave = nullptr;
  void RefreshTrace();
  // Writes the trace as text; false with the reason.
  bool SaveTrace(const QString& path, QString& error);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

extern TStackViewForm* StackViewForm;
extern TTraceForm* TraceForm;

void ToggleStackView();
void ToggleTraceView();
// After a stop or a step, and (the stack only) after each frame while shown.
void RefreshTraceViews(bool stopped);
