// The exports a host uses to talk with the library itself rather than with
// the machine: its version, where its messages go, and the last error.
#include <string>

#include "core/uHostBoundary.h"
#include "vokemu.h"

extern "C" {
const char* VokVersion(void) { return VOKEMU_VERSION; }

void VokSetMessageHandler(VokMessageHandler handler, void* user) {
  SetHostMessageHandler(handler, user);
}

const char* VokLastError(void) {
  // Each thread gets its own copy, valid until its next call.
  thread_local std::string copy;
  copy = HostLastError();
  return copy.c_str();
}

void VokClearError(void) { ClearHostLastError(); }
}
