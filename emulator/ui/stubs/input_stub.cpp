// TEMPORARY: stands in for the keyboard, paste and character sets until they land.
#include "core/uI8080.h"
#include "input/uCharSet.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"

uint16_t LatinKeyTable[256];
uint16_t CyrillicKeyTable[256];
uint8_t PasteMode = 0;

void LoadKeyTables() {
  // One value, 0xFFFF, fills both tables, so the mode makes no difference to the code returned.
  for (int i = 0; i < 256; ++i) LatinKeyTable[i] = CyrillicKeyTable[i] = 0xFFFF;
}
uint16_t MatrixCodeForKey(uint8_t key) {
  // Bit 7 of the mode byte picks the table: 0x80 gives Cyrillic, 0x7F Latin.
  return (ReadMemory(KeyModeByteAddress) & 0x80) ? CyrillicKeyTable[key] : LatinKeyTable[key];
}
void KeyDown(uint8_t key) { SetMatrixKey(MatrixCodeForKey(key), 1); }
void KeyUp(uint8_t key) { SetMatrixKey(MatrixCodeForKey(key), 0); }
void ReleaseAllKeys() {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int k = 0; k < 256; ++k) SetMatrixKey(MatrixCodeForKey(static_cast<uint8_t>(k)), 0);
}
void PasteText(const std::string&, uint8_t mode) { PasteMode = mode; }
extern "C" {
uint8_t KoiToAnsi(uint8_t code) { return code; }
uint8_t AnsiToKoi(uint8_t ch) { return ch; }
}
