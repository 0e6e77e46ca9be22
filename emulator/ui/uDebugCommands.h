// The debugger's commands of the main window (Step, Step over, Run to cursor,
// Continue) and what the window does after each frame: a machine that stopped
// at a breakpoint is paused, and the debugger windows show where it stands.
#pragma once

#include <cstdint>

void DebugStep();         // one instruction, while paused
void DebugStepOver();     // a call runs until it has returned; anything else is stepped
void DebugRunToCursor();  // runs until the selected row of the assembler view
void DebugContinue();     // runs on from a stop

// The memory, registers and assembler windows, created once after the main
// window; each starts as its stored mode says (hidden by default).
void CreateDebuggerWindows();

// After every frame tick.
void DebugAfterFrame();
// The register, memory and assembler windows show the machine as it is now.
void RefreshDebugViews();
// Keys while paused: F7 steps, F8 steps over. True when the key was one of them.
bool DebugPausedKey(uint16_t key, uint8_t shift);
