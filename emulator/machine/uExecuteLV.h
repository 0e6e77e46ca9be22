// Guest calls: a host runs the emulated processor on the window thread until a
// routine returns, a number of instructions has run or the program counter
// reaches an address, while the window keeps processing its messages.
#pragma once

#include <cstdint>

#include "vokemu.h"

extern uint8_t ExitUnderCloseForm;  // 1: closing the main window ends a running call
extern bool FormClosed;             // set once the main window has closed

// A running call ends as soon as this holds.
inline bool GuestCallAbort() { return ExitUnderCloseForm != 0 && FormClosed; }

// Where CallInMemLV places its imagined CALL; the routine returns to Mark + 3.
constexpr uint16_t CallInMemMark = 0x8000;

// One instruction of a paced guest call: a budget's worth of cycles waits for
// the window's next frame tick, and the window's events are pumped about once
// a frame meanwhile.
void StepPaced();

// Pump intervals of the unpaced calls, as fractions of a second.
constexpr uint64_t QuickCountPumpsPerSecond = 15;
constexpr uint64_t QuickAddressPumpsPerSecond = 1;
