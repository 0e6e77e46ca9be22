// Host keys to the key matrix: the default tables in both alphabets, the key
// file in a real folder, and the releases.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "input/uKeyboard.h"

namespace {
struct KeyRow {
  uint8_t key;
  uint16_t latin, cyrillic;
};

// Every host key not listed presses nothing in either alphabet.
const KeyRow DefaultRows[] = {
    {0x08, 0x23FF, 0x23FF}, {0x09, 0x04FF, 0x04FF}, {0x0D, 0x13FF, 0x13FF},
    {0x10, 0x70FF, 0x70FF}, {0x11, 0x61FF, 0x35FF}, {0x12, 0x62FF, 0x62FF},
    {0x1B, 0x40FF, 0x40FF}, {0x20, 0x30FF, 0x30FF}, {0x21, 0x14FF, 0x14FF},
    {0x22, 0xFF10, 0xFF10}, {0x23, 0x34FF, 0x34FF}, {0x24, 0xFF20, 0xFF20},
    {0x25, 0xFF32, 0xFF32}, {0x26, 0xFF31, 0xFF31}, {0x27, 0xFF30, 0xFF30},
    {0x28, 0xFF33, 0xFF33}, {0x2D, 0x03FF, 0x03FF}, {0x30, 0x06FF, 0x06FF},
    {0x31, 0x47FF, 0x47FF}, {0x32, 0x46FF, 0x46FF}, {0x33, 0x45FF, 0x45FF},
    {0x34, 0x44FF, 0x44FF}, {0x35, 0x43FF, 0x43FF}, {0x36, 0x00FF, 0x00FF},
    {0x37, 0x01FF, 0x01FF}, {0x38, 0x02FF, 0x02FF}, {0x39, 0x07FF, 0x07FF},
    {0x41, 0x64FF, 0x67FF}, {0x42, 0x31FF, 0x75FF}, {0x43, 0x57FF, 0x77FF},
    {0x44, 0x27FF, 0x65FF}, {0x45, 0x54FF, 0x56FF}, {0x46, 0x67FF, 0x64FF},
    {0x47, 0x10FF, 0x63FF}, {0x48, 0x16FF, 0x20FF}, {0x49, 0x75FF, 0x11FF},
    {0x4A, 0x52FF, 0x21FF}, {0x4B, 0x55FF, 0x22FF}, {0x4C, 0x22FF, 0x27FF},
    {0x4D, 0x76FF, 0x73FF}, {0x4E, 0x53FF, 0x74FF}, {0x4F, 0x21FF, 0x12FF},
    {0x50, 0x63FF, 0x17FF}, {0x51, 0x71FF, 0x52FF}, {0x52, 0x20FF, 0x55FF},
    {0x53, 0x77FF, 0x66FF}, {0x54, 0x74FF, 0x54FF}, {0x55, 0x56FF, 0x10FF},
    {0x56, 0x26FF, 0x76FF}, {0x57, 0x65FF, 0x57FF}, {0x58, 0x73FF, 0x72FF},
    {0x59, 0x66FF, 0x53FF}, {0x5A, 0x17FF, 0x71FF}, {0x70, 0xFF12, 0xFF12},
    {0x71, 0xFF13, 0xFF13}, {0x72, 0xFF23, 0xFF23}, {0x73, 0xFF22, 0xFF22},
    {0x74, 0xFF21, 0xFF21}, {0x75, 0x41FF, 0x41FF}, {0x76, 0x42FF, 0x42FF},
    {0x77, 0xFF03, 0xFF03}, {0x78, 0xFF11, 0xFF11}, {0x79, 0xFF02, 0xFF02},
    {0x7A, 0xFF01, 0xFF01}, {0x7B, 0xFF00, 0xFF00}, {0xBA, 0x15FF, 0x26FF},
    {0xBB, 0x72FF, 0x37FF}, {0xBC, 0x37FF, 0x31FF}, {0xBD, 0x05FF, 0x05FF},
    {0xBE, 0x24FF, 0x32FF}, {0xBF, 0x36FF, 0x36FF}, {0xC0, 0x60FF, 0x60FF},
    {0xDB, 0x11FF, 0x16FF}, {0xDC, 0x25FF, 0x24FF}, {0xDD, 0x12FF, 0x15FF},
    {0xDE, 0x32FF, 0x25FF},
};

// The alphabet is read from the emulated machine's own memory, so writing this byte switches
// tables without running the ROM.
void SetAlphabet(bool cyrillic) {
  MainMemory[KeyModeByteAddress] = cyrillic ? 0x80 : 0x00;
}

bool LinesClear() {
  for (uint8_t line : KeyboardLines)
    if (line) return false;
  return true;
}

// Gives each test a reset machine and an empty program folder of its own, then puts back the
// globals that the tests change.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    // Saved before the assertion below can fail: TearDown runs even then, and would otherwise set
    // ProgramFolder to an empty string.
    savedFolder_ = ProgramFolder;
    // An array and not a literal, because mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/vokemu-keys-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ProgramFolder = folder_ + "/";
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ProgramFolder = savedFolder_;
    // The key tables are global, so those loaded from one test's file would otherwise reach the
    // next test.
    SetDefaultKeyTables();
  }
  // Closes the file before returning, so the bytes are on hand for the LoadKeyTables call that
  // follows.
  void WriteKeyFile(const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(KeyFilePath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  std::string folder_, savedFolder_;
};

TEST_F(KeyboardTest, DefaultTablesInBothAlphabets) {
  LoadKeyTables();  // no key file in the folder
  uint16_t latin[256], cyrillic[256];
  // Start from no key everywhere, so the loop below also checks that the host keys missing from
  // DefaultRows give 0xFFFF.
  for (int k = 0; k < 256; ++k) latin[k] = cyrillic[k] = 0xFFFF;
  for (const KeyRow& r : DefaultRows) {
    latin[r.key] = r.latin;
    cyrillic[r.key] = r.cyrillic;
  }
  for (bool cyr : {false, true}) {
    SetAlphabet(cyr);
    for (int k = 0; k < 256; ++k)
      EXPECT_EQ(MatrixCodeForKey(static_cast<uint8_t>(k)), cyr ? cyrillic[k] : latin[k])
          << (cyr ? "Cyrillic" : "Latin") << " key 0x" << std::hex << k;
  }
}

TEST_F(KeyboardTest, KeysPressAndReleaseTheirMatrixBits) {
  LoadKeyTables();
  struct {
    bool cyrillic;
    uint8_t key;
    int line, bit;  // KeyboardLines index and bit
  } const cases[] = {
      {false, 0x0D, 1, 3}, {true, 0x0D, 1, 3},  // Enter in both alphabets
      {false, 0x7B, 8, 0}, {true, 0x7B, 8, 0},  // F12: extra line 0
      {true, 0x41, 6, 7},                       // A under Cyrillic: the key of Latin F
      {false, 0x41, 6, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << int(c.key) << " cyr " << c.cyrillic);
    SetAlphabet(c.cyrillic);
    KeyDown(c.key);
    KeyDown(c.key);  // auto-repeat
    for (int i = 0; i < 12; ++i) EXPECT_EQ(KeyboardLines[i], i == c.line ? 1 << c.bit : 0);
    // One release is enough after two presses, so presses are not counted.
    KeyUp(c.key);
    EXPECT_TRUE(LinesClear());
  }
  KeyDown(0x2E);  // Delete: no key in either table
  SetAlphabet(false);
  KeyDown(0x2E);
  EXPECT_TRUE(LinesClear());
}

TEST_F(KeyboardTest, ReleaseLetsGoOfTheKeyItsPressSet) {
  LoadKeyTables();
  SetAlphabet(false);
  KeyDown(0x11);  // Ctrl: the key that switches to Cyrillic letters
  EXPECT_EQ(KeyboardLines[6], 0x02);
  SetAlphabet(true);
  KeyDown(0x11);  // the host's auto-repeat: still the key of the first press
  EXPECT_EQ(KeyboardLines[6], 0x02);
  EXPECT_EQ(KeyboardLines[3], 0x00);
  KeyUp(0x11);  // released under Cyrillic: the same matrix key
  EXPECT_TRUE(LinesClear());
  KeyDown(0x11);  // the next press is the Cyrillic table's key, line 3 bit 5
  EXPECT_EQ(KeyboardLines[3], 0x20);
  // The same rule in the other direction: pressed under Cyrillic, released under Latin.
  SetAlphabet(false);
  KeyUp(0x11);
  EXPECT_TRUE(LinesClear());

  // Pausing releases whatever the keyboard holds, under either alphabet.
  KeyDown(0x11);
  SetAlphabet(true);
  ReleaseAllKeys();
  EXPECT_TRUE(LinesClear());
  // Every listed key goes down under Cyrillic and the alphabet changes before the release, so the
  // codes cannot be found again from the current table.
  for (const KeyRow& r : DefaultRows) KeyDown(r.key);
  EXPECT_FALSE(LinesClear());
  SetAlphabet(false);
  ReleaseAllKeys();
  EXPECT_TRUE(LinesClear());
}

TEST_F(KeyboardTest, KeyFileReplacesBothTablesWhole) {
  // Two tables of 256 two-byte words make 1024 bytes. Filled with 0xFF, each entry means no key
  // until put() changes it.
  std::vector<uint8_t> bytes(1024 + 7, 0xFF);  // trailing bytes are ignored
  // Words are stored low byte first, the Latin table at words 0 to 255 and the Cyrillic from 256.
  // Cyrillic A is word 321, so 0x0304 puts 04 at byte 642 and 03 at byte 643.
  const auto put = [&](int word, uint16_t v) {
    bytes[2 * word] = v & 0xFF;
    bytes[2 * word + 1] = v >> 8;
  };
  put(0x41, 0x0102);        // Latin A
  put(256 + 0x41, 0x0304);  // Cyrillic A
  // Word 511 fills bytes 1022 and 1023, the last two that count, so a load that stops early is
  // noticed.
  put(256 + 0xFF, 0x7700);  // last Cyrillic entry
  WriteKeyFile(bytes);
  LoadKeyTables();
  EXPECT_EQ(LatinKeyTable[0x41], 0x0102);
  EXPECT_EQ(CyrillicKeyTable[0x41], 0x0304);
  EXPECT_EQ(CyrillicKeyTable[0xFF], 0x7700);
  EXPECT_EQ(LatinKeyTable[0x0D], 0xFFFF) << "the file's no-key beats the default Enter";
  SetAlphabet(false);
  KeyDown(0x0D);
  EXPECT_TRUE(LinesClear());
}

TEST_F(KeyboardTest, BrokenKeyFileKeepsTheDefaultsAndReports) {
  // The zeros differ from the defaults, so a partial load would show: entry 0 would become 0x0000
  // instead of 0xFFFF.
  WriteKeyFile(std::vector<uint8_t>(1023, 0x00));  // one byte short
  EXPECT_THROW(LoadKeyTables(), IoError);
  EXPECT_EQ(LatinKeyTable[0x0D], 0x13FF);
  EXPECT_EQ(CyrillicKeyTable[0x41], 0x67FF);
  EXPECT_EQ(LatinKeyTable[0x00], 0xFFFF);

  std::filesystem::remove(KeyFilePath());
  // A missing key file is no error and gives the defaults, but a folder at that path must be
  // reported as a failed read.
  ASSERT_EQ(mkdir(KeyFilePath().c_str(), 0700), 0);  // exists, cannot be read
  // Caught by hand and not with EXPECT_THROW, so that the path carried by the error can be checked
  // too.
  try {
    LoadKeyTables();
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), KeyFilePath());
  }
  EXPECT_EQ(LatinKeyTable[0x0D], 0x13FF);
}

}  // namespace
