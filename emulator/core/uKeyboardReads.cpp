/*
 * Defines the record of keyboard reads and puts it back to its starting values.
 */
#include "uKeyboardReads.h"

uint32_t KeyboardLineRuns[KeyboardLineCount];
int8_t KeyboardLineInRead[2] = {-1, -1};
uint16_t KeyboardReaderPC = 0;
bool KeyboardEverRead = false;
bool KeyboardMainRunMixed = false;

void ClearKeyboardReads() {
  for (uint32_t& runs : KeyboardLineRuns) runs = 0;
  // Minus one, since 0 is a real line.
  KeyboardLineInRead[0] = KeyboardLineInRead[1] = -1;
  KeyboardReaderPC = 0;
  KeyboardEverRead = false;
  KeyboardMainRunMixed = false;
}
