#include "texts/uTextCatalogue.h"
#include "uFileCommands.h"

#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "api/ParamCount_.h"
#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "files/uLog.h"
#include "files/uSaveToFile.h"
#include "io/uWavFile.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "tape/uTapeDeck.h"
#include "uAsmRun.h"
#include "uTapeCommands.h"
#include "uCp1251.h"
#include "uFolderLock.h"
#include "uMainFormEmu.h"
#include "uPlayerFiles.h"
#include "uSaveSlots.h"
#include "uTexts.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"

std::string LastOpenedFile;
std::string RecentSnapshots[10];

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

QString DialogOpen(const QString& startFolder, const QString& previous) {
  const QString filter = QString::fromLatin1(Texts::OpenFilter);
  QFileDialog dialog(MainFormEmu, QString::fromStdString(Text(TextId::OpenDialogTitle)), startFolder,
                     filter + " (" + QString(filter).replace(';', ' ') + ")");
  // Recordings of cassettes open into the tape deck.
  dialog.setNameFilters({filter + " (" + QString(filter).replace(';', ' ') + ")",
                         TMainFormEmu::tr("Cassette recordings (*.wav *.WAV *.flac *.ogg)"), TMainFormEmu::tr("All files (*)")});
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("lvt");
  if (!previous.isEmpty()) dialog.selectFile(previous);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString DialogSave(const QString& startFolder) {
  const QString filter = QString::fromLatin1(Texts::SaveFilter);
  return QFileDialog::getSaveFileName(MainFormEmu, QString(), startFolder,
                                      filter + " (" + filter + ")");
}

}  // namespace

QString (*AskOpenFileName)(const QString& startFolder, const QString& previous) = DialogOpen;
QString (*AskSaveFileName)(const QString& startFolder) = DialogSave;

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString PathText(const std::string& nativePath) {
  return QFile::decodeName(QByteArray::fromStdString(nativePath));
}

void ReportLoadWarning(const std::string& path) {
  if (!LoadWarning.empty())
    ShowUserMessage(PathText(path) + ":\n" + FromCp1251(LoadWarning), MessageKind::Warning);
}

// A sound file goes into the cassette deck: with automatic play the ROM's
// reader starts it, otherwise it plays at once.
bool IsSoundFile(const std::string& path) {
  if (!FileExists(path)) return false;  // a device or pipe is no recording
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char start[4096];
  const size_t got = std::fread(start, 1, sizeof start, f);
  std::fclose(f);
  return LooksLikeSoundStart(std::string(start, got));
}

bool LoadWithReport(const std::string& path, PathKind kind) {
  if (kind != PathKind::ProgramOwn && IsSoundFile(path)) {
    // It takes the deck's place as Insert does, so an unsaved recording asks first.
    if (!MayDropTheRecording()) return false;
    if (!TapeInsertCommand(path)) return false;
    if (!TapeAutomatic()) TapePlay();
    UpdateTapeStatus();
    return true;
  }
  if (LoadFromFile(path, kind)) {
    ReportLoadWarning(path);
    // A program's labels and source lines lie beside it when lvasm made it.
    if (kind != PathKind::ProgramOwn) LoadDebugInfoBeside(path);
    return true;
  }
  ShowErrorReport(QString::fromStdString(LoadRefusalText(path)));
  return false;
}

std::string QuickSavePath() { return ProgramFolder + "QuickSave.VokLVE"; }
std::string AutoSavePath() { return ProgramFolder + "AutoSave.VokLVE"; }
bool AutoSaveHeld = false;
std::string OnPausePath() { return ProgramFolder + "onPause.VokLVE"; }
std::string OnResetPath() { return ProgramFolder + "OnReset.VokLVE"; }
std::string OnClosePath() { return ProgramFolder + "OnClose.VokLVE"; }

std::string DamagedOnClosePath() { return ProgramFolder + "OnClose.bad.VokLVE"; }

namespace {
// The last session could not be restored: it is put aside under its own name
// (replacing an older one put aside) before the close can write a new
// snapshot over it, and the user is told once. If it cannot be put aside, the
// close leaves it alone instead.
bool DamagedSessionStays = false;

void KeepDamagedSession(const QString& reason) {
  const auto say = [](TextId id, std::initializer_list<std::string_view> args) {
    return QString::fromStdString(Text(id, args));
  };
  QString text = say(TextId::SessionNotRestored,
                     {PathText(OnClosePath()).toStdString(), reason.toStdString()});
  if (std::rename(OnClosePath().c_str(), DamagedOnClosePath().c_str()) == 0) {
    text += "\n" + say(TextId::SessionKeptAs, {PathText(DamagedOnClosePath()).toStdString()});
  } else {
    DamagedSessionStays = true;
    text += "\n" + say(TextId::SessionNotPutAside, {SystemErrorText(errno)});
  }
  ShowUserMessage(text, MessageKind::Warning);
}
}  // namespace

bool StartWithFiles() {
  if (HasCommandLine) {
    // A file that cannot be loaded leaves the stand-alone window with BASIC
    // and its reason, said once over the shown window (and on standard error,
    // for a start from a file manager that shows no box); a hosted window goes
    // on with the machine as the reset left it, and says nothing: the host's
    // own arguments (a script's name) are no emulator files, and a message box
    // would hold the host inside its start.
    bool loaded = false;
    setpause_(true);
    if (FileExists(CommandLineFile)) {
      ResetAndStartRom();
      loaded = LoadFromFile(CommandLineFile);
      if (loaded) LoadDebugInfoBeside(CommandLineFile);
      if (loaded) RefreshScreen();
    } else {
      ResetMachine();
    }
    if (!loaded && RunMode != 2) {
      ResetAndStartRom();  // a refused load may have stopped half-way
      RefreshScreen();
    }
    Restorepause_();
    if (loaded) ReportLoadWarning(CommandLineFile);
    if (loaded && RunMode == 1) RememberRecentFile(PathText(CommandLineFile));
    if (!loaded && RunMode != 2) {
      // The message names every file given and says why none was loaded.
      const QString text = QString::fromStdString(CommandLineRefusalText(ProgramArguments));
      std::fprintf(stderr, "vokemu: %s\n", QString(text).replace('\n', ": ").toLocal8Bit().constData());
      std::fflush(stderr);
      QTimer::singleShot(0, MainFormEmu, [text] { ShowErrorReport(text); });
    }
    return true;
  }
  if (WindowSettings.OpenOnClose && FileExists(OnClosePath())) {
    setpause_(true);
    ResetAndStartRom();
    bool restored = false;
    std::string reason;
    try {
      restored = LoadFromFile(OnClosePath(), PathKind::ProgramOwn);
      if (!restored) reason = LoadRefusalReason(OnClosePath()).Render();
    } catch (const IoError& e) {
      reason = e.systemText();
    }
    RefreshScreen();
    Restorepause_();
    if (!restored) KeepDamagedSession(QString::fromStdString(reason));
    return true;
  }
  setpause_(true);
  ResetMachine();
  Restorepause_();
  return true;
}

void UpdateRecentSnapshots() {
  if (LastAutoSavePath.empty()) return;
  // The newest copy goes last; a name already listed moves there instead of
  // being listed twice.
  int from = 1;
  for (int i = 1; i <= 9; ++i)
    if (RecentSnapshots[i] == LastAutoSavePath) from = i;
  if (RecentSnapshots[from] != LastAutoSavePath) from = 1;
  for (int i = from; i <= 8; ++i) RecentSnapshots[i] = RecentSnapshots[i + 1];
  RecentSnapshots[9] = LastAutoSavePath;
  RecentSnapshots[0] = OnPausePath();
}

void OnPausedByCommand() {
  if (WindowSettings.SaveOnPause && !FolderReadOnly) SaveSnapshotFile(OnPausePath(), 0, PathKind::ProgramOwn);
}

// The minute's snapshot has a file of its own, so that it never replaces what
// the player put into the quick-save slot. A failed write is said once; the
// snapshots then wait for a save that works, instead of failing every minute.
void OnAutoSaveTick() {
  if (WindowSettings.SaveOnTimer && !AutoSaveHeld && !FolderReadOnly) {
    try {
      SaveSnapshotFile(AutoSavePath(), 1, PathKind::ProgramOwn);
      UpdateRecentSnapshots();
    } catch (const std::exception& e) {
      AutoSaveHeld = true;
      std::fprintf(stderr, "vokemu: %s\n", e.what());
      ShowUserMessage(QString::fromLocal8Bit(e.what()) + "\n\n" + QString::fromStdString(Text(TextId::AutoSavePaused)),
                      MessageKind::Warning);
    }
  }
  TtyLogFlush();
}

void OnClosing() {
  if (WindowSettings.SaveOnClose && !DamagedSessionStays && !FolderReadOnly)
    SaveSnapshotFile(OnClosePath(), 0, PathKind::ProgramOwn);
}

bool RewindStepInWindow() {
  if (!RewindStepBack()) return false;
  ClearKeyQueue();
  ReleaseAllKeys();
  RefreshScreen();
  return true;
}

void PausedKey(uint16_t key, uint8_t shift) {
  if ((shift & 0x06) == 0x06 && (key == 0x51 || key == 0x71)) {
    InSavingPause([] { SaveToFile_(ProgramFolder + "ver1.VokLVE", 1, 1, PathKind::ProgramOwn); });
    return;
  }
  if (SlotKey(key, shift)) return;
  if (key == 0x08) {  // Backspace: half a second back; held, it goes on
    RewindStepInWindow();
    return;
  }
  if (key >= 0x30 && key <= 0x39) {
    const std::string& path = RecentSnapshots[key - 0x30];
    if (!path.empty()) LoadWithReport(path, PathKind::ProgramOwn);
    RefreshScreen();
  }
}

void OnFilesDropped(const QString& localPath) {
  // The whole name: a cut-off path would name another file or none.
  if (MainFormEmu) MainFormEmu->setWindowTitle(localPath);
  if (LoadWithReport(NativePath(localPath))) RememberRecentFile(localPath);
}

void OpenCommand() {
  InPauseBracket([] {
    const QString previous = MainFormEmu ? MainFormEmu->OpenDialogFileName : QString();
    const QString chosen = AskOpenFileName(PathText(ProgramFolder), previous);
    if (!chosen.isEmpty() && MainFormEmu) MainFormEmu->OpenDialogFileName = chosen;
    const std::string path = NativePath(chosen);
    if (!chosen.isEmpty() && FileExists(path)) {
      if (LoadWithReport(path)) RememberRecentFile(chosen);
      RefreshScreen();
    }
    // As the dialog keeps its last file name, a cancel leaves the previous one.
    LastOpenedFile = NativePath(MainFormEmu ? MainFormEmu->OpenDialogFileName : chosen);
    if (MainFormEmu) MainFormEmu->MenuReOpen->setEnabled(!LastOpenedFile.empty());
  });
  UpdatePicture();
  PresentPicture();
}

void ReOpenCommand() {
  InPauseBracket([] {
    LoadWithReport(LastOpenedFile);
    RefreshScreen();
  });
}

void QuickOpenCommand() {
  // A missing quick save is passed over in silence; a damaged one is reported.
  InPauseBracket([] {
    if (FileExists(QuickSavePath())) LoadWithReport(QuickSavePath(), PathKind::ProgramOwn);
  });
}

void QuickSaveCommand() {
  InSavingPause([] {
    SaveSnapshotFile(QuickSavePath(), 1, PathKind::ProgramOwn);
    UpdateRecentSnapshots();
    AutoSaveHeld = false;  // the folder takes files again
  });
}

void SaveCommand() {
  InPauseBracket([] {
    const QString chosen = AskSaveFileName(PathText(ProgramFolder));
    if (!chosen.isEmpty()) {
      SaveToFile_(NativePath(chosen), 1, 0x31);
      AutoSaveHeld = false;
    }
  });
}

void FullResetCommand() {
  InPauseBracket([] {
    SaveSnapshotFile(OnResetPath(), 0, PathKind::ProgramOwn);
    ResetMachine();
  });
}

void QuickResetCommand() {
  InPauseBracket([] {
    SaveSnapshotFile(OnResetPath(), 0, PathKind::ProgramOwn);
    ResetAndStartRom();
  });
}

void SaveToVer1Command() {
  InSavingPause([] { SaveToFile_(ProgramFolder + "ver1.VokLVE", 1, 1, PathKind::ProgramOwn); });
}

void SaveToSavCommand(int variant) {
  InSavingPause([variant] {
    SaveToFile_(ProgramFolder + std::to_string(variant) + ".Sav", 2, static_cast<uint8_t>(variant),
                PathKind::ProgramOwn);
  });
}
