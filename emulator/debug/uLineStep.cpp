/*
 * Runs the machine instruction by instruction until it reaches the start of another source line.
 * BeginLineStep remembers the starting line, then RunLineStep is called repeatedly. When it
 * answers RunCall, the caller runs the machine and asks LineStepCallReturned before going on. The
 * state between these calls lives in one record, so only one step can be under way.
 */
#include "uLineStep.h"

#include "core/uI8080.h"
#include "core/uOpcodeLengths.h"
#include "uBreakpoints.h"
#include "uDebugLines.h"
#include "uWatch.h"

namespace {
struct Step {
  bool active = false;
  bool over = false;
  int file = -1;
  int line = -1;
  int32_t callReturn = -1;  // the address after a call run at full speed
  int32_t callSP = -1;
  bool returned = false;  // a call run at full speed came back: look before stepping
} Current;

// Where a call instruction goes: its operand, or the restart's address.
uint16_t CallTarget(uint8_t opcode) {
  // A restart holds its target in bits 3 to 5: CF & 38 gives 0008.
  if ((opcode & 0xC7) == 0xC7) return opcode & 0x38;
  return static_cast<uint16_t>(ReadMemory(static_cast<uint16_t>(RgPC + 1)) |
                               (ReadMemory(static_cast<uint16_t>(RgPC + 2)) << 8));
}

bool OnAnotherLine() {
  const DebugLineRange* line = DebugLineAt(RgPC);
  // Only the first byte of a range counts, so a return into the middle of a caller's line does not
  // end the step there.
  return line && line->Address == RgPC && (line->File != Current.file || line->Line != Current.line);
}
}  // namespace

bool BeginLineStep(bool over) {
  const DebugLineRange* line = DebugLineAt(RgPC);
  if (!line) return false;
  Current = Step{true, over, line->File, line->Line};
  return true;
}

LineStepResult RunLineStep(uint32_t budget) {
  if (Current.returned) {
    // The call's return address may begin the next line already.
    Current.returned = false;
    if (OnAnotherLine()) {
      Current.active = false;
      return LineStepResult::NewLine;
    }
  }
  for (uint32_t i = 0; i < budget; ++i) {
    const uint8_t opcode = ReadMemory(RgPC);
    // Code without source lines is run at full speed even when stepping into calls.
    if (IsCallOpcode(opcode) && (Current.over || !DebugLineAt(CallTarget(opcode)))) {
      Current.callReturn = (RgPC + OpcodeLength[opcode]) & 0xFFFF;
      Current.callSP = RgSP & 0xFFFF;
      PrepareStepOver();
      return LineStepResult::RunCall;
    }
    StepInstruction();
    // Tested before the breakpoint, so a breakpoint on the first byte of a new line ends the step
    // as NewLine and its hit is not counted here.
    if (OnAnotherLine()) {
      Current.active = false;
      return LineStepResult::NewLine;
    }
    if (BreakpointAt[RgPC] && BreakpointTakes(RgPC)) {
      Current.active = false;
      return LineStepResult::Breakpoint;
    }
    if (IsReturnOpcode(opcode) && !DebugLineAt(RgPC)) {
      Current.active = false;
      return LineStepResult::LeftSource;
    }
  }
  return LineStepResult::Running;
}

bool LineStepCallReturned() {
  // The stack pointer tells the awaited return from a deeper recursive call that reaches the same
  // address with a lower SP.
  const bool returned = Current.active && RgPC == Current.callReturn && (RgSP & 0xFFFF) >= Current.callSP &&
                        TempStopAddress < 0 && !BreakpointAt[RgPC];
  Current.callReturn = Current.callSP = -1;
  Current.returned = returned;
  if (!returned) Current.active = false;
  return returned;
}

bool LineStepActive() { return Current.active; }

void EndLineStep() { Current = Step{}; }
