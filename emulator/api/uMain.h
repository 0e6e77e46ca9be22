// Starting the emulator: stand-alone (the program) or hosted (a program that
// loads the library and drives it).
#pragma once

#define VOKEMU_EXPORT __attribute__((visibility("default")))

extern "C" {
// The stand-alone start: reads the process's command line, sets the
// stand-alone options, runs the window until it closes. Ends the process with
// a non-zero status when the start fails (bad option, file that cannot be loaded).
VOKEMU_EXPORT void StartEmulator();
// The hosted start: creates the main window, shows it and returns.
VOKEMU_EXPORT void InitDLL();
// Lets the window work until it has been closed.
VOKEMU_EXPORT void WaitClose();
}

// The options the stand-alone start sets before the window is created.
void SetStandAloneOptions();
