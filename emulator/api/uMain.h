// Starting the emulator: stand-alone (the program) or hosted (a program that
// loads the library and drives it).
#pragma once

#include "vokemu.h"

// StartEmulator, InitDLL, WaitClose, QuickResetComp and
// QuickResetCompAndRetRgPCD7D9 are declared in vokemu.h. The stand-alone start
// ends the process with a non-zero status when the start fails (bad option,
// file that cannot be loaded).

// The options the stand-alone start sets before the window is created.
void SetStandAloneOptions();
