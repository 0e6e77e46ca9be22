// The window's work with files: the file commands, the automatic snapshots,
// the resumption of the last run, the command-line file, dropped files and
// the recent-snapshot digit keys.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "io/uFileIo.h"

extern std::string LastOpenedFile;
extern std::string
    RecentSnapshots[10];  // 0: on-pause snapshot; 1..9: auto-save copies, oldest first

// LoadFromFile, and when it refuses the file a message naming the file and
// the reason (the machine stays as it was).
// `kind` is ProgramOwn for the program's own snapshots.
bool LoadWithReport(const std::string& path, PathKind kind = PathKind::UserNamedFile);
// After a load that worked: the loader's warning (a short tape image), if any,
// with the file's name.
void ReportLoadWarning(const std::string& path);

// The snapshot and dump files in ProgramFolder.
std::string QuickSavePath();
std::string AutoSavePath();  // the minute's automatic snapshot
// An automatic snapshot could not be written: they wait until a save succeeds.
extern bool AutoSaveHeld;
std::string OnPausePath();
std::string OnResetPath();
std::string OnClosePath();
// Where a last session that could not be restored is kept.
std::string DamagedOnClosePath();

// The start's machine: the command line's file, else the last session, else
// a reset. A file that cannot be loaded is reported once the window shows, and
// the window goes on with BASIC; true (false is kept for a start that cannot go on).
bool StartWithFiles();
void UpdateRecentSnapshots();
void OnPausedByCommand();
void OnAutoSaveTick();
void OnClosing();
void PausedKey(uint16_t key, uint8_t shift);
// Half a second back (while paused), the picture redrawn; false at the oldest
// state. The machine is put back exactly, but no host key is held now, so the
// keys held then are let go.
bool RewindStepInWindow();
void OnFilesDropped(const QString& localPath);

void OpenCommand();
void ReOpenCommand();
void QuickOpenCommand();
void QuickSaveCommand();
void SaveCommand();
void FullResetCommand();
void QuickResetCommand();
void SaveToVer1Command();
void SaveToSavCommand(int variant);  // "1.Sav".."4.Sav"

// The dialogs, replaceable so that the commands can run without a person.
// Each returns the chosen native path, or an empty text when cancelled.
extern QString (*AskOpenFileName)(const QString& startFolder, const QString& previous);
extern QString (*AskSaveFileName)(const QString& startFolder);

// A native path (file-system bytes) from and to Qt's text.
std::string NativePath(const QString& path);
QString PathText(const std::string& nativePath);
