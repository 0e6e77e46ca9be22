/*
 * Puts a watch in front of the keyboard ports: a read is first noted against the matrix line
 * selected at that moment, then answered from the matrix.
 */
#include "uKeyboardReads.h"

#include "core/uKeyboardPorts.h"
#include "core/uPortDevices.h"

uint32_t KeyboardLineRuns[KeyboardLineCount];
int8_t KeyboardLineInRead[2] = {-1, -1};
uint16_t KeyboardReaderPC = 0;
bool KeyboardEverRead = false;
bool KeyboardMainRunMixed = false;

void ClearKeyboardReads() {
  for (uint32_t& runs : KeyboardLineRuns) runs = 0;
  KeyboardLineInRead[0] = KeyboardLineInRead[1] = -1;
  KeyboardReaderPC = 0;
  KeyboardEverRead = false;
  KeyboardMainRunMixed = false;
}

namespace {
uint8_t KeyboardPortRead(void*, int port, uint16_t pc) {
  if (port == 0) {
    NoteKeyboardRead(0, MainLineRead(Ports[0xD0]), pc);
    return ReadMainKeyboardPort();
  }
  NoteKeyboardRead(1, ExtraLineRead(Ports[0xD2]), pc);
  return ReadExtraKeyboardPort();
}
}  // namespace

void WireKeyboardReads() { KeyboardPort = {KeyboardPortRead, nullptr}; }
