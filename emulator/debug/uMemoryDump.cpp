/*
 * Turns a grid cell of the memory view into text. DumpCellText checks the ranges, then passes the
 * fixed row, the fixed column and the character column to their helpers and formats the rest as a
 * byte. Nothing is cached, so a changed byte shows at the next call.
 */
#include "uMemoryDump.h"

#include "core/uI8080.h"
#include "input/uCharSet.h"

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";
}

std::string DumpHeaderText(int column) {
  if (column < 1 || column > 16) return {};
  return std::string(1, HexDigits[column - 1]);
}

std::string DumpAddressText(int row) {
  if (row < 1 || row >= DumpRows) return {};
  const unsigned a = static_cast<unsigned>(row - 1) * 16;
  return {HexDigits[(a >> 12) & 0xF], HexDigits[(a >> 8) & 0xF], HexDigits[(a >> 4) & 0xF],
          HexDigits[a & 0xF], ':'};
}

std::string DumpByteText(uint8_t value) { return {HexDigits[value >> 4], HexDigits[value & 0xF]}; }

char DumpChar(uint8_t value) {
  if (value < 0x20 || value >= 0x80) return '.';
  return static_cast<char>(KoiToAnsi(value));
}

std::string DumpCharsText(uint16_t rowAddress) {
  std::string text(16, ' ');
  for (int i = 0; i < 16; ++i) text[i] = DumpChar(MainMemory[(rowAddress + i) & 0xFFFF]);
  return text;
}

std::string DumpCellText(int row, int column) {
  if (row < 0 || row >= DumpRows || column < 0 || column >= DumpColumns) return {};
  if (row == 0) return DumpHeaderText(column);
  if (column == 0) return DumpAddressText(row);
  const uint16_t rowAddress = static_cast<uint16_t>((row - 1) * 16);
  if (column == DumpCharsColumn) return DumpCharsText(rowAddress);
  // Column 1 holds the row's first byte, hence the minus one; row 4096, column 16 gives FFF0 + 15
  // = FFFF, the last byte.
  return DumpByteText(MainMemory[rowAddress + column - 1]);
}
