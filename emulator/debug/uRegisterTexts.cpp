/*
 * Reads, writes and formats the lines of the register view, addressed by line number.
 * RegisterLineValue and SetRegisterLineValue map a number to a register, a pair or one bit of RgF,
 * and RegisterValueText lays the value out by the digit count in RegisterLines.
 * CompareRegisterLine works on a state that the caller keeps for a line between refreshes, and its
 * answer tells how to redraw it.
 */
#include "uRegisterTexts.h"

#include <cstdio>

#include "core/uI8080.h"

// The position in this table is the line number used by both switches below, so a line moved here
// has to move there too.
const RegisterLine RegisterLines[RegisterLineCount] = {
    {"A:", 8, 24, 8, 2},      {"B:", 8, 24, 24, 2},     {"C:", 8, 24, 40, 2},
    {"D:", 8, 24, 56, 2},     {"E:", 8, 24, 72, 2},     {"H:", 8, 24, 88, 2},
    {"L:", 8, 24, 104, 2},    {"BC:", 96, 120, 8, 4},   {"DE:", 96, 120, 24, 4},
    {"HL:", 96, 120, 40, 4},  {"PC:", 96, 120, 64, 4},  {"SP:", 96, 120, 80, 4},
    {"F:", 96, 120, 104, 2},  {"C:", 208, 224, 8, 0},   {"P:", 208, 224, 24, 0},
    {"Ac:", 208, 224, 40, 0}, {"Z:", 208, 224, 56, 0},  {"S:", 208, 224, 72, 0},
};

uint32_t RegisterLineValue(int line) {
  auto pair = [](int32_t high, int32_t low) {
    return static_cast<uint32_t>((high & 0xFF) * 256 + (low & 0xFF));
  };
  auto flag = [](unsigned bit) { return (static_cast<uint32_t>(RgF) & bit) != 0 ? 1u : 0u; };
  switch (line) {
    case 0: return static_cast<uint32_t>(RgA);
    case 1: return static_cast<uint32_t>(RgB);
    case 2: return static_cast<uint32_t>(RgC);
    case 3: return static_cast<uint32_t>(RgD);
    case 4: return static_cast<uint32_t>(RgE);
    case 5: return static_cast<uint32_t>(RgH);
    case 6: return static_cast<uint32_t>(RgL);
    case 7: return pair(RgB, RgC);
    case 8: return pair(RgD, RgE);
    case 9: return pair(RgH, RgL);
    case 10: return RgPC;
    case 11: return static_cast<uint32_t>(RgSP);
    case 12: return static_cast<uint32_t>(RgF);
    case 13: return flag(0x01);
    case 14: return flag(0x04);
    case 15: return flag(0x10);
    case 16: return flag(0x40);
    case 17: return flag(0x80);
    default: return 0;
  }
}

void SetRegisterLineValue(int line, uint32_t value) {
  const int32_t low = static_cast<int32_t>(value & 0xFF);
  const int32_t high = static_cast<int32_t>((value >> 8) & 0xFF);
  constexpr uint8_t flagBits[] = {0x01, 0x04, 0x10, 0x40, 0x80};
  switch (line) {
    case 0: RgA = low; break;
    case 1: RgB = low; break;
    case 2: RgC = low; break;
    case 3: RgD = low; break;
    case 4: RgE = low; break;
    case 5: RgH = low; break;
    case 6: RgL = low; break;
    case 7: RgB = high; RgC = low; break;
    case 8: RgD = high; RgE = low; break;
    case 9: RgH = high; RgL = low; break;
    case 10: RgPC = static_cast<uint16_t>(value); break;
    case 11: RgSP = static_cast<int32_t>(value & 0xFFFF); break;
    case 12: RgF = low; break;
    case 13: case 14: case 15: case 16: case 17: {
      const uint8_t bit = flagBits[line - 13];
      RgF = value ? (RgF | bit) : (RgF & ~bit & 0xFF);
      break;
    }
    default: break;
  }
}

std::string RegisterValueText(int line, uint32_t value) {
  if (line < 0 || line >= RegisterLineCount) return {};
  const int digits = RegisterLines[line].hexDigits;
  if (digits == 0) return value != 0 ? "1" : "0";
  // Cutting the value to the line's width keeps the hexadecimal part at exactly 2 or 4 characters,
  // which the count of decimal digits below depends on.
  const uint32_t shown = digits == 2 ? (value & 0xFF) : (value & 0xFFFF);
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%0*X(%u)", digits, shown, shown);
  // The blanks keep a shrinking text from leaving a shorter label behind: the
  // widest decimal of the line gets three, each digit fewer one more, up to five.
  const int decimalDigits = n - digits - 2;
  const int widest = digits == 2 ? 3 : 5;
  // For "3F(63)" n is 6, which leaves 2 decimal digits and 3 + 3 - 2 = 4 blanks.
  int blanks = 3 + widest - decimalDigits;
  if (blanks > 5) blanks = 5;
  return std::string(text, static_cast<size_t>(n)) + std::string(static_cast<size_t>(blanks), ' ');
}

// The mark lasts for one unchanged refresh. From a kept 0, the values 5, 5, 5 give WriteChanged,
// WriteNormal and Leave, while a value that differs at each refresh stays marked.
RegisterRefresh CompareRegisterLine(RegisterLineState& state, uint32_t current) {
  if (current != state.kept) {
    state.kept = current;
    state.marked = true;
    return RegisterRefresh::WriteChanged;
  }
  if (state.marked) {
    state.marked = false;
    return RegisterRefresh::WriteNormal;
  }
  return RegisterRefresh::Leave;
}
