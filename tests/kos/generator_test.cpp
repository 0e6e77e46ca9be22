// The built-in KolibriOS program's layout and the generator that writes the
// machine state into a copy of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/IoError.h"
#include "core/uBIOS.h"
#include "core/uI8080.h"
#include "input/uKeyboard.h"
#include "kos/KOSPattern2.h"
#include "kos/template/KosKeyMap.h"
#include "kos/uGenerateToKOS.h"
#include "vok_test_support.h"

namespace {

// Reads four bytes as little-endian, highest first: 00 C0 00 00 gives 0xC000. The cast keeps bytes
// from 0x80 up from being sign-extended where char is signed.
uint32_t At32(const std::string& s, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[offset + i]);
  return v;
}

// The explicit size matters: the image is full of zero bytes, and the first would end a plain C
// string.
std::string Template() { return std::string(reinterpret_cast<const char*>(KosTemplate), KosTemplateSize); }

// The current folder for one test.
class InFolder {
 public:
  // The current folder belongs to the whole process, so the destructor must put it back for later
  // tests. Declare this after the TempDir it enters: locals are destroyed in reverse order, so the
  // folder is left before the TempDir goes.
  explicit InFolder(const std::string& path) {
    // An empty saved_ records that the old folder is unknown, and the destructor then does not try
    // to return.
    if (!getcwd(saved_, sizeof saved_)) saved_[0] = 0;
    if (chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir " << path;
  }
  ~InFolder() {
    if (saved_[0] && chdir(saved_) != 0) ADD_FAILURE() << "chdir back";
  }

 private:
  char saved_[4096];
};

TEST(KosTemplate, HeaderAsPublished) {
  const std::string t = Template();
  ASSERT_EQ(t.size(), 99371u);
  EXPECT_EQ(t.substr(0, 8), "MENUET01");
  // Seven 32-bit fields follow the 8-byte signature and end at 8 + 28 = 36, where the "BEGIN DATA"
  // marker starts. Its ten characters end at 46, the start of the machine block.
  const uint32_t expected[] = {1, 0x1838D, 0x18423, 0x19F0A0, 0x19F0A0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(At32(t, 8 + 4 * i), expected[i]) << "field at " << 8 + 4 * i;
  EXPECT_EQ(t.substr(36, 10), "BEGIN DATA");
  EXPECT_EQ(t.find("BEGIN DATA"), 36u);
  // The third field, 0x18423, is 99363, so these last eight bytes of the 99371 lie beyond the size
  // the header declares.
  EXPECT_EQ(t.substr(99363), std::string(8, '\0'));
  // Code lies between the block and the image end, and the entry is an instruction there.
  EXPECT_NE(static_cast<uint8_t>(t[0x1838D]), 0);
}

TEST(KosTemplate, BlockDefaultsStartTheRomFromReset) {
  const std::string t = Template();
  // Main memory address a is at file offset 46 + a, so the ROM must appear at 46 + RomBase with
  // nothing but zeros below it.
  EXPECT_EQ(std::memcmp(t.data() + 46 + RomBase, RomImage(1), RomSize), 0);
  EXPECT_EQ(t.substr(46, RomBase), std::string(RomBase, '\0'));
  EXPECT_EQ(t.substr(KosVideoOffset, VideoMemorySize), std::string(VideoMemorySize, '\0'));
  EXPECT_EQ(t.substr(KosPortsOffset, 256), std::string(256, '\xFF'));
  ResetMachine();
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(static_cast<uint8_t>(t[KosFlagsOffset + v]), FlagTable[v] & 0xFF) << "flags of " << v;
  for (int r = 0; r < 9; ++r) EXPECT_EQ(At32(t, KosRegistersOffset + 4 * r), 0u);
  EXPECT_EQ(At32(t, KosPcOffset), 0xC000u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(At32(t, KosMasksOffset + 4 * i), 0x80u >> i);
  EXPECT_EQ(At32(t, KosSpeedOffset), 43500u);
  EXPECT_EQ(At32(t, KosGraphicModeOffset), 2u);
  EXPECT_EQ(At32(t, KosSliderTypeOffset), 3u);
  EXPECT_EQ(At32(t, KosDelayOffset), 2u);
}

// The program's keys go through copies of the emulator's default key tables.
TEST(KosTemplate, KeyTablesAreTheEmulatorDefaults) {
  SetDefaultKeyTables();
  uint16_t latin[256], cyrillic[256];
  // Starting from NoMatrixKey makes the comparison work both ways: a key the emulator maps but
  // KosDefaultKeys lacks fails just as an extra one does.
  for (int i = 0; i < 256; ++i) latin[i] = cyrillic[i] = NoMatrixKey;
  for (const KosDefaultKey& k : KosDefaultKeys) {
    latin[k.virtualKey] = k.latin;
    cyrillic[k.virtualKey] = k.cyrillic;
  }
  for (int vk = 0; vk < 256; ++vk) {
    EXPECT_EQ(latin[vk], LatinKeyTable[vk]) << "latin " << vk;
    EXPECT_EQ(cyrillic[vk], CyrillicKeyTable[vk]) << "cyrillic " << vk;
  }
  // The pause code must stay out of both tables, or pausing would also move a key of the machine.
  for (const KosScanKey& k : KosMainScanKeys) EXPECT_NE(k.scan, KosPauseScanCode);
  for (const KosScanKey& k : KosExtendedScanKeys) EXPECT_NE(k.scan, KosPauseScanCode);
}

TEST(GenerateToKos, DialogDefaultsGiveSpeedModeSliderAndDelay) {
  voktest::BootMachine();
  const std::string image = BuildKosImage(KosRunSettings{});
  // Plain numbers instead of the Kos offsets, so a changed constant cannot move the check along
  // with the layout. The four fields follow each other at steps of four and end at 82566.
  EXPECT_EQ(At32(image, 82550), 43500u);
  // The template itself holds mode 2 here, so a 1 shows that the settings were written.
  EXPECT_EQ(At32(image, 82554), 1u);
  EXPECT_EQ(At32(image, 82558), 3u);
  EXPECT_EQ(At32(image, 82562), 2u);
}

TEST(GenerateToKos, SliderTypeDecidesTheDelayWritten) {
  voktest::BootMachine();
  struct Case {
    int32_t slider, field, written;
  };
  // Types 1 and 2 take the delay from the field. Type 0 writes 0 and type 3 writes 2 whatever the
  // field says, hence the 7 given to both.
  for (const Case& c : {Case{0, 7, 0}, Case{0, 0, 0}, Case{1, 7, 7}, Case{2, 999, 999}, Case{3, 7, 2}}) {
    KosRunSettings s;
    s.sliderType = c.slider;
    s.delay = c.field;
    s.speed = 123456;
    s.graphicMode = 0;
    const std::string image = BuildKosImage(s);
    EXPECT_EQ(At32(image, 82550), 123456u);
    EXPECT_EQ(At32(image, 82554), 0u);
    EXPECT_EQ(At32(image, 82558), static_cast<uint32_t>(c.slider));
    EXPECT_EQ(At32(image, 82562), static_cast<uint32_t>(c.written)) << "slider " << c.slider;
    if (c.slider == 0) {
      EXPECT_EQ(image.substr(82558, 8), std::string(8, '\0'));
    }
  }
}

TEST(GenerateToKos, AfterResetPcAndMasks) {
  ResetMachine();
  const std::string image = BuildKosImage(KosRunSettings{});
  // The length 4 is needed because the literal begins with a zero byte. These bytes are 0xC000,
  // the address execution starts from after a reset.
  EXPECT_EQ(image.substr(82514, 4), std::string("\x00\xC0\x00\x00", 4));
  for (int i = 0; i < 8; ++i) {
    const std::string expected{static_cast<char>(0x80 >> i), 0, 0, 0};
    EXPECT_EQ(image.substr(82518 + 4 * i, 4), expected) << "mask " << i;
  }
}

TEST(GenerateToKos, BlockHoldsTheWholeMachineAndNothingElseChanges) {
  voktest::BootMachine();
  voktest::FillMachinePattern(11);
  RgSP = 0xABCD;
  RgPC = 0x1234;
  FlagMaskS = 0x01;  // masks are state too: the program must take them as they are
  FlagMaskC = 0x80;
  // Must follow the mask changes: the flag table is derived from the masks, and the image has to
  // carry a matching pair.
  BuildFlagTable();
  const std::string image = BuildKosImage(KosRunSettings{});
  const std::string t = Template();
  ASSERT_EQ(image.size(), KosTemplateSize);
  // With the next check this brackets the block: bytes 46 to 82565 may differ from the template,
  // while header and code may not.
  EXPECT_EQ(image.substr(0, 46), t.substr(0, 46));
  EXPECT_EQ(image.substr(82566), t.substr(82566));
  EXPECT_EQ(std::memcmp(image.data() + 46, MainMemory, MainMemorySize), 0);
  EXPECT_EQ(std::memcmp(image.data() + KosVideoOffset, VideoMemory, VideoMemorySize), 0);
  EXPECT_EQ(std::memcmp(image.data() + KosPortsOffset, Ports, 256), 0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(static_cast<uint8_t>(image[KosFlagsOffset + v]), FlagTable[v] & 0xFF);
  const int32_t regs[9] = {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(At32(image, KosRegistersOffset + 4 * r), static_cast<uint32_t>(regs[r]));
  EXPECT_EQ(At32(image, KosPcOffset), 0x1234u);
  EXPECT_EQ(At32(image, KosMasksOffset), 0x01u);
  // Offset 28 is the eighth mask, 7 * 4 bytes in, which is the carry's; the sign mask is first.
  EXPECT_EQ(At32(image, KosMasksOffset + 28), 0x80u);
}

TEST(GenerateToKos, WritesKosBinInTheCurrentFolderAndReplacesIt) {
  voktest::TempDir dir;
  InFolder here(dir.path());
  voktest::WriteBytes(dir / "KOS.bin", "old contents");
  ResetMachine();
  const std::string written = GenerateToKOS(KosRunSettings{});
  EXPECT_EQ(written, dir / "KOS.bin");
  const std::string bytes = voktest::ReadBytes(dir / "KOS.bin");
  // Comparing the whole file also shows that nothing of the old contents is left. The second build
  // gives the same bytes only if writing the file left the machine state alone.
  EXPECT_EQ(bytes, BuildKosImage(KosRunSettings{}));
}

TEST(GenerateToKos, AFailedWriteRaisesAndLeavesWhatWasThere) {
  voktest::TempDir dir;
  InFolder here(dir.path());
  ASSERT_EQ(mkdir((dir / "KOS.bin").c_str(), 0700), 0);  // cannot be replaced by a file
  // The file inside keeps the directory from being removed as an empty one, and reading it back
  // afterwards shows that the failed write deleted nothing.
  voktest::WriteBytes(dir / "KOS.bin/keep", "x");
  ResetMachine();
  EXPECT_THROW(GenerateToKOS(KosRunSettings{}), IoError);
  EXPECT_EQ(voktest::ReadBytes(dir / "KOS.bin/keep"), "x");
}

}  // namespace
