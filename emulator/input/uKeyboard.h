// Host keys (Windows virtual-key codes 0..255) to the computer's key matrix,
// through a Latin and a Cyrillic table chosen by the ROM's keyboard-mode byte.
#pragma once

#include <cstdint>
#include <string>

extern uint16_t LatinKeyTable[256];
extern uint16_t CyrillicKeyTable[256];
constexpr uint16_t KeyModeByteAddress = 0xBE1D;
constexpr uint16_t NoMatrixKey = 0xFFFF;
constexpr int KeyFileSize = 1024;  // 256 Latin then 256 Cyrillic words, little-endian

// ProgramFolder + "VOKEmulator.key".
std::string KeyFilePath();

// Both tables to their built-in defaults.
void SetDefaultKeyTables();

// Defaults, then the key file when it exists. A key file that exists but cannot
// be read, or holds fewer than 1,024 bytes, leaves the defaults in place and
// throws IoError; the caller shows it and goes on starting.
void LoadKeyTables();

// The table entry for the host key under the alphabet the ROM is in now
// (bit 7 of the byte at 0xBE1D: Cyrillic).
uint16_t MatrixCodeForKey(uint8_t key);

// Writes both tables as they are now to the key file (atomically; an IoError
// when it cannot be written). The Settings' key mapping uses it.
void SaveKeyTables();

// Host key pressed / released while the machine runs. A release lets go of the
// matrix keys that its press set, whichever alphabet the ROM is in by then.
// Shift, Ctrl and Alt stay down in the matrix until every key pressed under
// them has been released: people let go of Shift a little before the key, and
// the ROM would otherwise take the key, unshifted, for a second one.
void KeyDown(uint8_t key);
void KeyUp(uint8_t key);

// Shift, Ctrl and Alt (host keys 0x10..0x12).
constexpr bool IsModifierKey(uint8_t key) { return key >= 0x10 && key <= 0x12; }
// A modifier is released by the host but still held in the matrix.
bool ModifierReleasePending();

// The matrix code each held host key pressed (NoMatrixKey: not held).
extern uint16_t HeldMatrixCodes[256];

// Releases every held key's matrix code and the matrix code of every host key
// 0..255 under the present alphabet (on pause and around a paste).
void ReleaseAllKeys();

// What the keyboard module keeps besides the matrix: the matrix code each held
// host key pressed, the modifiers each was pressed under, and the modifiers the
// host let go of that stay held. A machine state carries it.
struct KeyboardState {
  uint16_t HeldCodes[256];
  uint8_t PressedUnder[256];  // bit 0 Shift, 1 Ctrl, 2 Alt
  uint8_t ModifierReleased[3];
};
void TakeKeyboardState(KeyboardState& state);
void PutKeyboardState(const KeyboardState& state);
