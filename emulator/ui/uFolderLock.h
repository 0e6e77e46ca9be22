// One window a program folder: the stand-alone window holds a lock file in its
// folder for as long as it runs. A second window on the same folder says so and
// runs read-only (nothing of the folder written: no automatic snapshots, no
// settings) or does not start. A lock left by a window that crashed names a
// process that is gone, and is taken over.
#pragma once

#include <QString>

enum class FolderBusyAnswer { ReadOnly, Quit };

// Takes the folder's lock (ProgramFolder + "vokemu.lock"); when another window
// holds it, asks AskFolderBusy. False: the user chose to quit.
bool ClaimProgramFolder();
// Lets the lock go (the window is going away).
void ReleaseProgramFolder();

// This window shares its folder with another one and writes nothing there.
extern bool FolderReadOnly;

// The question, replaceable by tests: a message box by default.
extern FolderBusyAnswer (*AskFolderBusy)(const QString& text);
