/*
 * Asks for an 8080 source, assembles and loads it inside a pause bracket, and shows the
 * assembler's messages. The path comes through the AskSourceFileName pointer, goes to
 * AssembleAndLoad, and the outcome decides whether the screen is redrawn and what the message
 * window says. That window is made on first need and reused, so it holds the messages of one run
 * at a time.
 */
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
#include "uAsmRun.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "video/uScreen.h"

namespace {

// Opens in the folder of the previous source with that file preselected, or in startFolder when
// there is none. A cancelled dialog gives an empty text.
QString DialogSource(const QString& startFolder, const QString& previous) {
  QFileDialog dialog(MainFormEmu, "Assemble and run", previous.isEmpty() ? startFolder : QFileInfo(previous).path(),
                     "8080 source (*.asm *.a80 *.s *.inc);;All files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!previous.isEmpty()) dialog.selectFile(previous);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Set after a file was chosen, so cancelling keeps the previous path for the next dialog.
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
  // show() returns at once, so the messages can stay open while the emulator goes on.
  show();
  raise();
}

void AssembleAndRunCommand() {
  InPauseBracket([] {
    const QString chosen = AskSourceFileName(PathText(ProgramFolder), LastSource);
    if (chosen.isEmpty()) return;
    LastSource = chosen;
    const AsmRunOutcome outcome = AssembleAndLoad(NativePath(chosen));
    if (outcome.Loaded) RefreshScreen();
    if (!outcome.Messages.empty()) {
      QString text;
      for (const std::string& m : outcome.Messages) text += QString::fromLocal8Bit(m.c_str()) + "\n";
      const QString name = QFileInfo(chosen).fileName();
      // Messages with a loaded program can be no more than warnings; otherwise the title counts
      // the errors, as in "game.asm: 3 error(s), nothing loaded". arg() works on the literal
      // before the name is joined, so a "%1" in a file name stays as it is.
      const QString title = outcome.Loaded ? name + ": assembled with warnings"
                                           : name + QString(": %1 error(s), nothing loaded").arg(outcome.Errors);
      // The main form is the parent and so deletes the window with itself.
      if (!AsmMessagesForm) AsmMessagesForm = new TAsmMessagesForm(MainFormEmu);
      AsmMessagesForm->ShowMessages(title, text);
    } else if (AsmMessagesForm) {
      AsmMessagesForm->hide();  // an earlier run's messages no longer hold
    }
  });
}
