// Starting the emulator: stand-alone (the program) or hosted (a program that
// loads the library and drives it).
#pragma once

#include "vokemu.h"

// StartEmulator, InitDLL, WaitClose, QuickResetComp and
// QuickResetCompAndRetRgPCD7D9 are declared in vokemu.h. The stand-alone start
// returns the program's exit status (non-zero when the start fails: a bad
// option, no display, no ROM images); it never ends the process itself.

// The options the stand-alone start sets before the window is created.
void SetStandAloneOptions();
