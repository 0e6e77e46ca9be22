// ProgramFolder: the folder of the emulator's own files, ending in '/'. It is the
// executable's folder (the library's when hosted), or $VOKEMU_HOME when that is set.
#pragma once

#include <string>

extern std::string ProgramFolder;

// Settles ProgramFolder from $VOKEMU_HOME or the running executable, and reads
// the optional ROM variants found there.
void InitProgramFolder();
