// The debugger for hosts: breakpoints with conditions, watchpoints and the
// reason of the last stop. A stop pauses the machine as in the window; guest
// calls end at it.
#include <string>

#include "core/uHooks.h"
#include "core/uHostBoundary.h"
#include "debug/uBreakpoints.h"
#include "debug/uWatch.h"
#include "uTextResult.h"
#include "vokemu.h"

extern "C" {
int VokSetBreakpoint(uint16_t address, const char* condition) {
  if (!HostCallAllowed("VokSetBreakpoint", false)) return 0;
  std::string error;
  // A 0 has two causes: a refused call, which returns before this line, or a breakpoint that
  // SetBreakpoint rejects, and then its error text is shown.
  if (SetBreakpoint(address, TextArg(condition), error)) return 1;
  HookShowMessage("breakpoint condition: " + error, MessageKind::Warning);
  return 0;
}

int VokSetBreakpointAt(const char* where, const char* condition) {
  if (!HostCallAllowed("VokSetBreakpointAt", false)) return 0;
  std::string error;
  if (SetBreakpointAt(TextArg(where), TextArg(condition), error)) return 1;
  HookShowMessage("breakpoint: " + error, MessageKind::Warning);
  return 0;
}

void VokClearBreakpoint(uint16_t address) {
  if (HostCallAllowed("VokClearBreakpoint", false)) RemoveBreakpoint(address);
}

void VokClearBreakpoints(void) {
  if (HostCallAllowed("VokClearBreakpoints", false)) ClearBreakpoints();
}

int VokSetWatchpoint(uint16_t start, uint32_t length, uint8_t kind) {
  if (!HostCallAllowed("VokSetWatchpoint", false)) return 0;
  std::string error;
  if (AddWatchpoint(start, length, kind, error)) return 1;
  HookShowMessage("watchpoint: " + error, MessageKind::Warning);
  return 0;
}

void VokClearWatchpoints(void) {
  if (HostCallAllowed("VokClearWatchpoints", false)) ClearWatchpoints();
}

const char* VokStopReason(void) {
  // Static because the returned pointer has to outlive the call. The next accepted call assigns
  // the string again, so a host copies the text before it asks a second time.
  static std::string shown;
  if (!HostCallAllowed("VokStopReason", false)) return "";
  shown = StopReason;
  return shown.c_str();
}
}

extern "C" uint8_t VokStopped(void) {
  if (!HostCallAllowed("VokStopped", false)) return 0;
  // The || binds tighter than ?:, so the whole test picks 1 or 0. A plain pause does not count:
  // Paused 1 with DebugStopped 0 and DebuggerStopActive false gives 0.
  return DebugStopped != 0 || (Paused != 0 && DebuggerStopActive) ? 1 : 0;
}
