// The texts of the memory view's dump: sixteen bytes of MainMemory a row with
// their characters. Grid rows and columns are counted as the view shows them:
// row 0 and column 0 are the fixed ones.
#pragma once

#include <cstdint>
#include <string>

constexpr int DumpRows = 4097;     // the fixed row and 4096 rows of 16 bytes
constexpr int DumpColumns = 18;    // address, 16 bytes, characters
constexpr int DumpCharsColumn = 17;

// "0".."F" over the byte columns; empty over the other two.
std::string DumpHeaderText(int column);
// "0000:" for row 1 .. "FFF0:" for row 4096.
std::string DumpAddressText(int row);
// Two upper-case hexadecimal digits.
std::string DumpByteText(uint8_t value);
// A byte's character in Windows-1251: 0x20..0x7F through KoiToAnsi, others '.'.
char DumpChar(uint8_t value);
// The sixteen characters of the row that starts at rowAddress (a multiple of 16).
std::string DumpCharsText(uint16_t rowAddress);
// Any cell of the grid, from MainMemory (never VideoMemory) as it is now.
std::string DumpCellText(int row, int column);
