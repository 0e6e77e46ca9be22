// KOI-7 (the computer's code, Cyrillic letters at 0x60..0x7E) and Windows-1251.
#include "uCharSet.h"
#include "vokemu.h"

#include <array>

namespace {

// The Cyrillic letters of KOI-7 in code order: ю а б ц д е ф г х и й к л м н о
// п я р с т у ж в ь ы з ш э щ ч, as Windows-1251 lower-case codes.
constexpr uint8_t KoiCyrillicLower[31] = {0xFE, 0xE0, 0xE1, 0xF6, 0xE4, 0xE5, 0xF4, 0xE3,
                                          0xF5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
                                          0xEF, 0xFF, 0xF0, 0xF1, 0xF2, 0xF3, 0xE6, 0xE2,
                                          0xFC, 0xFB, 0xE7, 0xF8, 0xFD, 0xF9, 0xF7};

constexpr std::array<uint8_t, 256> BuildKoiTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (c == 0 || c == 10 || c == 13) t[c] = static_cast<uint8_t>(c);
    else if (c <= 30) t[c] = ' ';
    else if (c == 31) t[c] = '_';
    else if (c == 39) t[c] = '`';
    else if (c <= 95) t[c] = static_cast<uint8_t>(c);
    else if (c <= 126) t[c] = KoiCyrillicLower[c - 96];
    else t[c] = ' ';
  }
  return t;
}

// The second table of the reverse search: Latin lower case at 65..90 and
// Cyrillic upper case at 96..126.
constexpr std::array<uint8_t, 256> BuildAlternateTable() {
  std::array<uint8_t, 256> t = BuildKoiTable();
  for (int c = 65; c <= 90; ++c) t[c] = static_cast<uint8_t>(c + 0x20);
  for (int c = 96; c <= 126; ++c) t[c] = static_cast<uint8_t>(KoiCyrillicLower[c - 96] - 0x20);
  return t;
}

constexpr std::array<uint8_t, 256> KoiTable = BuildKoiTable();
constexpr std::array<uint8_t, 256> AlternateTable = BuildAlternateTable();

}  // namespace

extern "C" {

uint8_t KoiToAnsi(uint8_t code) { return KoiTable[code]; }

uint8_t AnsiToKoi(uint8_t ch) {
  if (ch == 0 || ch == 10 || ch == 13) return ch;
  // The first position wins, so a character held twice takes its lowest code.
  for (int c = 1; c < 256; ++c)
    if (KoiTable[c] == ch) return static_cast<uint8_t>(c);
  for (int c = 1; c < 256; ++c)
    if (AlternateTable[c] == ch) return static_cast<uint8_t>(c);
  return 0;
}

}
