// Memory dumps in their four header variants.
#include <gtest/gtest.h>

#include "core/uI8080.h"
#include "files/uLoadFromFile.h"
#include "files/uSaveToFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {
const std::string Trailer("\xC1\xAF\xFD\x02\x43\x02\x45\x02\x94\xDD\xA9\xBE\xAB\xBE", 14);

std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Memory, video memory, plain ports, then B, C, D, E, H, L, A, F, SP, PC.
std::string MachineFields() {
  // With the 17-byte header, 256 ports, 8 registers and 4 bytes of SP and PC, the two memories
  // must supply 81920 bytes to reach 82205.
  std::string s = Bytes(MainMemory, MainMemorySize) + Bytes(VideoMemory, VideoMemorySize) + Bytes(Ports, 256);
  for (int32_t r : {RgB, RgC, RgD, RgE, RgH, RgL, RgA, RgF}) s += static_cast<char>(r);
  // The cast gives both list elements one type, which the braced list needs. Each word is stored
  // low byte first.
  for (int32_t w : {RgSP, static_cast<int32_t>(RgPC)}) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>((w >> 8) & 0xFF);
  }
  return s;
}
}  // namespace

TEST(Dump, FourVariantsHaveTheirMagicSizeAndTrailer) {
  // The headers contain zero bytes, so their length is passed explicitly; otherwise the string
  // would end at the first zero.
  const struct {
    uint8_t variant;
    std::string header;  // magic and zeros up to offset 17
    size_t size;
  } variants[] = {
      {1, std::string("LVOV/DUMP/\0\0\0\0\0\0\0", 17), 82205},
      {2, std::string("LVOV/DUMP/2.0/\0\0\0", 17), 82219},
      {3, std::string("LVOV/DUMP/2.0/H+\0", 17), 82219},
      {4, std::string("LVOV/DUMP/2.0/H\0\0", 17), 82219},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(testing::Message() << "variant " << int(v.variant));
    TempDir dir;
    BootMachine();
    FillMachinePattern(20 + v.variant);
    const MachineCopy saved = CaptureMachine();
    SaveToFile_(dir / "1.Sav", 2, v.variant);
    const std::string file = ReadBytes(dir / "1.Sav");
    ASSERT_EQ(file.size(), v.size);
    EXPECT_EQ(file.substr(0, 17), v.header);
    // Compared inside EXPECT_TRUE so that a mismatch does not print some 82 KB of binary data.
    EXPECT_TRUE(file.substr(17, 82205 - 17) == MachineFields()) << "the fields in their order";
    if (v.size == 82219) {
      EXPECT_EQ(file.substr(82205), Trailer);
    }

    // A different pattern replaces the saved state first, so a load that changed nothing could not
    // pass.
    FillMachinePattern(40 + v.variant);
    ASSERT_TRUE(LoadFromFile(dir / "1.Sav"));
    EXPECT_EQ(DescribeDifference(CaptureMachine(), saved), "");
  }
}

TEST(Dump, ExtensionRuleIsCaseSensitive) {
  TempDir dir;
  BootMachine();
  SaveToFile_(dir / "1.Sav", 2, 1);
  EXPECT_TRUE(Exists(dir / "1.Sav"));
  // The lower-case ending does not count as the extension, so .Sav is added after it.
  SaveToFile_(dir / "2.sav", 2, 1);
  EXPECT_TRUE(Exists(dir / "2.sav.Sav"));
  SaveToFile_(dir / "3", 2, 9);
  EXPECT_EQ(ReadBytes(dir / "3.Sav"), "") << "an unknown variant leaves an empty file";
}

TEST(Dump, AnyMagicThatBeginsWithTheDumpTextIsReadAndTheTrailerIgnored) {
  TempDir dir;
  BootMachine();
  FillMachinePattern(5);
  const MachineCopy saved = CaptureMachine();
  SaveToFile_(dir / "d.Sav", 2, 2);
  std::string file = ReadBytes(dir / "d.Sav");
  // Overwrites offsets 9 to 16, all that follows LVOV/DUMP in the header. The length stays the
  // same, so the fields still start at 17.
  file.replace(9, 8, "-ANYTHIN");
  file.replace(82205, 14, std::string(14, '\x55'));
  WriteBytes(dir / "other.bin", file);
  BootMachine();
  // Set after the boot, so the value survives only if the load leaves the key matrix alone.
  KeyboardLines[4] = 0x21;
  ASSERT_TRUE(LoadFromFile(dir / "other.bin"));
  MachineCopy loaded = CaptureMachine();
  EXPECT_EQ(KeyboardLines[4], 0x21) << "the key matrix is no part of a dump";
  loaded.keyboard = saved.keyboard;
  EXPECT_EQ(DescribeDifference(loaded, saved), "");
}
