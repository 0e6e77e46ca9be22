// The debugger's commands of the main window (Step, Step over, Step out, Run to
// cursor, Continue) and what the window does after each frame: a machine that
// stopped at a breakpoint is paused, and the debugger windows follow the machine.
#pragma once

#include <QString>
#include <cstdint>

void DebugStep();         // one instruction, while paused
void DebugStepOver();     // a call runs until it has returned; anything else is stepped
void DebugStepOut();      // runs until the routine the machine stands in has returned
void DebugRunToCursor();  // runs until the selected row of the assembler view
void DebugContinue();     // runs on from a stop
// One source line (lvasm's debug information): into calls, or over them. An
// instruction step where no source line holds the program counter.
void DebugLineStep(bool over);

// The memory, registers and assembler windows, created once after the main
// window; each starts as its stored mode says (hidden by default).
void CreateDebuggerWindows();
// Hides them, so that closing the main window ends the program.
void CloseDebuggerWindows();

// After every frame tick.
void DebugAfterFrame();
// The register, memory and assembler windows show the machine as it is now.
void RefreshDebugViews();

// File / Load labels: asks for a symbol file or a source and shows its labels
// in the listing. LoadLabelsFrom is the same for a path (false with a message).
void LoadLabelsCommand();
bool LoadLabelsFrom(const QString& path);

// After "Assemble and run..." loaded the rebuilt program: the breakpoints stay,
// those set by label or source line move to where those are now.
void KeepBreakpointsForRebuild();

// The debugger's menu items: enabled while paused, ticked while their window shows.
void UpdateDebugMenu();

// DebuggerStopActive (debug/uBreakpoints.h) tells a debugger's stop from a pause.

// The debugger's keys, the same in every window while the machine is paused:
// F7 step, F8 step over, Shift+F8 step out, F4 run to cursor, F5 continue,
// F2 toggles the breakpoint of the listing's selected row, Ctrl+G goes to an
// address in the listing. At a debugger stop the digit keys are refused instead
// of reopening snapshots. True when the key was taken.
bool DebugKey(uint16_t key, uint8_t shift);
inline bool DebugPausedKey(uint16_t key, uint8_t shift) { return DebugKey(key, shift); }
