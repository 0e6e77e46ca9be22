// Memory map, port decoding, the key matrix, reset and the accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/uBIOS.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "tape/uTapeDeck.h"
#include "vok_test_support.h"

namespace {

// Checks the machine's global state from outside: tests poke ports, memory cells and key lines,
// then compare what the read and write functions return with the raw arrays behind them. The
// fixture resets before each of its tests, which leaves the ports at FF and so the RAM map on; a
// test that wants the video map clears bit 1 of port C2. The ROM variant test at the end has no
// fixture and resets for itself.
class Machine : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(Machine, ResetGivesThePowerOnState) {
  VOK_SKIP_WITHOUT_ROM();
  // Dirties some state first; SetUp has just reset the machine, so the zeros below would otherwise
  // prove little.
  RgA = RgB = RgH = 7;
  RgSP = 0x1234;
  CycleAccumulator = 9;
  ResetMachine();
  EXPECT_EQ(RgPC, 0xC000);
  for (int32_t r : {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP}) EXPECT_EQ(r, 0);
  EXPECT_EQ(CycleAccumulator, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Ports[i], 0xFF) << i;
  EXPECT_EQ(std::memcmp(MainMemory + 0xC000, RomImage(1), RomSize), 0);
  for (int a = 0; a < 0xC000; ++a) ASSERT_EQ(MainMemory[a], 0) << a;
  for (int a = 0; a < VideoMemorySize; ++a) ASSERT_EQ(VideoMemory[a], 0) << a;
  // Bit 1 is set in all four entries. 00 adds Z and even parity (46), 80 adds S (82), 01 has odd
  // parity and adds nothing (02), FF adds S and parity (86).
  EXPECT_EQ(FlagTable[0x00], 0x46);
  EXPECT_EQ(FlagTable[0x80], 0x82);
  EXPECT_EQ(FlagTable[0x01], 0x02);
  EXPECT_EQ(FlagTable[0xFF], 0x86);
  EXPECT_EQ(BasicLoadSP, 0xAFC1);
  EXPECT_EQ(BasicLoadPC, 0x02FD);
  EXPECT_EQ(BasicStartVar, 0x0243);
  EXPECT_EQ(BasicEndVar, 0x0245);
  EXPECT_EQ(DetectRomVersion(), 1);
}

TEST_F(Machine, VideoMapHidesLowRamAndShowsVideoMemory) {
  Ports[0xC2] = 0xFD;
  MainMemory[0x1234] = 0x55;
  EXPECT_EQ(ReadMemory(0x1234), 0);
  // The video window starts at 4000, so 4001 is cell 1 of video memory.
  WriteMemory(0x4001, 7);
  EXPECT_EQ(VideoMemory[1], 7);
  EXPECT_EQ(MainMemory[0x4001], 0);
  EXPECT_EQ(ReadMemory(0x4001), 7);
  WriteMemory(0x0100, 7);
  EXPECT_EQ(MainMemory[0x0100], 0);
  WriteMemory(0x8000, 9);
  EXPECT_EQ(MainMemory[0x8000], 9);
}

TEST_F(Machine, RamMapReachesAllRamAndNoVideo) {
  Ports[0xC2] = 0xFF;
  WriteMemory(0x4001, 7);
  EXPECT_EQ(MainMemory[0x4001], 7);
  EXPECT_EQ(VideoMemory[1], 0);
}

TEST_F(Machine, RomIsWriteProtectedInBothMaps) {
  VOK_SKIP_WITHOUT_ROM();
  const uint8_t before = MainMemory[0xC000];
  for (uint8_t map : {0xFF, 0xFD}) {
    Ports[0xC2] = map;
    // One more than the byte held, so a write that got through would always show.
    WriteMemory(0xC000, static_cast<uint8_t>(before + 1));
    WriteMemory(0xFFFF, 0x12);
    EXPECT_EQ(MainMemory[0xC000], before);
    EXPECT_EQ(MainMemory[0xFFFF], RomImage(1)[RomSize - 1]);
  }
}

TEST_F(Machine, PortDecodingUsesOnlyBits0x13) {
  struct Case { uint8_t port; int cell; };
  // The cell is C0 plus the port's bits 0x13: EE & 13 = 02 gives C2, FF & 13 = 13 gives D3.
  for (const Case& c : {Case{0xC2, 0xC2}, Case{0x02, 0xC2}, Case{0x06, 0xC2}, Case{0xEE, 0xC2},
                        Case{0xD2, 0xD2}, Case{0x12, 0xD2}, Case{0xC1, 0xC1}, Case{0xFF, 0xD3}}) {
    ResetMachine();
    WritePort(c.port, 0x5A);
    EXPECT_EQ(Ports[c.cell], 0x5A) << std::hex << int(c.port);
    // Counts the cells that left FF, so a write that also reached a second cell fails; this needs
    // the reset at the top of each pass.
    int changed = 0;
    for (int i = 0; i < 256; ++i) changed += Ports[i] != 0xFF;
    EXPECT_EQ(changed, 1) << std::hex << int(c.port);
  }
  WritePort(0xC1, 0x12);
  EXPECT_EQ(ReadPort(0xC1), 0xFF);  // the palette latch does not read back
  WritePort(0xC2, 0x34);
  EXPECT_EQ(ReadPort(0xC2), 0x34);
  EXPECT_EQ(ReadPort(0x00), 0xFF);
}

// The 8255's control port through OUT instructions: a bit set/reset word
// changes one bit of port C with that bit's effects, a mode word clears the
// output latches and is the one value kept in the control cell.
TEST_F(Machine, ControlPortSetsAndResetsOneBitOfPortCAndModeWordsClearTheLatches) {
  struct Case {
    uint8_t before, written, after;
  };
  // Bits 3..1 of the word pick the bit and bit 0 is its new value: 0F sets bit 7 (02 becomes 82),
  // 08 clears bit 4 (55 becomes 45).
  const Case cases[] = {
      {0x00, 0x01, 0x01}, {0x01, 0x00, 0x00}, {0xFF, 0x02, 0xFD}, {0x00, 0x03, 0x02},
      {0x02, 0x0E, 0x02}, {0x02, 0x0F, 0x82}, {0xFF, 0x0E, 0x7F}, {0x55, 0x09, 0x55},
      {0x55, 0x08, 0x45}, {0xAA, 0x71, 0xAB},  // bits 6..4 of the word are ignored
  };
  for (const Case& c : cases) {
    ResetMachine();
    Ports[0xC2] = c.before;
    Ports[0xC0] = 0x11;
    Ports[0xC1] = 0x22;
    Ports[0xC3] = 0x88;
    // MVI A,word; OUT C3. It runs at 8000 because both maps show RAM there, and some cases start
    // with the video map on.
    const uint8_t program[] = {0x3E, c.written, 0xD3, 0xC3};
    std::memcpy(MainMemory + 0x8000, program, sizeof program);
    RgPC = 0x8000;
    for (int i = 0; i < 2; ++i) {
      PrefetchInstruction();
      ExecuteInstruction();
    }
    const std::string what = "C2 " + std::to_string(c.before) + ", word " + std::to_string(c.written);
    EXPECT_EQ(Ports[0xC2], c.after) << what;
    EXPECT_EQ(Ports[0xC0], 0x11) << what;
    EXPECT_EQ(Ports[0xC1], 0x22) << what;
    EXPECT_EQ(Ports[0xC3], 0x88) << what;
    EXPECT_EQ(VideoMapped(), (c.after & 0x02) == 0) << what;
  }

  for (uint8_t mode : {0x88, 0x80, 0x9B}) {
    ResetMachine();
    WritePort(0xC3, mode);
    EXPECT_EQ(Ports[0xC3], mode);
    for (int cell : {0xC0, 0xC1, 0xC2}) EXPECT_EQ(Ports[cell], 0) << std::hex << int(mode) << " " << cell;
    // Clearing the latches also clears bit 1 of port C, so a mode word switches to the video map.
    EXPECT_TRUE(VideoMapped());
  }
}

// Bit 0 of port C set and reset through the control port is heard and
// recorded as a write of port C is.
TEST_F(Machine, BitSetResetOfPortCZeroDrivesSpeakerAndTape) {
  ResetMachine();
  WritePort(0xC1, 0x80);  // the speaker's gate open
  // Starts with bit 0 low and the RAM map kept, before the events are cleared, so that this write
  // is not counted.
  WritePort(0xC2, 0x02);
  ClearSpeakerEvents();
  TapeEject();
  TapeRecord();
  // The repeated 01 changes no level, so five words make four changes and end low.
  for (uint8_t word : {0x01, 0x00, 0x01, 0x01, 0x00}) {
    WritePort(0xC3, word);
    CycleAccumulator += 100;
  }
  TapeStop();
  EXPECT_EQ(SpeakerEventCount, 4u);
  EXPECT_EQ(TapeContents().Edges.size(), 4u);
  EXPECT_EQ(TapeEndLevel(TapeContents()), 0);
  TapeEject();
}

TEST_F(Machine, KeyboardPortsReadSelectedLinesLowActive) {
  KeyboardLines[3] = 0x04;
  Ports[0xD0] = 0xF7;
  EXPECT_EQ(ReadPort(0xD1), 0xFB);
  Ports[0xD0] = 0xFF;
  EXPECT_EQ(ReadPort(0xD1), 0xFF);
  Ports[0xD0] = 0x00;  // every line selected
  KeyboardLines[0] = 0x01;
  EXPECT_EQ(ReadPort(0xD1), 0xFA);

  Ports[0xD2] = 0xFE;
  KeyboardLines[8] = 0x02;
  EXPECT_EQ(ReadPort(0xD2), 0xDE);
  KeyboardLines[8] = 0xF0;  // bits 4..7 of an extra line do not reach the port
  EXPECT_EQ(ReadPort(0xD2), 0xFE);
}

TEST_F(Machine, SetMatrixKeyTouchesOnlyTheHalvesInRange) {
  struct Case { uint16_t code; uint8_t expected[12]; };
  // The high byte is line and bit in the main matrix, the low byte the same in the extra lines,
  // which start at cell 8. So FF12 sets bit 2 of cell 9; cells not listed are expected to be zero.
  const Case cases[] = {
      {0x23FF, {0, 0, 0x08}},                       // main line 2 bit 3 only
      {0xFF12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04}},  // extra line 1 bit 2 only
      {0x7700, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01}},  // both halves
      {0x8345, {}},                                 // main line 8, extra line 4: no key
      {0xFFFF, {}},
  };
  for (const Case& c : cases) {
    std::memset(KeyboardLines, 0, sizeof KeyboardLines);
    SetMatrixKey(c.code, 1);
    SetMatrixKey(c.code, 1);  // auto-repeat is harmless
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(KeyboardLines[i], c.expected[i]) << std::hex << c.code << " line " << i;
    SetMatrixKey(c.code, 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(KeyboardLines[i], 0);
  }
}

TEST_F(Machine, RegisterAndFlagAccessors) {
  // Only the low 16 bits count; the leading 1 is dropped.
  SetRgBC(0x12345);
  EXPECT_EQ(RgB, 0x23);
  EXPECT_EQ(RgC, 0x45);
  EXPECT_EQ(GetRgBC(), 0x2345);
  SetRgPSW(0x12D7);
  EXPECT_EQ(RgA, 0x12);
  EXPECT_EQ(RgF, 0xD7);
  EXPECT_EQ(GetRgPSW(), 0x12D7);
  EXPECT_EQ(FlagS(), 1);
  SetRgF(0xFF);
  for (uint8_t f : {FlagS(), FlagZ(), Flag5(), FlagAc(), Flag3(), FlagP(), FlagC()}) EXPECT_EQ(f, 1);
  SetFlagC(0);
  EXPECT_EQ(RgF, 0xFE);
  SetFlagZ(0);
  SetFlag5(0);
  EXPECT_EQ(RgF, 0x9E);
  // A value other than 1 must still set just the one bit: 9E becomes BE.
  SetFlag5(7);
  EXPECT_EQ(RgF, 0xBE);
  SetRgSP(0xFFFF);
  SetRgPC(0x1234);
  EXPECT_EQ(GetRgSP(), 0xFFFF);
  EXPECT_EQ(GetRgPC(), 0x1234);
  SetPorts(0x42, 0x99);
  EXPECT_EQ(GetPorts(0x42), 0x99);
  EXPECT_EQ(GetStatusINport(), 0u);
  EXPECT_EQ(GetStatusOUTport(), 0u);
}

TEST_F(Machine, ChangedRomIsNotRecognised) {
  VOK_SKIP_WITHOUT_ROM();
  // Detection looks at the bytes in main memory, so one flipped bit is enough to lose the match
  // and flipping it back restores it.
  MainMemory[0xD000] ^= 1;
  EXPECT_EQ(DetectRomVersion(), 0);
  MainMemory[0xD000] ^= 1;
  EXPECT_EQ(DetectRomVersion(), 1);
  std::memset(MainMemory + 0xC000, 0, RomSize);  // an absent variant must not match zeros
  EXPECT_EQ(DetectRomVersion(), 0);
}

}  // namespace

namespace {

TEST(RomVariants, AllThreeAreBuiltInAndRecognisedAsTheSharedImages) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::string file = voktest::ReadBytes(voktest::SharedPath("roms/lvov-v" + std::to_string(n) + ".rom"));
    // Must stop here on a wrong size, since the comparison below reads RomSize bytes from the
    // file.
    ASSERT_EQ(file.size(), static_cast<size_t>(RomSize));
    ResetMachine();
    // Comes after the reset, which puts variant 1 in place.
    CopyRom(n);
    EXPECT_EQ(std::memcmp(MainMemory + RomBase, file.data(), RomSize), 0);
    EXPECT_EQ(DetectRomVersion(), n);
    MainMemory[RomBase + 0x1234] ^= 0x01;
    EXPECT_EQ(DetectRomVersion(), 0);
  }
  // Reset always starts the main variant.
  ResetMachine();
  // The loop left variant 3 with a flipped bit, so this shows that the reset rewrites the ROM
  // area.
  EXPECT_EQ(DetectRomVersion(), 1);
}

}  // namespace
