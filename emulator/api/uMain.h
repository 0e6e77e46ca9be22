// Starting the emulator: stand-alone (the program) or hosted (a program that
// loads the library and drives it).
#pragma once

#include "../core/uExport.h"

extern "C" {
// The stand-alone start: reads the process's command line, sets the
// stand-alone options, runs the window until it closes. Ends the process with
// a non-zero status when the start fails (bad option, file that cannot be loaded).
VOKEMU_EXPORT void StartEmulator();
// The hosted start: creates the main window, shows it and returns.
VOKEMU_EXPORT void InitDLL();
// Lets the window work until it has been closed.
VOKEMU_EXPORT void WaitClose();
// Reset, then the ROM's start-up unpaced: 2,000,000 instructions, or until the
// ROM arrives at 0xD7D9.
VOKEMU_EXPORT void QuickResetComp();
VOKEMU_EXPORT void QuickResetCompAndRetRgPCD7D9();
}

// The options the stand-alone start sets before the window is created.
void SetStandAloneOptions();
