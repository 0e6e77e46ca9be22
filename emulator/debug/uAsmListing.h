// The assembler view's listing of memory: one instruction a row, built by a
// linear walk and kept as a snapshot of the bytes it was built from, so that
// the rows' texts are produced only when a row is shown.
#pragma once

#include <cstdint>
#include <string>

// The view's own spelling of every opcode (not the tape lister's).
extern const char* const AsmMnemonic[256];

struct AsmListingRow {
  uint16_t address;  // of the opcode
  uint8_t bytes[3];  // opcode and the two bytes after it (wrapping past 0xFFFF)
};

constexpr int AsmListingMaxRows = 65536;
constexpr int AsmListingColumns = 6;
constexpr int AsmProgressRows = 4080;  // the caption shows the count at every multiple

extern AsmListingRow AsmListingRows[AsmListingMaxRows];
extern int AsmListingCount;

// Lists the instructions that start at first..last (inclusive) of MainMemory,
// replacing the whole listing; `progress` (may be empty) is told each multiple
// of AsmProgressRows rows. Returns the number of rows. With `sync` (0..0xFFFF)
// an instruction that would run over that address is cut there, so a row starts
// at it: the program counter stays on the listed stream inside data.
int AssFromTo(int first, int last, void (*progress)(int rowsWritten), int sync = -1);

// True when memory no longer holds the bytes that the rows within `rows` of the
// row covering `address` were listed from.
bool AsmListingStaleNear(uint16_t address, int rows);

// Appends `value` as `digits` upper-case hexadecimal digits: the spelling of
// every number the debugger's texts show.
void AppendHex(std::string& out, unsigned value, int digits);
inline std::string HexText(unsigned value, int digits) {
  std::string text;
  AppendHex(text, value, digits);
  return text;
}

// Column 0 "0100:", 1 "C3 00 C0", 2 "JMP ", 3 "C000"; columns 4 and 5 are empty.
std::string AsmCellText(const AsmListingRow& row, int column);

// The row of the instruction that covers `address` (the last one starting at or
// before it), -1 when the listing is empty or starts after it.
int AsmRowOfAddress(uint16_t address);
// The row starting exactly at `address`, or -1.
int AsmRowStartingAt(uint16_t address);
