// The memory view's dump texts and the registers view's value texts and marks.
#include <gtest/gtest.h>

#include <cstring>

#include "core/uI8080.h"
#include "debug/uMemoryDump.h"
#include "debug/uRegisterTexts.h"
#include "input/uCharSet.h"

namespace {

// Checks the texts that the memory and registers views show, without any window. DumpCellText
// works out a cell from its row and column and reads MainMemory: row 0 is the header, row r covers
// the 16 bytes from (r - 1) * 16, and column 17 holds their characters. The register tests take
// values from the global registers by line number, format them, and follow the change mark that a
// RegisterLineState carries from one refresh to the next.
TEST(MemoryDump, FixedRowAndColumn) {
  EXPECT_EQ(DumpCellText(0, 0), "");
  EXPECT_EQ(DumpCellText(0, 1), "0");
  EXPECT_EQ(DumpCellText(0, 11), "A");
  EXPECT_EQ(DumpCellText(0, 16), "F");
  EXPECT_EQ(DumpCellText(0, 17), "");
  EXPECT_EQ(DumpCellText(1, 0), "0000:");
  EXPECT_EQ(DumpCellText(2, 0), "0010:");
  EXPECT_EQ(DumpCellText(4096, 0), "FFF0:");
  EXPECT_EQ(DumpCellText(4097, 0), "");  // outside the grid
  EXPECT_EQ(DumpCellText(-1, 3), "");
}

TEST(MemoryDump, BytesAndCharactersOfARow) {
  std::memset(MainMemory, 0, sizeof MainMemory);
  const uint8_t row[16] = {0x41, 0x1F, 0x80, 0x20, 0x61, 0x7F, 0xFF, 0x30,
                           0x00, 0x5A, 0x60, 0x7E, 0x40, 0x2E, 0x9F, 0x21};
  std::memcpy(MainMemory + 0x1230, row, 16);
  // 1230 / 10 in hex is 123, plus 1 for the header: row 292.
  const int r = 0x1230 / 16 + 1;
  EXPECT_EQ(DumpCellText(r, 0), "1230:");
  EXPECT_EQ(DumpCellText(r, 1), "41");
  EXPECT_EQ(DumpCellText(r, 2), "1F");
  EXPECT_EQ(DumpCellText(r, 3), "80");
  EXPECT_EQ(DumpCellText(r, 4), "20");
  EXPECT_EQ(DumpCellText(r, 16), "21");
  std::string chars;
  // The expected text goes through KoiToAnsi too, so it proves the dots at both edges (1F and 80)
  // but not the conversion; the fixed E0 below pins that for one character.
  for (uint8_t b : row) chars += (b < 0x20 || b >= 0x80) ? '.' : static_cast<char>(KoiToAnsi(b));
  EXPECT_EQ(DumpCellText(r, 17), chars);
  const std::string start{static_cast<char>(KoiToAnsi(0x41)), '.', '.', ' '};
  EXPECT_EQ(chars.substr(0, 4), start);
  // KOI-7 0x61 is the Cyrillic а, 0xE0 in Windows-1251.
  EXPECT_EQ(static_cast<uint8_t>(chars[4]), 0xE0);
}

TEST(MemoryDump, ReadsMainMemoryNotVideoMemory) {
  std::memset(MainMemory, 0x11, sizeof MainMemory);
  std::memset(VideoMemory, 0x22, sizeof VideoMemory);
  Ports[0xC2] = 0;  // the video memory is mapped at 0x4000
  // Row 1025 starts at 4000, where a read through the memory map would give 22.
  EXPECT_EQ(DumpCellText(0x4000 / 16 + 1, 1), "11");
  EXPECT_EQ(DumpCellText(4096, 16), "11");
}

TEST(RegisterTexts, HexDecimalAndPadding) {
  struct Case {
    int line;
    uint32_t value;
    const char* text;
  };
  // The trailing spaces count: byte values come to 10 characters, while words vary, 14 for
  // C000(49152) but 12 for 0005(5). Flag lines are a bare digit.
  const Case cases[] = {
      {0, 0x3F, "3F(63)    "},   {0, 0x00, "00(0)     "},     {0, 0xFF, "FF(255)   "},
      {7, 0x1234, "1234(4660)    "}, {10, 0xC000, "C000(49152)   "}, {11, 0x0005, "0005(5)     "},
      {12, 0x46, "46(70)    "},  {13, 1, "1"},                {17, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RegisterValueText(c.line, c.value), c.text);
  }
}

TEST(RegisterTexts, ValuesOfTheLinesInLayoutOrder) {
  RgA = 0x3F;
  RgB = 0x12;
  RgC = 0x34;
  RgD = 0x56;
  RgE = 0x78;
  RgH = 0x9A;
  RgL = 0xBC;
  RgPC = 0xC123;
  RgSP = 0xAFC1;
  // F becomes 47. Four bits are set but just three flag lines read 1, as bit 02 has no line; Ac,
  // bit 10, reads 0.
  RgF = 0x01 | 0x04 | 0x40 | 0x02;
  const uint32_t expected[RegisterLineCount] = {0x3F,   0x12,   0x34,   0x56, 0x78, 0x9A,
                                                0xBC,   0x1234, 0x5678, 0x9ABC, 0xC123,
                                                0xAFC1, 0x47,   1,      1,    0,    1, 0};
  for (int i = 0; i < RegisterLineCount; ++i) EXPECT_EQ(RegisterLineValue(i), expected[i]) << i;
  EXPECT_STREQ(RegisterLines[0].caption, "A:");
  EXPECT_STREQ(RegisterLines[15].caption, "Ac:");
  EXPECT_EQ(RegisterLines[10].y, 64);  // PC leaves a gap after HL
}

TEST(RegisterTexts, AChangedValueIsMarkedUntilARefreshFindsItUnchanged) {
  RegisterLineState s;
  EXPECT_EQ(CompareRegisterLine(s, 0), RegisterRefresh::Leave);  // 0 at start is no change
  EXPECT_EQ(CompareRegisterLine(s, 5), RegisterRefresh::WriteChanged);
  EXPECT_TRUE(s.marked);
  // 6 is compared with the 5 kept last time, so the mark stays for another refresh.
  EXPECT_EQ(CompareRegisterLine(s, 6), RegisterRefresh::WriteChanged);
  EXPECT_EQ(CompareRegisterLine(s, 6), RegisterRefresh::WriteNormal);
  EXPECT_FALSE(s.marked);
  EXPECT_EQ(CompareRegisterLine(s, 6), RegisterRefresh::Leave);
  EXPECT_EQ(s.kept, 6u);
}

}  // namespace
