// Stepping by source line, for a debugger that shows the program's source:
// single instructions until the machine stands on the first byte of another
// line. A call stepped over runs at full speed instead (the machine resumed
// up to the temporary stop after it), so a routine that waits for a key or
// loops for seconds behaves as it does when the program runs.
#pragma once

#include <cstdint>

enum class LineStepResult {
  NewLine,     // the machine stands on another line: the step is over
  Breakpoint,  // a breakpoint stopped the step on the way
  LeftSource,  // a return went to code no source line holds
  RunCall,     // resume the machine; after it stops, ask LineStepCallReturned
  Running,     // the budget ran out on the same line: call again
};

// Begins a step from the line at RgPC; `over` steps over calls (F8), else
// into them (F7), where a call into code without source lines is stepped
// over all the same. False when no source line holds RgPC.
bool BeginLineStep(bool over);
// At most `budget` instructions of the step.
LineStepResult RunLineStep(uint32_t budget);
// After a RunCall's run stopped: true when it stopped on the call's return, so
// the step goes on with RunLineStep; false when something else (a breakpoint,
// a watchpoint) stopped it, which ends the step.
bool LineStepCallReturned();
bool LineStepActive();
void EndLineStep();
