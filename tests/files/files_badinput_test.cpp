// Bad input for every reader: each is refused (or, where a reader takes part of
// a file by design, never reads a byte the file did not hold) and leaves the
// machine exactly as it was, even when the buffer still holds a complete file
// of the same kind from an earlier load.
#include <gtest/gtest.h>

#include <random>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "files/uSaveToFile.h"
#include "files/uVOKFilesBuffer.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// Complete files of every kind, written from a patterned machine.
struct GoodFiles {
  std::string v01, v02, v02rom, v31, v32, v32rom, dump1, dump3;
};

const GoodFiles& Good() {
  static GoodFiles files = [] {
    TempDir dir;
    BootMachine();
    FillMachinePattern(77);
    GoodFiles g;
    const auto save = [&](uint8_t kind, uint8_t variant) {
      SaveToFile_(dir / "f", kind, variant);
      return ReadBytes(SavePath);
    };
    g.v01 = save(1, 0x01);
    g.v02 = save(1, 0x02);
    g.v31 = save(1, 0x31);
    g.v32 = save(1, 0x32);
    g.dump1 = save(2, 1);
    g.dump3 = save(2, 3);
    MainMemory[0xC000] ^= 1;
    g.v02rom = save(1, 0x02);
    g.v32rom = save(1, 0x32);
    return g;
  }();
  return files;
}

struct BadInput {
  std::string what;
  std::string bytes;
  std::string stale;  // loaded first, so that its bytes lie in the buffer
};

std::string Cut(const std::string& s, size_t keep) { return s.substr(0, keep); }

std::vector<BadInput> BadInputs() {
  const GoodFiles& g = Good();
  const std::string code = std::string("LVOV/2.0/\xD0" "PROG  \x00\x80\x03\x80\x00\x80\x01\x02\x03\x04", 26);
  const std::string basicTape = std::string("LVOV/2.0/\xD3" "BASIC ") + std::string(40, '\x11') + "\x00";
  std::vector<BadInput> v = {
      {"empty file", "", g.v01},
      {"one byte", "V", g.v01},
      {"snapshot magic only", "VokLVEmu", g.v01},
      {"dump magic only", "LVOV/DUMP", g.dump1},
      {"dump magic of its variant only", "LVOV/DUMP/2.0/H+", g.dump3},
      {"tape magic only", "LVOV/2.0/", code},
      {"machine code without addresses", Cut(code, 16), code},
      {"machine code with a cut run address", Cut(code, 21), code},
      {"BASIC header without its trailing byte", Cut(basicTape, 16), basicTape},
      {"unknown snapshot version 0x00", std::string("VokLVEmu\x00", 9) + g.v01.substr(9), g.v01},
      {"unknown snapshot version 0x04", std::string("VokLVEmu\x04") + g.v01.substr(9), g.v01},
      {"unknown snapshot version 0x34", std::string("VokLVEmu\x34") + g.v31.substr(9), g.v31},
      {"magic not at the first byte", " VokLVEmu\x01" + g.v01.substr(9), g.v01},
      {"a BASIC source text", "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n", g.v01},
      {"version 0x03 without a tape image", "VokLVEmu\x03", code},
      {"version 0x03 with a cut machine-code header", Cut(std::string("VokLVEmu\x03") + code.substr(9), 20), code},
      {"version 0x33 with a cut machine-code header",
       std::string("VokLVEmu\x33") + Packed(code.substr(9, 10)), code},
      {"version 0x33 with a cut run count", std::string("VokLVEmu\x33\xD0" "NAME12\x00\x80", 18), code},
      {"version 0x33 BASIC with a cut run count",
       std::string("VokLVEmu\x33\xD3" "NAME12\x05\x00\x05", 19), basicTape},
      {"BASIC body that runs past 0xFFFF",
       std::string("LVOV/2.0/\xD3" "BASIC ") + std::string(0xF000, '\x22') + "\x00", basicTape},
      {"BASIC body longer than the address space",
       std::string("LVOV/2.0/\xD3" "BASIC ") + std::string(0x10001, '\x22') + "\x00", basicTape},
      {"packed BASIC body that runs past 0xFFFF",
       std::string("VokLVEmu\x33") + Packed(std::string("\xD3" "BASIC ") + std::string(0xF000, '\x22') + "\x01"),
       basicTape},
      {"packed BASIC body of endless zero runs",
       std::string("VokLVEmu\x33\xD3" "BASIC ") + std::string(3000, '\0'), basicTape},
  };
  // Every plain and packed layout cut short at its field boundaries and at
  // its last byte, with the complete file's bytes still in the buffer.
  const struct {
    const char* name;
    const std::string* file;
    std::vector<size_t> cuts;
  } layouts[] = {
      {"version 0x01", &g.v01, {9, 65545, 81929, 82185, 82196}},
      {"version 0x02", &g.v02, {9, 49161, 49162, 65546, 65802, 65813}},
      {"version 0x02 with its ROM", &g.v02rom, {49162, 65546, 82198 - 1}},
      {"version 0x31", &g.v31, {9, 10, g.v31.size() / 2, g.v31.size() - 2, g.v31.size() - 1}},
      {"version 0x32", &g.v32, {9, g.v32.size() / 3, g.v32.size() - 1}},
      {"version 0x32 with its ROM", &g.v32rom, {g.v32rom.size() / 2, g.v32rom.size() - 1}},
      {"dump variant 1", &g.dump1, {17, 65553, 81937, 82193, 82204}},
      {"dump variant 3", &g.dump3, {82204}},
  };
  for (const auto& l : layouts)
    for (size_t cut : l.cuts)
      v.push_back({std::string(l.name) + " cut to " + std::to_string(cut), Cut(*l.file, cut), *l.file});
  // Random bytes: alone, and behind each magic text.
  std::mt19937 random(1234);
  for (const char* magic : {"", "VokLVEmu\x01", "VokLVEmu\x02", "LVOV/DUMP/"}) {
    for (int n = 0; n < 4; ++n) {
      std::string bytes = magic;
      const size_t length = random() % 5000;
      for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(random());
      v.push_back({std::string("random bytes behind '") + magic + "'", bytes, g.v31});
    }
  }
  std::string huge(FileBufferSize + 4096, '\0');
  for (char& c : huge) c = static_cast<char>(random() | 1);
  v.push_back({"random file over 1,000,001 bytes", huge, g.v01});
  return v;
}

}  // namespace

TEST(BadInput, EveryReaderRefusesAndLeavesTheMachineAsItWas) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir dir;
  for (const BadInput& input : BadInputs()) {
    SCOPED_TRACE(input.what);
    BootMachine();
    WriteBytes(dir / "stale", input.stale);
    LoadFromFile(dir / "stale");
    FillMachinePattern(static_cast<uint32_t>(input.bytes.size()));
    KeyboardLines[5] = 0x08;
    const MachineCopy before = CaptureMachine();
    const int32_t carry = CycleAccumulator;

    WriteBytes(dir / "bad", input.bytes);
    EXPECT_FALSE(LoadFromFile(dir / "bad"));
    EXPECT_EQ(DescribeDifference(CaptureMachine(), before), "");
    EXPECT_EQ(CycleAccumulator, carry);
  }
}

TEST(BadInput, RandomPackedStreamsAreTakenWholeOrNotAtAll) {
  // Random bytes can be a valid packed stream (a zero and any count stand for a
  // long run); what is refused must leave the machine as it was.
  TempDir dir;
  std::mt19937 random(4321);
  int refused = 0;
  for (int n = 0; n < 60; ++n) {
    std::string bytes = (n % 3 == 0) ? "VokLVEmu\x31" : (n % 3 == 1) ? "VokLVEmu\x32" : "VokLVEmu\x33";
    const size_t length = random() % 3000;
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(random() % 4 ? random() : 0);
    BootMachine();
    FillMachinePattern(n);
    const MachineCopy before = CaptureMachine();
    WriteBytes(dir / "r", bytes);
    if (!LoadFromFile(dir / "r")) {
      ++refused;
      EXPECT_EQ(DescribeDifference(CaptureMachine(), before), "") << "case " << n;
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(BadInput, PathsThatAreNoFile) {
  TempDir dir;
  BootMachine();
  const MachineCopy before = CaptureMachine();
  EXPECT_FALSE(LoadFromFile(dir / "missing"));
  EXPECT_FALSE(LoadFromFile(dir.path()));
  EXPECT_FALSE(LoadFromFile(static_cast<const char*>(nullptr)));
  EXPECT_EQ(DescribeDifference(CaptureMachine(), before), "");
}

TEST(BadInput, RandomTailsBehindTheTapeMagicNeverTakeStaleBytes) {
  // Tape images are taken in part by design (a machine-code range longer than
  // the file loads what the file holds); whatever happens, no byte of the
  // earlier, complete file may appear in memory.
  TempDir dir;
  std::mt19937 random(99);
  const std::string stale = std::string("LVOV/2.0/\xD0" "PROG  \x00\x80\xFF\x80\x00\x80") +
                            std::string(256, '\xA5');
  for (int n = 0; n < 40; ++n) {
    std::string bytes = std::string("LVOV/2.0/\xD0" "PROG  \x00\x80\xFF\x80\x00\x80", 22);
    const size_t length = random() % 200;
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>((random() % 255) + 1);
    std::string tail = bytes.substr(22);
    for (char& c : tail)
      if (c == '\xA5') c = '\x5A';
    bytes = bytes.substr(0, 22) + tail;
    BootMachine();
    WriteBytes(dir / "stale", stale);
    ASSERT_TRUE(LoadFromFile(dir / "stale"));
    std::fill(MainMemory + 0x8000, MainMemory + 0x8100, 0);
    WriteBytes(dir / "t", bytes);
    ASSERT_TRUE(LoadFromFile(dir / "t"));
    for (int a = 0x8000; a < 0x8100; ++a) {
      const size_t at = 22 + (a - 0x8000);
      ASSERT_EQ(MainMemory[a], at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0) << a;
    }
  }
}
