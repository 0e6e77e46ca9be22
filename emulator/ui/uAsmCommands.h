// File / "Assemble and run...": a source file assembled by lvasm's assembler,
// loaded as the tape loader loads its image and run from its run address, its
// labels handed to the debugger. The messages (errors and warnings, each
// "FILE:LINE: ...") are listed in a window of their own, as copyable text.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// The machine is reset first (the ROM started again, the breakpoints kept)
// unless AsmRunResetsMachine is off: then the program is loaded into the
// running machine, as before.
void AssembleAndRunCommand();
// The same source again without asking (Ctrl+B); asks when there was none.
void RebuildAndRunCommand();
extern bool AsmRunResetsMachine;
// Watches the last assembled source and the files it included: once one is
// saved, Rebuild and run follows by itself.
void SetRebuildOnChange(bool on);
bool RebuildOnChange();

// The source dialog, replaceable so that the command can run without a person;
// returns the chosen path, or an empty text when cancelled.
extern QString (*AskSourceFileName)(const QString& startFolder, const QString& previous);

class TAsmMessagesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAsmMessagesForm(QWidget* parent);
  void ShowMessages(const QString& title, const QString& text);
  QPlainTextEdit* Messages = nullptr;
};

// The window of the last run's messages, nullptr before the first.
extern TAsmMessagesForm* AsmMessagesForm;
