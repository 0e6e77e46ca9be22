// The tape image reader: machine code at its addresses with the return address
// on the stack, BASIC bodies at the ROM's program start, and recognition by the
// magic text alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "files/uLoadFromFile.h"
#include "files/uSaveToFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

std::string CodeImage(uint16_t start, uint16_t end, uint16_t run, const std::string& data) {
  // The name is padded to six characters, which puts the three words at offset 16 and the data at
  // offset 22. The data length is not checked against the range, so tests can build images that
  // are too short or too long.
  std::string s = std::string("LVOV/2.0/") + '\xD0' + "PROG  ";
  for (uint16_t w : {start, end, run}) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>(w >> 8);
  }
  return s + data;
}

uint16_t WordAt(uint16_t a) { return static_cast<uint16_t>(MainMemory[a] | (MainMemory[a + 1] << 8)); }

}  // namespace

TEST(TapeImage, MachineCodeLandsWithReturnAddressAndRunAddress) {
  TempDir dir;
  WriteBytes(dir / "p.lvt", CodeImage(0x8000, 0x8002, 0x8000, "\x3E\x01\xC9"));
  BootMachine();
  // The port is set to another value first, so the 0xFF found afterwards must come from the
  // loader. B gets a value of its own to show that the load leaves it alone.
  Ports[0xC2] = 0xFD;
  RgB = 0x42;
  ASSERT_TRUE(LoadFromFile(dir / "p.lvt"));
  EXPECT_EQ(MainMemory[0x8000], 0x3E);
  EXPECT_EQ(MainMemory[0x8001], 0x01);
  EXPECT_EQ(MainMemory[0x8002], 0xC9);
  EXPECT_EQ(RgPC, 0x8000);
  EXPECT_EQ(RgSP, 0xAFC1);
  EXPECT_EQ(MainMemory[0xAFC1], 0xFD);
  EXPECT_EQ(MainMemory[0xAFC2], 0x02);
  EXPECT_EQ(Ports[0xC2], 0xFF);
  EXPECT_EQ(RgB, 0x42);
}

TEST(TapeImage, EmptyRangeLoadsNoByteButStartsTheProgram) {
  TempDir dir;
  // The end lies one below the start, so the length is end - start + 1 = 0. The two bytes of 0x77
  // behind the header must be ignored, while PC and the return address are still set.
  WriteBytes(dir / "p.lvt", CodeImage(0x9000, 0x8FFF, 0x1234, "\x77\x77"));
  BootMachine();
  const uint8_t at = MainMemory[0x9000];
  ASSERT_TRUE(LoadFromFile(dir / "p.lvt"));
  EXPECT_EQ(MainMemory[0x9000], at);
  EXPECT_EQ(RgPC, 0x1234);
  EXPECT_EQ(WordAt(0xAFC1), 0x02FD);
}

TEST(TapeImage, DataOverTheStackCellsReplacesTheReturnAddressAndReachesTheRom) {
  TempDir dir;
  WriteBytes(dir / "p.lvt", CodeImage(0xAFC0, 0xAFC2, 0xAFC0, "\x11\x22\x33"));
  BootMachine();
  ASSERT_TRUE(LoadFromFile(dir / "p.lvt"));
  // The bytes 11 22 33 land at 0xAFC0 to 0xAFC2, so the stack word reads 0x3322. This holds only
  // if the return address is stored before the data; in the other order 0x02FD would be left
  // there.
  EXPECT_EQ(WordAt(0xAFC1), 0x3322);
  // This range ends at the last address, 0xFFFF, where a 16-bit address counter would wrap to zero
  // after the final byte.
  WriteBytes(dir / "rom.lvt", CodeImage(0xFFFE, 0xFFFF, 0, "\xAB\xCD"));
  ASSERT_TRUE(LoadFromFile(dir / "rom.lvt"));
  EXPECT_EQ(MainMemory[0xFFFF], 0xCD) << "the loader writes past the write protection";
}

TEST(TapeImage, ShortDataLoadsWhatTheFileHolds) {
  TempDir dir;
  WriteBytes(dir / "long.lvt", CodeImage(0x7000, 0x70FF, 0x7000, std::string(256, '\x66')));
  WriteBytes(dir / "short.lvt", CodeImage(0x8000, 0x80FF, 0x8000, "\x01\x02"));
  BootMachine();
  ASSERT_TRUE(LoadFromFile(dir / "long.lvt"));  // leaves its bytes in the buffer
  // The short file announces 256 bytes but holds two. If the loader copied the full range, the
  // third byte would be a 0x66 left from the long file; the planted 0x5A shows that the copy
  // stopped.
  MainMemory[0x8002] = 0x5A;
  ASSERT_TRUE(LoadFromFile(dir / "short.lvt"));
  EXPECT_EQ(MainMemory[0x8000], 0x01);
  EXPECT_EQ(MainMemory[0x8001], 0x02);
  EXPECT_EQ(MainMemory[0x8002], 0x5A) << "no byte of the earlier file reaches the machine";
}

TEST(TapeImage, BasicBodyGoesToTheRomsProgramStart) {
  TempDir dir;
  // 100 bytes: 16 of header, 83 of body, one trailing byte.
  std::string image = std::string("LVOV/2.0/") + '\xD3' + "BASIC ";
  // Byte n of the body holds n + 1, so the first is 1 and the one at offset 82 is 83. The end
  // pointer at 0x0245 must then be start + 83, one past the body and without the trailing 0xEE.
  for (int i = 0; i < 83; ++i) image += static_cast<char>(i + 1);
  image += '\xEE';
  ASSERT_EQ(image.size(), 100u);
  WriteBytes(dir / "b.txt", image);
  BootMachine();
  // The pointer is read before the pattern fill disturbs the machine. Finding the same value after
  // the load shows that the loader brought the ROM's work cells back before it used them.
  const uint16_t start = WordAt(0x0243);
  FillMachinePattern(2);  // the load starts the machine afresh
  ASSERT_TRUE(LoadFromFile(dir / "b.txt"));
  EXPECT_EQ(WordAt(0x0243), start);
  EXPECT_EQ(MainMemory[start], 1);
  EXPECT_EQ(MainMemory[start + 82], 83);
  EXPECT_NE(MainMemory[start + 83], 0xEE) << "the last byte of the file is not loaded";
  EXPECT_EQ(WordAt(0x0245), start + 83);
  EXPECT_EQ(RgPC, 0x02FD);
  EXPECT_EQ(RgSP, 0xAFC1);
  EXPECT_EQ(WordAt(0xAFC1), 0x02FD);
  EXPECT_EQ(Ports[0xC2], 0xFF);
}

TEST(TapeImage, FormatIsKnownByItsMagicNotItsName) {
  TempDir dir;
  BootMachine();
  FillMachinePattern(4);
  const MachineCopy saved = CaptureMachine();
  SaveToFile_(dir / "snap.VokLVE", 1, 0x31);
  // The snapshot is renamed after saving because the saver would append its own extension to
  // "snap.lvt". The tape image below gets the snapshot extension, so both names contradict their
  // contents.
  ASSERT_EQ(rename((dir / "snap.VokLVE").c_str(), (dir / "snap.lvt").c_str()), 0);
  WriteBytes(dir / "tape.VokLVE", CodeImage(0x8000, 0x8000, 0x8000, "\x76"));
  WriteBytes(dir / "source.Bas", "10 PRINT 5\r\n20 GOTO 10\r\n");

  BootMachine();
  ASSERT_TRUE(LoadFromFile(dir / "snap.lvt"));
  EXPECT_EQ(DescribeDifference(CaptureMachine(), saved), "");
  ASSERT_TRUE(LoadFromFile(dir / "tape.VokLVE"));
  EXPECT_EQ(MainMemory[0x8000], 0x76);
  const MachineCopy before = CaptureMachine();
  // A BASIC source text has neither magic, so the load returns false. The machine must then be
  // exactly as it was, which means the format is recognised before anything is changed.
  EXPECT_FALSE(LoadFromFile(dir / "source.Bas"));
  EXPECT_EQ(DescribeDifference(CaptureMachine(), before), "");
}

TEST(TapeImage, QuickOpenLoadsTheQuickSaveWhenPresent) {
  TempDir dir;
  const std::string saved = ProgramFolder;
  ProgramFolder = dir.path() + "/";
  BootMachine();
  const MachineCopy before = CaptureMachine();
  // With no quick save in the folder the call must return quietly and leave the machine alone. The
  // second half saves a pattern, boots over it and expects the same call to bring it back.
  LoadQuickSave();
  EXPECT_EQ(DescribeDifference(CaptureMachine(), before), "");

  FillMachinePattern(6);
  const MachineCopy quick = CaptureMachine();
  SaveSnapshotFile(ProgramFolder + "QuickSave.VokLVE", 0);
  BootMachine();
  LoadQuickSave();
  EXPECT_EQ(DescribeDifference(CaptureMachine(), quick), "");
  ProgramFolder = saved;
}
