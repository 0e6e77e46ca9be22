// The ROM's documented routines as the debugger's labels: named where the ROM
// in memory holds them, beaten by the program's own labels, and accepted in
// the address fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/uI8080.h"
#include "core/uRomEntryPoints.h"
#include "debug/uAsmListing.h"
#include "debug/uDebugAddress.h"
#include "debug/uDebugSymbols.h"
#include "vok_test_support.h"

namespace {

TEST(RomNames, EveryEntryMatchesTheStandardRom) {
  VOK_SKIP_WITHOUT_ROM();
  voktest::BootMachine();
  for (const RomEntryPoint& e : RomEntryPoints()) {
    EXPECT_EQ(RomEntryAt(e.Address, MainMemory), &e) << e.Name;
    EXPECT_EQ(FindRomEntry(e.Name, MainMemory), &e) << e.Name;
  }
}

TEST(RomNames, LabelsListingAndAddressFields) {
  VOK_SKIP_WITHOUT_ROM();
  voktest::BootMachine();
  ClearDebugSymbols();
  std::string error;
  EXPECT_EQ(ResolveDebugAddress("PRINT_CHAR", error), 0xDF68);
  EXPECT_EQ(ResolveDebugAddress("BLOAD+3", error), 0xDD97);
  EXPECT_EQ(DebugAddressText(0xDF68), "PRINT_CHAR (DF68)");
  // Inside a routine the extent is unknown: the address alone.
  EXPECT_EQ(DebugAddressText(0xDF6A), "DF6A");

  // A call from RAM shows the name as its operand, the ROM row carries it.
  const uint8_t call[] = {0xCD, 0x68, 0xDF};
  std::memcpy(MainMemory + 0x8000, call, sizeof call);
  AssFromTo(0x8000, 0x8002, nullptr);
  ASSERT_GE(AsmListingCount, 1);
  EXPECT_EQ(AsmCellText(AsmListingRows[0], 3), "PRINT_CHAR");
  AssFromTo(0xDF68, 0xDF68, nullptr);
  EXPECT_EQ(AsmCellText(AsmListingRows[0], 0), "PRINT_CHAR:");

  // The program's own label wins.
  SetDebugSymbols({{"Out", 0xDF68}});
  EXPECT_EQ(DebugSymbolAt(0xDF68)->Name, "Out");
  EXPECT_EQ(ResolveDebugAddress("PRINT_CHAR", error), 0xDF68);
  ClearDebugSymbols();

  // Another ROM at that address: no name.
  const uint8_t saved = MainMemory[0xDF68];
  MainMemory[0xDF68] = static_cast<uint8_t>(saved ^ 0xFF);
  EXPECT_EQ(DebugSymbolAt(0xDF68), nullptr);
  EXPECT_FALSE(ResolveDebugAddress("PRINT_CHAR", error));
  MainMemory[0xDF68] = saved;
}

}  // namespace
