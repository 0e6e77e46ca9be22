// The registers and flags view's lines: captions, places, the value of each
// line in the machine now, its text, and the rule that marks a changed value.
#pragma once

#include <cstdint>
#include <string>

constexpr int RegisterLineCount = 18;

struct RegisterLine {
  const char* caption;  // "A:" .. "S:"
  int captionX, valueX, y;
  int hexDigits;        // 2 or 4; 0 for a flag, which reads "1" or "0"
};

// In refresh order: A, B, C, D, E, H, L, BC, DE, HL, PC, SP, F, then the flags
// C, P, Ac, Z, S.
extern const RegisterLine RegisterLines[RegisterLineCount];

uint32_t RegisterLineValue(int line);
// Puts a value into the register, pair or flag of a line (masked to its width).
void SetRegisterLineValue(int line, uint32_t value);
// "3F(63)" and the blanks that pad it (three to five), or "1"/"0" for a flag.
std::string RegisterValueText(int line, uint32_t value);

// What a recolouring refresh does with one line.
enum class RegisterRefresh : uint8_t { Leave, WriteChanged, WriteNormal };

struct RegisterLineState {
  uint32_t kept = 0;   // the value shown at the last recolouring refresh
  bool marked = false; // shown in the changed colour
};

// Keeps the new value and marks a changed one; unmarks an unchanged marked one.
RegisterRefresh CompareRegisterLine(RegisterLineState& state, uint32_t current);
