// ProgramFolder: the folder of the emulator's own files, ending in '/'.
//  - $VOKEMU_HOME when that is set;
//  - otherwise the executable's folder (the library's when hosted), when it is a folder of our own (a build
//    folder or a portable copy: writable and not part of an installed tree);
//  - otherwise (an installed copy) $XDG_DATA_HOME/vokemu/, by default
//    ~/.local/share/vokemu/, created on first start.
#pragma once

#include <string>

extern std::string ProgramFolder;

// The read-only data of an installed copy (<prefix>/share/vokemu/, ending in
// '/'): the sample programs and their index. Empty for a build or portable copy.
extern std::string InstalledDataFolder;

// Settles ProgramFolder and InstalledDataFolder, creates ProgramFolder when it
// is the per-user folder.
void InitProgramFolder();

// The window's settings file (its options kept between runs).
std::string SettingsFilePath();

// The rule above as a pure function, for tests: the executable's folder, the
// values of VOKEMU_HOME, XDG_DATA_HOME and HOME (null when unset), whether the
// executable's folder is writable and whether it lies in an installed tree.
std::string ChooseProgramFolder(const std::string& executableFolder, const char* vokemuHome,
                                const char* xdgDataHome, const char* home, bool folderWritable,
                                bool installedTree);
