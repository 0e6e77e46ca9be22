// Host keys (Windows virtual-key codes 0..255) to the computer's key matrix,
// through a Latin and a Cyrillic table chosen by the ROM's keyboard-mode byte.
#pragma once

#include <cstdint>
#include <string>

extern uint16_t LatinKeyTable[256];
extern uint16_t CyrillicKeyTable[256];
constexpr uint16_t KeyModeByteAddress = 0xBE1D;

// Defaults, then ProgramFolder + "VOKEmulator.key" when present.
void LoadKeyTables();
uint16_t MatrixCodeForKey(uint8_t key);
void KeyDown(uint8_t key);
void KeyUp(uint8_t key);
void ReleaseAllKeys();
