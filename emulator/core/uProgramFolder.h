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

// Settles ProgramFolder, InstalledDataFolder and the settings file's folder.
// With createFolder, creates ProgramFolder when it is the per-user folder (a
// headless run, which writes nothing there, passes false).
void InitProgramFolder(bool createFolder = true);

// The window's settings file (its options kept between runs): Settings.ini in
// the program folder, except for an installed copy, which keeps it where XDG
// puts settings: $XDG_CONFIG_HOME/vokemu/, by default ~/.config/vokemu/. The
// folder is made by whoever writes the file.
std::string SettingsFilePath();

// The settings folder as a pure function, for tests: the program folder
// chosen, whether it is the per-user data folder of an installed copy, and
// the values of XDG_CONFIG_HOME and HOME (null when unset).
std::string ChooseSettingsFolder(const std::string& programFolder, bool perUserCopy,
                                 const char* xdgConfigHome, const char* home);

// The rule above as a pure function, for tests: the executable's folder, the
// values of VOKEMU_HOME, XDG_DATA_HOME and HOME (null when unset), whether the
// executable's folder is writable and whether it lies in an installed tree.
std::string ChooseProgramFolder(const std::string& executableFolder, const char* vokemuHome,
                                const char* xdgDataHome, const char* home, bool folderWritable,
                                bool installedTree);
