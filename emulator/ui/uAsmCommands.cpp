#include "uAsmCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "uAsmRun.h"
#include "debug/uDebugLines.h"
#include "uAssembler.h"
#include "uDebugCommands.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "video/uScreen.h"

namespace {

QString DialogSource(const QString& startFolder, const QString& previous) {
  QFileDialog dialog(MainFormEmu, TMainFormEmu::tr("Assemble and run"), previous.isEmpty() ? startFolder : QFileInfo(previous).path(),
                     "8080 source (*.asm *.a80 *.s *.inc);;All files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!previous.isEmpty()) dialog.selectFile(previous);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// Set after a file was chosen, so cancelling keeps the previous path for the next dialog.
QString LastSource;

// Editors save by writing the file or by renaming a new one over it; either
// way the watched path changes, and a rename drops it from the watcher, so
// the paths are watched again after each rebuild. A short delay lets a save
// of several files (or an editor's two steps) end first.
QFileSystemWatcher* SourceWatcher = nullptr;
QTimer* RebuildDelay = nullptr;
constexpr int RebuildDelayMs = 300;

void WatchSources() {
  if (!SourceWatcher) return;
  if (!SourceWatcher->files().isEmpty()) SourceWatcher->removePaths(SourceWatcher->files());
  QStringList paths;
  if (!LastSource.isEmpty()) paths << LastSource;
  for (const std::string& f : DebugLines.Files) {
    const QString p = QString::fromStdString(f);
    if (!paths.contains(p) && QFileInfo::exists(p)) paths << p;
  }
  if (!paths.isEmpty()) SourceWatcher->addPaths(paths);
}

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
  WatchSources();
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

void SetRebuildOnChange(bool on) {
  if (!on) {
    delete SourceWatcher;
    SourceWatcher = nullptr;
    return;
  }
  if (SourceWatcher) return;
  SourceWatcher = new QFileSystemWatcher(MainFormEmu);
  if (!RebuildDelay) {
    RebuildDelay = new QTimer(MainFormEmu);
    RebuildDelay->setSingleShot(true);
    QObject::connect(RebuildDelay, &QTimer::timeout, [] {
      // Not while a dialog of the window waits for the user: the next save
      // brings the rebuild.
      if (!SourceWatcher || LastSource.isEmpty() || QApplication::activeModalWidget()) return;
      if (!QFileInfo::exists(LastSource)) return WatchSources();  // mid-rename: wait for it
      RebuildAndRunCommand();
    });
  }
  QObject::connect(SourceWatcher, &QFileSystemWatcher::fileChanged, [](const QString&) {
    RebuildDelay->start(RebuildDelayMs);
  });
  WatchSources();
}

bool RebuildOnChange() { return SourceWatcher != nullptr; }
