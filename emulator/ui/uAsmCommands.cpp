#include "uAsmCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "uAsmRun.h"
#include "uAssembler.h"
#include "uDebugCommands.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "video/uScreen.h"

namespace {

QString DialogSource(const QString& startFolder, const QString& previous) {
  QFileDialog dialog(MainFormEmu, "Assemble and run", previous.isEmpty() ? startFolder : QFileInfo(previous).path(),
                     "8080 source (*.asm *.a80 *.s *.inc);;All files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!previous.isEmpty()) dialog.selectFile(previous);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString LastSource;

}  // namespace

QString (*AskSourceFileName)(const QString& startFolder, const QString& previous) = DialogSource;
TAsmMessagesForm* AsmMessagesForm = nullptr;

TAsmMessagesForm::TAsmMessagesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AsmMessagesForm");
  resize(640, 300);
  auto* layout = new QVBoxLayout(this);
  Messages = new QPlainTextEdit(this);
  Messages->setReadOnly(true);  // selectable and copyable, nothing to edit
  Messages->setLineWrapMode(QPlainTextEdit::NoWrap);
  Messages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(Messages);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
  connect(copy, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(Messages->toPlainText()); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
}

void TAsmMessagesForm::ShowMessages(const QString& title, const QString& text) {
  setWindowTitle(title);
  Messages->setPlainText(text);
  show();
  raise();
}

bool AsmRunResetsMachine = true;

namespace {
void AssembleAndRun(const QString& chosen) {
  // A clean run: nothing of the last run's screen and memory is left to hide
  // a bug, unless the user asked to load into the running machine. A source
  // that does not assemble leaves the machine as it was.
  std::string source, error;
  if (AsmRunResetsMachine && ReadSourceFile(NativePath(chosen), source, error)) {
    AsmOptions options;
    options.ReadFile = ReadSourceFile;
    if (Assemble(NativePath(chosen), source, options).Ok()) ResetAndStartRom();
  }
  const AsmRunOutcome outcome = AssembleAndLoad(NativePath(chosen));
  if (outcome.Loaded) {
    KeepBreakpointsForRebuild();
    RefreshScreen();
  }
  if (!outcome.Messages.empty()) {
    QString text;
    for (const std::string& m : outcome.Messages) text += QString::fromLocal8Bit(m.c_str()) + "\n";
    const QString name = QFileInfo(chosen).fileName();
    const QString title = outcome.Loaded ? name + ": assembled with warnings"
                                         : name + QString(": %1 error(s), nothing loaded").arg(outcome.Errors);
    if (!AsmMessagesForm) AsmMessagesForm = new TAsmMessagesForm(MainFormEmu);
    AsmMessagesForm->ShowMessages(title, text);
  } else if (AsmMessagesForm) {
    AsmMessagesForm->hide();  // an earlier run's messages no longer hold
  }
}
}  // namespace

void AssembleAndRunCommand() {
  InPauseBracket([] {
    const QString chosen = AskSourceFileName(PathText(ProgramFolder), LastSource);
    if (chosen.isEmpty()) return;
    LastSource = chosen;
    AssembleAndRun(chosen);
  });
}

void RebuildAndRunCommand() {
  if (LastSource.isEmpty()) return AssembleAndRunCommand();
  InPauseBracket([] { AssembleAndRun(LastSource); });
}
