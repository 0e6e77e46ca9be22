// The assembler view's listing: the opcode table, the linear walk and the row
// texts, on the real ROM and on the cases the listing rules single out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/uI8080.h"
#include "debug/uAsmListing.h"
#include "core/uOpcodeLengths.h"
#include "uMnemonicTable.h"
#include "vok_test_support.h"

namespace {

// Each test fills the emulated memory, lists a range of it with AssFromTo, and compares the
// finished rows with literal texts. The rows and their count are globals that the next listing
// overwrites, so a test has to read them before it lists again. This helper flattens one row into
// its column texts, which lets a single comparison cover address, bytes, mnemonic and operand, and
// also the columns that must stay empty.
std::vector<std::string> RowTexts(int row) {
  std::vector<std::string> texts;
  for (int c = 0; c < AsmListingColumns; ++c) texts.push_back(AsmCellText(AsmListingRows[row], c));
  return texts;
}

using Texts = std::vector<std::string>;

TEST(AsmListing, RomRowsAfterAZeroedRam) {
  VOK_SKIP_WITHOUT_ROM();
  voktest::BootMachine();
  // With one-byte NOPs below the ROM, row number and address coincide up to 0xC000; the row checks
  // further down index by address and rely on this.
  std::memset(MainMemory, 0, RomBase);
  std::vector<int> progress;
  // The callback captures nothing, so it can reach the local vector only through a pointer with
  // static storage, set again on each run.
  static std::vector<int>* seen = nullptr;
  seen = &progress;
  const int rows = AssFromTo(0x0000, 0xFFFF, [](int n) { seen->push_back(n); });
  EXPECT_EQ(rows, AsmListingCount);
  // 49,152 NOPs, then the ROM's own instructions.
  ASSERT_GT(rows, 0xC000);
  EXPECT_EQ(RowTexts(0), (Texts{"0000:", "00 ", "NOP", "", "", ""}));
  EXPECT_EQ(RowTexts(0xBFFF), (Texts{"BFFF:", "00 ", "NOP", "", "", ""}));
  struct Case {
    uint16_t address;
    Texts texts;
  };
  const Case cases[] = {
      {0xC000, {"C000:", "C3 00 E0", "JMP ", "E000", "", ""}},
      {0xC003, {"C003:", "00 ", "NOP", "", "", ""}},
      {0xC006, {"C006:", "9C ", "SBB H", "", "", ""}},
      {0xC008, {"C008:", "7E ", "MOV A,M", "", "", ""}},
      {0xC00D, {"C00D:", "C2 D0 02", "JNZ ", "02D0", "", ""}},
      {0xC012, {"C012:", "FE 3A", "CPI 3A", "", "", ""}},
      {0xC062, {"C062:", "10 ", "_nop_", "", "", ""}},
      {0xC0E6, {"C0E6:", "FD 48 E7", "_call_ ", "E748", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    const int row = AsmRowStartingAt(c.address);
    // A negative row means that no instruction starts at the address, so the test must end here
    // before the row is used as an index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(RowTexts(row), c.texts);
    EXPECT_EQ(MainMemory[c.address], AsmListingRows[row].bytes[0]);
  }
  EXPECT_EQ(AsmRowStartingAt(0xC001), -1);      // inside the JMP
  EXPECT_EQ(AsmRowOfAddress(0xC001), 0xC000);   // ... which covers it
  // The caption counts every 4080 rows.
  ASSERT_EQ(progress.size(), static_cast<size_t>(rows / AsmProgressRows));
  EXPECT_EQ(progress[0], 4080);
  EXPECT_EQ(progress[1], 8160);
}

TEST(AsmListing, ZeroMemoryListsAsSixtyFiveThousandNops) {
  std::memset(MainMemory, 0, sizeof MainMemory);
  ASSERT_EQ(AssFromTo(0, 0xFFFF, nullptr), 65536);
  EXPECT_EQ(RowTexts(65535), (Texts{"FFFF:", "00 ", "NOP", "", "", ""}));
}

TEST(AsmListing, InstructionsTheRulesSingleOut) {
  struct Case {
    std::vector<uint8_t> bytes;
    Texts texts;
    int length;
  };
  const Case cases[] = {
      {{0xC3, 0x00, 0xC0}, {"0100:", "C3 00 C0", "JMP ", "C000", "", ""}, 3},
      {{0xD3, 0x10}, {"0100:", "D3 10", "OUT port", "", "", ""}, 2},
      {{0xDB, 0x10}, {"0100:", "DB 10", "IN 10", "", "", ""}, 2},
      {{0x06, 0x3E}, {"0100:", "06 3E", "MVI B ,3E", "", "", ""}, 2},
      {{0xC6, 0x01}, {"0100:", "C6 01", "ADI ,01", "", "", ""}, 2},
      {{0x08}, {"0100:", "08 ", "_nop_", "", "", ""}, 1},
      {{0xCB, 0x34, 0x12}, {"0100:", "CB 34 12", "_jmp_ ", "1234", "", ""}, 3},
      {{0xDD, 0x34, 0x12}, {"0100:", "DD 34 12", "_call_ ", "1234", "", ""}, 3},
      {{0xED, 0x00, 0x00}, {"0100:", "ED 00 00", "_call_ ", "0000", "", ""}, 3},
      {{0xD9}, {"0100:", "D9 ", "_ret_", "", "", ""}, 1},
      {{0x76}, {"0100:", "76 ", "HLT", "", "", ""}, 1},
      {{0x31, 0xC1, 0xAF}, {"0100:", "31 C1 AF", "LXI SP,", "AFC1", "", ""}, 3},
      {{0xF5}, {"0100:", "F5 ", "PUSH PSW", "", "", ""}, 1},
      {{0xFF}, {"0100:", "FF ", "RST 7", "", "", ""}, 1},
      {{0xBF}, {"0100:", "BF ", "CMP A", "", "", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[2]);
    // Clearing first makes the bytes after the instruction NOPs, so row 1 starts right where the
    // instruction ends, for example at 0x0102 after the two bytes D3 10.
    std::memset(MainMemory, 0, sizeof MainMemory);
    std::memcpy(MainMemory + 0x100, c.bytes.data(), c.bytes.size());
    AssFromTo(0x100, 0x1FF, nullptr);
    EXPECT_EQ(RowTexts(0), c.texts);
    EXPECT_EQ(AsmListingRows[1].address, 0x100 + c.length);
  }
}

TEST(AsmListing, ASecondListingLeavesNothingOfTheFirst) {
  std::memset(MainMemory, 0xC3, sizeof MainMemory);  // JMP C3C3 everywhere
  const int first = AssFromTo(0, 0xFFFF, nullptr);
  // 65536 / 3 is 21845 with one byte left over; the JMP starting at FFFF still gets a row, hence
  // 21846.
  EXPECT_EQ(first, 21846);
  EXPECT_EQ(AsmCellText(AsmListingRows[0], 3), "C3C3");
  std::memset(MainMemory, 0x3E, sizeof MainMemory);  // MVI A,3E everywhere
  EXPECT_EQ(AssFromTo(0, 0xFFFF, nullptr), 32768);
  EXPECT_EQ(AsmListingCount, 32768);
  // Row 0 held the operand C3C3 before; its empty fourth column shows that the shorter instruction
  // cleared it.
  EXPECT_EQ(RowTexts(0), (Texts{"0000:", "3E 3E", "MVI A ,3E", "", "", ""}));
  EXPECT_EQ(AsmListingRows[1].address, 2);
}

TEST(AsmListing, OperandsPastTheEndOfMemoryWrapToTheStart) {
  std::memset(MainMemory, 0, sizeof MainMemory);
  MainMemory[0xFFFE] = 0xCD;
  MainMemory[0x0000] = 0x12;
  EXPECT_EQ(AssFromTo(0xFFFE, 0xFFFF, nullptr), 1);
  // The low operand byte is the 00 at FFFF and the high byte the 12 at 0000, which gives 1200.
  EXPECT_EQ(RowTexts(0), (Texts{"FFFE:", "CD 00 12", "CALL ", "1200", "", ""}));
}

// Both listings of the system share the processor's instruction lengths; their
// texts differ ("Mvi B," against "MVI B ,", "Nop08" against "_nop_").
TEST(AsmListing, TheTapeListerSharesTheLengths) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(op);
    EXPECT_EQ(InstructionLength(static_cast<uint8_t>(op)), OpcodeLength[op]);
    // Any class other than these two must mean a two-byte operand, so a new class for shorter
    // instructions would break this check.
    const bool threeBytes = ClassOf(static_cast<uint8_t>(op)) != OpcodeClass::Plain &&
                            ClassOf(static_cast<uint8_t>(op)) != OpcodeClass::ByteOperand;
    EXPECT_EQ(threeBytes, OpcodeLength[op] == 3);
  }
  EXPECT_STREQ(AsmMnemonic[0x06], "MVI B ,");
  EXPECT_EQ(MnemonicTable[0x06], "Mvi B,");
}

}  // namespace
