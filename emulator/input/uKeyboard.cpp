// Key tables with their defaults, the key file, and key presses into the matrix.
#include "uKeyboard.h"


#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "texts/uIoErrorText.h"
#include "texts/uTextCatalogue.h"

uint16_t LatinKeyTable[256];
uint16_t CyrillicKeyTable[256];

namespace {
struct DefaultKey {
  uint8_t key;
  uint16_t latin, cyrillic;
};

// Latin: host letters press the keys of the same Latin letters. Cyrillic: host
// letters press the keys of the letters at their place on a Russian (JCUKEN)
// keyboard. Digit 6 and Home press the same key in both alphabets: the
// computer's keys for them do not change with the alphabet.
constexpr DefaultKey DefaultKeys[] = {
    {0x08, 0x23FF, 0x23FF},  // Backspace
    {0x09, 0x04FF, 0x04FF},  // Tab
    {0x0D, 0x13FF, 0x13FF},  // Enter
    {0x10, 0x70FF, 0x70FF},  // Shift
    {0x11, 0x61FF, 0x35FF},  // Ctrl: to Cyrillic letters; to Latin letters
    {0x12, 0x62FF, 0x62FF},  // Alt
    {0x1B, 0x40FF, 0x40FF},  // Esc
    {0x20, 0x30FF, 0x30FF},  // Space
    {0x21, 0x14FF, 0x14FF},  // Page Up
    {0x22, 0xFF10, 0xFF10},  // Page Down
    {0x23, 0x34FF, 0x34FF},  // End
    {0x24, 0xFF20, 0xFF20},  // Home
    {0x25, 0xFF32, 0xFF32},  // Left
    {0x26, 0xFF31, 0xFF31},  // Up
    {0x27, 0xFF30, 0xFF30},  // Right
    {0x28, 0xFF33, 0xFF33},  // Down
    {0x2D, 0x03FF, 0x03FF},  // Insert
    {0x30, 0x06FF, 0x06FF},  // 0
    {0x31, 0x47FF, 0x47FF},  // 1
    {0x32, 0x46FF, 0x46FF},  // 2
    {0x33, 0x45FF, 0x45FF},  // 3
    {0x34, 0x44FF, 0x44FF},  // 4
    {0x35, 0x43FF, 0x43FF},  // 5
    {0x36, 0x00FF, 0x00FF},  // 6
    {0x37, 0x01FF, 0x01FF},  // 7
    {0x38, 0x02FF, 0x02FF},  // 8
    {0x39, 0x07FF, 0x07FF},  // 9
    {0x41, 0x64FF, 0x67FF},  // A
    {0x42, 0x31FF, 0x75FF},  // B
    {0x43, 0x57FF, 0x77FF},  // C
    {0x44, 0x27FF, 0x65FF},  // D
    {0x45, 0x54FF, 0x56FF},  // E
    {0x46, 0x67FF, 0x64FF},  // F
    {0x47, 0x10FF, 0x63FF},  // G
    {0x48, 0x16FF, 0x20FF},  // H
    {0x49, 0x75FF, 0x11FF},  // I
    {0x4A, 0x52FF, 0x21FF},  // J
    {0x4B, 0x55FF, 0x22FF},  // K
    {0x4C, 0x22FF, 0x27FF},  // L
    {0x4D, 0x76FF, 0x73FF},  // M
    {0x4E, 0x53FF, 0x74FF},  // N
    {0x4F, 0x21FF, 0x12FF},  // O
    {0x50, 0x63FF, 0x17FF},  // P
    {0x51, 0x71FF, 0x52FF},  // Q
    {0x52, 0x20FF, 0x55FF},  // R
    {0x53, 0x77FF, 0x66FF},  // S
    {0x54, 0x74FF, 0x54FF},  // T
    {0x55, 0x56FF, 0x10FF},  // U
    {0x56, 0x26FF, 0x76FF},  // V
    {0x57, 0x65FF, 0x57FF},  // W
    {0x58, 0x73FF, 0x72FF},  // X
    {0x59, 0x66FF, 0x53FF},  // Y
    {0x5A, 0x17FF, 0x71FF},  // Z
    {0x70, 0xFF12, 0xFF12},  // F1
    {0x71, 0xFF13, 0xFF13},  // F2
    {0x72, 0xFF23, 0xFF23},  // F3
    {0x73, 0xFF22, 0xFF22},  // F4
    {0x74, 0xFF21, 0xFF21},  // F5
    {0x75, 0x41FF, 0x41FF},  // F6
    {0x76, 0x42FF, 0x42FF},  // F7
    {0x77, 0xFF03, 0xFF03},  // F8
    {0x78, 0xFF11, 0xFF11},  // F9
    {0x79, 0xFF02, 0xFF02},  // F10
    {0x7A, 0xFF01, 0xFF01},  // F11
    {0x7B, 0xFF00, 0xFF00},  // F12
    {0xBA, 0x15FF, 0x26FF},  // ;
    {0xBB, 0x72FF, 0x37FF},  // =
    {0xBC, 0x37FF, 0x31FF},  // ,
    {0xBD, 0x05FF, 0x05FF},  // -
    {0xBE, 0x24FF, 0x32FF},  // .
    {0xBF, 0x36FF, 0x36FF},  // /
    {0xC0, 0x60FF, 0x60FF},  // `
    {0xDB, 0x11FF, 0x16FF},  // [
    {0xDC, 0x25FF, 0x24FF},  // '\'
    {0xDD, 0x12FF, 0x15FF},  // ]
    {0xDE, 0x32FF, 0x25FF},  // '
};

void ClearKeyTables() {
  for (int i = 0; i < 256; ++i) LatinKeyTable[i] = CyrillicKeyTable[i] = NoMatrixKey;
}
}  // namespace

std::string KeyFilePath() { return ProgramFolder + "VOKEmulator.key"; }

void SetDefaultKeyTables() {
  ClearKeyTables();
  for (const DefaultKey& k : DefaultKeys) {
    LatinKeyTable[k.key] = k.latin;
    CyrillicKeyTable[k.key] = k.cyrillic;
  }
}

void LoadKeyTables() {
  SetDefaultKeyTables();
  const std::string path = KeyFilePath();
  // Read it whole before touching the tables, so a broken file keeps the defaults.
  uint8_t bytes[KeyFileSize];
  size_t got = 0;
  int openError = 0;
  if (!ReadFilePrefix(path, bytes, sizeof bytes, got, nullptr, &openError, PathKind::ProgramOwn)) {
    if (openError == ENOENT || openError == ENOTDIR) return;  // no key file: the defaults stay
    errno = openError;
    throw IoErrorFromErrno(path);
  }
  if (got < sizeof bytes) throw IoError(path, Text(TextId::SysReadPastEnd));
  for (int i = 0; i < 256; ++i) {
    LatinKeyTable[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    CyrillicKeyTable[i] = static_cast<uint16_t>(bytes[512 + 2 * i] | (bytes[513 + 2 * i] << 8));
  }
}

void SaveKeyTables() {
  uint8_t bytes[KeyFileSize];
  for (int i = 0; i < 256; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(LatinKeyTable[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(LatinKeyTable[i] >> 8);
    bytes[512 + 2 * i] = static_cast<uint8_t>(CyrillicKeyTable[i]);
    bytes[513 + 2 * i] = static_cast<uint8_t>(CyrillicKeyTable[i] >> 8);
  }
  ReplaceFile(KeyFilePath(), bytes, sizeof bytes, PathKind::ProgramOwn);
}

uint16_t MatrixCodeForKey(uint8_t key) {
  return (ReadMemory(KeyModeByteAddress) & 0x80) ? CyrillicKeyTable[key] : LatinKeyTable[key];
}

uint16_t HeldMatrixCodes[256] = {};

namespace {
struct HeldCodesStart {
  HeldCodesStart() {
    for (uint16_t& code : HeldMatrixCodes) code = NoMatrixKey;
  }
} const heldCodesStart;
}  // namespace

namespace {
// Per held key, the modifiers (bit 0 Shift, 1 Ctrl, 2 Alt) that were down when
// it was pressed; per modifier, whether the host has let go of it.
uint8_t PressedUnder[256] = {};
bool ModifierReleased[3] = {};

uint8_t ModifiersDown() {
  uint8_t mask = 0;
  for (int m = 0; m < 3; ++m)
    if (HeldMatrixCodes[0x10 + m] != NoMatrixKey && !ModifierReleased[m]) mask |= 1u << m;
  return mask;
}

bool HeldUnder(int modifier) {
  for (int k = 0; k < 256; ++k)
    if (!IsModifierKey(static_cast<uint8_t>(k)) && HeldMatrixCodes[k] != NoMatrixKey &&
        (PressedUnder[k] & (1u << modifier)))
      return true;
  return false;
}

void ReleaseNow(uint8_t key) {
  const uint16_t held = HeldMatrixCodes[key];
  SetMatrixKey(held != NoMatrixKey ? held : MatrixCodeForKey(key), 0);
  HeldMatrixCodes[key] = NoMatrixKey;
  PressedUnder[key] = 0;
}
}  // namespace

// The code is taken at the press and kept: the key that a press sets may switch
// the alphabet (Ctrl does), and the release must still find the key it set.
void KeyDown(uint8_t key) {
  if (IsModifierKey(key)) ModifierReleased[key - 0x10] = false;
  if (HeldMatrixCodes[key] == NoMatrixKey) {
    HeldMatrixCodes[key] = MatrixCodeForKey(key);
    PressedUnder[key] = IsModifierKey(key) ? 0 : ModifiersDown();
  }
  SetMatrixKey(HeldMatrixCodes[key], 1);
}

void KeyUp(uint8_t key) {
  if (IsModifierKey(key)) {
    const int m = key - 0x10;
    if (HeldMatrixCodes[key] != NoMatrixKey && HeldUnder(m)) {
      ModifierReleased[m] = true;  // let go with the last key pressed under it
      return;
    }
    ModifierReleased[m] = false;
    ReleaseNow(key);
    return;
  }
  ReleaseNow(key);
  for (int m = 0; m < 3; ++m)
    if (ModifierReleased[m] && !HeldUnder(m)) {
      ModifierReleased[m] = false;
      ReleaseNow(static_cast<uint8_t>(0x10 + m));
    }
}

bool ModifierReleasePending() {
  return ModifierReleased[0] || ModifierReleased[1] || ModifierReleased[2];
}

void ReleaseAllKeys() {
  for (int key = 0; key < 256; ++key) {
    const uint8_t k = static_cast<uint8_t>(key);
    if (HeldMatrixCodes[k] != NoMatrixKey) SetMatrixKey(HeldMatrixCodes[k], 0);
    HeldMatrixCodes[k] = NoMatrixKey;
    PressedUnder[k] = 0;
    SetMatrixKey(MatrixCodeForKey(k), 0);
  }
  for (bool& released : ModifierReleased) released = false;
}

void TakeKeyboardState(KeyboardState& state) {
  std::memcpy(state.HeldCodes, HeldMatrixCodes, sizeof state.HeldCodes);
  std::memcpy(state.PressedUnder, PressedUnder, sizeof state.PressedUnder);
  for (int m = 0; m < 3; ++m) state.ModifierReleased[m] = ModifierReleased[m] ? 1 : 0;
}

void PutKeyboardState(const KeyboardState& state) {
  std::memcpy(HeldMatrixCodes, state.HeldCodes, sizeof HeldMatrixCodes);
  std::memcpy(PressedUnder, state.PressedUnder, sizeof PressedUnder);
  for (int m = 0; m < 3; ++m) ModifierReleased[m] = state.ModifierReleased[m] != 0;
}
