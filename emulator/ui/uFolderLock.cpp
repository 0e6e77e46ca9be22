/*
 * Holds a program folder through a QLockFile kept from ClaimProgramFolder until
 * ReleaseProgramFolder. A claim tries the lock once without waiting; only a refusal because it is
 * already held leads to the question, whose answer either sets FolderReadOnly or makes the claim
 * fail. ProgramFolder has to be set before the claim, since the lock's path is built from it.
 */
#include "uFolderLock.h"

#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <memory>

#include "core/uProgramFolder.h"
#include "uMainFormEmu.h"
#include "texts/uTextCatalogue.h"
#include <QCoreApplication>

namespace {
// Null while this window holds no lock. Destroying the QLockFile unlocks it and removes its file.
std::unique_ptr<QLockFile> Lock;

FolderBusyAnswer AskWithABox(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text);
  QPushButton* readOnly = box.addButton(TMainFormEmu::tr("Open read-only"), QMessageBox::AcceptRole);
  box.addButton(TMainFormEmu::tr("Quit"), QMessageBox::RejectRole);
  box.setDefaultButton(readOnly);
  box.exec();
  // Escape or closing the box counts as Quit, as does anything but the read-only button.
  return box.clickedButton() == readOnly ? FolderBusyAnswer::ReadOnly : FolderBusyAnswer::Quit;
}
}  // namespace

bool FolderReadOnly = false;
FolderBusyAnswer (*AskFolderBusy)(const QString& text) = AskWithABox;

bool ClaimProgramFolder() {
  FolderReadOnly = false;
  const QString path = QString::fromLocal8Bit((ProgramFolder + "vokemu.lock").c_str());
  Lock = std::make_unique<QLockFile>(path);
  // Only a lock whose process is gone is stale: a window may run for days.
  Lock->setStaleLockTime(0);
  if (Lock->tryLock(0)) return true;
  // Read before the reset, which destroys the object that holds the error.
  const QLockFile::LockError error = Lock->error();
  Lock.reset();
  // A folder where no lock can be made (read-only, full) is no sign of another window.
  if (error != QLockFile::LockFailedError) return true;
  const QString folder = QString::fromLocal8Bit(ProgramFolder.c_str());
  const QString text = TMainFormEmu::tr(
                           "Another vokemu window is using the folder %1.\n"
                           "Open this one read-only (no automatic snapshots, nothing of the folder "
                           "written), or quit?")
                           .arg(folder);
  std::fprintf(stderr, "vokemu: %s\n", Text(TextId::FolderBusy, {folder.toStdString()}).c_str());
  if (AskFolderBusy(text) == FolderBusyAnswer::Quit) return false;
  FolderReadOnly = true;
  return true;
}

void ReleaseProgramFolder() {
  Lock.reset();
  FolderReadOnly = false;
}
