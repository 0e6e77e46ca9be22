// The Source window: the program's source as lvasm's debug information names
// it, with the line the machine stands on marked and the lines that hold a
// breakpoint. F7 and F8 there step by source line, F2 sets or clears a
// breakpoint on the line under the cursor, F5 continues.
#pragma once

#include <QWidget>
#include <cstdint>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TSourceViewForm : public QWidget {
  Q_OBJECT
 public:
  TSourceViewForm();
  ~TSourceViewForm() override;

  QComboBox* Files = nullptr;
  QPlainTextEdit* Text = nullptr;
  QLabel* Info = nullptr;
  QPushButton* ButtonStepLine = nullptr;
  QPushButton* ButtonStepOverLine = nullptr;
  QPushButton* ButtonContinue = nullptr;

  // Follows the machine: the file and line of the program counter while
  // paused, the breakpoint marks, a new file list after a rebuild.
  void Refresh();
  // Toggles the breakpoint of the line under the cursor (F2).
  void ToggleBreakpointOnCursorLine();
  void ShowInfo(const QString& text);
  // The 1-based line under the text cursor.
  int CursorLine() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowFile(int file);
  void Mark();
  int shownFile_ = -1;
  uint32_t seenLines_ = UINT32_MAX;
};

extern TSourceViewForm* SourceViewForm;

void ToggleSourceView();
// True while the Source window is the active window: F7 and F8 step by line.
bool SourceViewActive();
void RefreshSourceView();
