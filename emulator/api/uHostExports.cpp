// The exports a host uses to talk with the library itself rather than with
// the machine: its version, where its messages go, and the last error.
#include <string>

#include "core/uHostBoundary.h"
#include "input/uKeyScript.h"
#include "input/uPaste.h"
#include "uTextResult.h"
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

int32_t VokKeyCode(const char* name) {
  uint8_t key = 0;
  if (!name || !KeyByName(name, key)) return -1;
  return key;
}

uint8_t VokTypable(uint8_t ch1251) {
  if (ch1251 == '\n') return 1;  // PasteString types it as Enter
  PasteKey how;
  return FindPasteKey(ch1251, how) ? 1 : 0;
}
}
