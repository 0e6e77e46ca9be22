// Snapshots: exact sizes of the written versions, round trips, the ROM number,
// the packing across fields, the read-only tape versions, the extension rule,
// the auto-save copy, and a game that continues exactly after a reload.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>


#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "files/uSaveToFile.h"
#include "files/uVOKFilesBuffer.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// Versions 0x01 and 0x02 store the body plainly, 0x31 and 0x32 as a zero-run packed stream. The
// round-trip test also uses these numbers as pattern seeds.
constexpr uint8_t Versions[] = {0x01, 0x02, 0x31, 0x32};

// The bytes of a machine part, straight from the machine.
std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A port that reads 0xFF becomes 0x00 here, so idle ports turn into zeros that the packed versions
// 0x31 and 0x32 can fold into a run. Versions 0x01 and 0x02 hold the port bytes unchanged.
std::string ComplementedPorts() {
  std::string s;
  for (uint8_t p : Ports) s += static_cast<char>(p ^ 0xFF);
  return s;
}

// B, C, D, E, H, L, A, F, then SP and PC low byte first.
std::string RegisterBlock() {
  std::string s;
  // The registers are 32-bit variables, so the cast keeps the low byte. With the two words that
  // follow, the block is 8 + 4 = 12 bytes long.
  for (int32_t r : {RgB, RgC, RgD, RgE, RgH, RgL, RgA, RgF}) s += static_cast<char>(r);
  for (int32_t w : {RgSP, static_cast<int32_t>(RgPC)}) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>((w >> 8) & 0xFF);
  }
  return s;
}

// Expands a zero-run packed stream: 00 and a count (low byte first) stand for
// that many zeros; `consumed` receives the stream bytes that held `values` values.
std::string Unpack(const std::string& stream, size_t values = std::string::npos,
                   size_t* consumed = nullptr) {
  std::string out;
  size_t i = 0;
  // The limit is tested between stream items, not inside a run. A run is appended whole, so the
  // result can be longer than `values` when zeros continue into the next field; `consumed` then
  // points behind that whole run.
  while (i < stream.size() && out.size() < values) {
    if (stream[i] != '\0') {
      out += stream[i++];
      continue;
    }
    // The casts to uint8_t stop a count byte of 0x80 or more from being sign-extended. For example
    // 00 82 02 gives 0x82 | 0x0200 = 642 zeros, and the stream position moves on by three bytes.
    const size_t count = static_cast<uint8_t>(stream[i + 1]) | (static_cast<uint8_t>(stream[i + 2]) << 8);
    out.append(count, '\0');
    i += 3;
  }
  if (consumed) *consumed = i;
  return out;
}

// A snapshot file without its extension block (the rest of the machine state,
// which an older reader never looks at): the block is last, starts with
// "VokState" and names its own length.
std::string Body(const std::string& file) {
  const size_t at = file.rfind("VokState");
  EXPECT_NE(at, std::string::npos) << "no extension block";
  if (at == std::string::npos || file.size() - at < 16) return file;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(file[at + 12 + i])) << (8 * i);
  EXPECT_EQ(length, file.size() - at) << "the block ends the file";
  return file.substr(0, at);
}

// True when s has the shape of the pattern: 'd' stands for any digit.
bool HasShape(const std::string& s, const std::string& pattern) {
  if (s.size() != pattern.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (pattern[i] == 'd' ? !isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i]) return false;
  return true;
}

}  // namespace

TEST(Snapshot, WrittenVersionsHaveTheirExactSizes) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir dir;
  BootMachine();
  FillMachinePattern(1);
  SaveToFile_(dir / "v1", 1, 0x01);
  EXPECT_EQ(Body(ReadBytes(dir / "v1.VokLVE")).size(), 82197u);
  SaveToFile_(dir / "v2", 1, 0x02);
  const std::string v2 = Body(ReadBytes(dir / "v2.VokLVE"));
  EXPECT_EQ(v2.size(), 65814u);
  EXPECT_EQ(v2[49161], 0x01) << "the number of the ROM in place";
  EXPECT_EQ(v2.compare(0, 9, "VokLVEmu\x02"), 0);

  MainMemory[0xC123] ^= 0x5A;  // an unknown ROM is stored whole
  SaveToFile_(dir / "v2rom", 1, 0x02);
  const std::string v2rom = Body(ReadBytes(dir / "v2rom.VokLVE"));
  EXPECT_EQ(v2rom.size(), 82198u);
  EXPECT_EQ(v2rom[49161], 0x00);
}

TEST(Snapshot, LayoutsHoldTheirFieldsInOrder) {
  VOK_SKIP_WITHOUT_ROM();
  BootMachine();
  FillMachinePattern(31);
  RgB = 0x0B, RgC = 0x0C, RgD = 0x0D, RgE = 0x0E, RgH = 0x11, RgL = 0x22, RgA = 0x0A, RgF = 0x87;
  RgSP = 0x1234, RgPC = 0x5678;
  const std::string low = Bytes(MainMemory, 0xC000), rom = Bytes(MainMemory + 0xC000, 0x4000);
  const std::string video = Bytes(VideoMemory, VideoMemorySize), ports = Bytes(Ports, 256);
  const std::string regs = RegisterBlock();
  ASSERT_EQ(regs, std::string("\x0B\x0C\x0D\x0E\x11\x22\x0A\x87\x34\x12\x78\x56", 12));
  const struct {
    uint8_t version;
    bool changedRom;
    std::string body;  // the plain bytes from offset 9, or what the packed stream stands for
  } cases[] = {
      {0x01, false, low + rom + video + ports + regs},
      {0x02, false, low + '\x01' + video + ports + regs},
      {0x02, true, low + '\x00' + rom + video + ports + regs},
      {0x31, false, low + rom + video + ComplementedPorts() + regs},
      {0x32, false, low + '\x01' + video + ComplementedPorts() + regs},
      {0x32, true, low + '\xFF' + rom + video + ComplementedPorts() + regs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << int(c.version) << " changed ROM "
                                    << c.changedRom);
    TempDir dir;
    if (c.changedRom) MainMemory[0xC000] ^= 0xFF;
    SaveToFile_(dir / "s", 1, c.version);
    if (c.changedRom) MainMemory[0xC000] ^= 0xFF;
    const std::string file = Body(ReadBytes(dir / "s.VokLVE"));
    ASSERT_GE(file.size(), 9u);
    EXPECT_EQ(file.substr(0, 9), std::string("VokLVEmu") + static_cast<char>(c.version));
    const bool packed = c.version >= 0x31;
    const std::string body = packed ? Unpack(file.substr(9)) : file.substr(9);
    std::string expected = c.body;
    if (c.changedRom) expected[0xC001] ^= '\xFF';  // the first byte of the stored ROM area
    EXPECT_TRUE(body == expected) << "body of " << body.size() << " bytes, expected " << expected.size();
  }
}

TEST(Snapshot, EveryWrittenVersionRoundTrips) {
  for (uint8_t version : Versions) {
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << int(version));
    TempDir dir;
    BootMachine();
    FillMachinePattern(version);
    const MachineCopy saved = CaptureMachine();
    SaveToFile_(dir / "s.VokLVE", 1, version);
    // The machine is overwritten with a different seed before loading, for instance 101 after
    // saving with 1. A loader that skipped a field would leave the second pattern there and the
    // comparison would show it.
    FillMachinePattern(version + 100);
    ASSERT_TRUE(LoadFromFile(dir / "s.VokLVE"));
    EXPECT_EQ(DescribeDifference(CaptureMachine(), saved), "");
  }
}

TEST(Snapshot, KnownRomIsNotStoredAndTheRomAreaStaysAsItIs) {
  VOK_SKIP_WITHOUT_ROM();
  for (uint8_t version : {uint8_t(0x02), uint8_t(0x32)}) {
    for (uint8_t number : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
      SCOPED_TRACE(testing::Message() << "version " << int(version) << ", ROM number " << int(number));
      TempDir dir;
      BootMachine();
      SaveToFile_(dir / "s", 1, version);
      // The ROM number stands plainly after the low memory, packed or not.
      std::string file = ReadBytes(dir / "s.VokLVE");
      size_t at = 9 + 0xC000;
      if (version == 0x32) {
        size_t consumed = 0;
        Unpack(file.substr(9), 0xC000, &consumed);
        at = 9 + consumed;
      }
      ASSERT_EQ(file[at], '\x01');
      file[at] = static_cast<char>(number);
      WriteBytes(dir / "s.VokLVE", file);
      MainMemory[0xD000] ^= 0xFF;
      const std::vector<uint8_t> romArea(MainMemory + 0xC000, MainMemory + 0x10000);
      ASSERT_TRUE(LoadFromFile(dir / "s.VokLVE"));
      EXPECT_TRUE(std::vector<uint8_t>(MainMemory + 0xC000, MainMemory + 0x10000) == romArea);
    }
  }
}

TEST(Snapshot, ChangedRomIsStoredAndRestored) {
  for (uint8_t version : {uint8_t(0x02), uint8_t(0x32)}) {
    TempDir dir;
    BootMachine();
    MainMemory[0xE000] = 0x11;
    MainMemory[0xFFFF] = 0x22;
    SaveToFile_(dir / "s", 1, version);
    // Booting again removes the two changed ROM bytes from memory, so the values found after the
    // load must come from the file. The second one sits at 0xFFFF and checks that the ROM is
    // restored to its last byte.
    BootMachine();
    ASSERT_TRUE(LoadFromFile(dir / "s.VokLVE"));
    EXPECT_EQ(MainMemory[0xE000], 0x11) << "version " << int(version);
    EXPECT_EQ(MainMemory[0xFFFF], 0x22);
  }
}

TEST(Snapshot, ZeroRunsContinueAcrossFieldBoundaries) {
  TempDir dir;
  BootMachine();
  FillMachinePattern(7);
  for (int i = 16000; i < VideoMemorySize; ++i) VideoMemory[i] = 0;
  // A non-zero byte just before the zeros fixes the start of the run at video offset 16000, and D
  // = 0x99 fixes its end after B and C. The run therefore has a known length.
  VideoMemory[15999] = 0x77;
  for (uint8_t& p : Ports) p = 0xFF;  // complemented: zeros
  RgB = RgC = 0;
  RgD = 0x99;
  SaveToFile_(dir / "s", 1, 0x31);
  const std::string file = ReadBytes(dir / "s.VokLVE");
  // The run covers 384 video bytes, 256 complemented ports and the registers B and C, 642 in total
  // or 0x0282. The stream must contain 77 00 82 02 99. A writer that ended its run at each field
  // would give three shorter runs instead.
  const uint16_t run = (VideoMemorySize - 16000) + 256 + 2;
  const std::string expected = std::string("\x77", 1) + '\0' + static_cast<char>(run & 0xFF) +
                               static_cast<char>(run >> 8) + '\x99';
  EXPECT_NE(file.find(expected), std::string::npos) << "one run from video memory into the registers";
}

TEST(Snapshot, ExtensionRuleAndEmptyFilesOfUnknownKindsAndVariants) {
  TempDir dir;
  BootMachine();
  // The extension is added unless the name already ends in exactly ".VokLVE". Case matters, and an
  // occurrence in the middle of the name does not count.
  const struct {
    const char* given;
    const char* written;
  } cases[] = {
      {"a.VokLVE", "a.VokLVE"},
      {"b", "b.VokLVE"},
      {"c.VokLVE.bak", "c.VokLVE.bak.VokLVE"},
      {"d.voklve", "d.voklve.VokLVE"},
  };
  for (const auto& c : cases) {
    SaveToFile_(dir / c.given, 1, 0x31);
    EXPECT_EQ(SavePath, dir / c.written);
    EXPECT_TRUE(Exists(dir / c.written)) << c.written;
  }
  // An unknown variant of kind 1 still gets the snapshot extension, while the unknown kind 3 below
  // keeps the given name. Both leave an empty file.
  SaveToFile_(dir / "p", 1, 7);
  EXPECT_TRUE(Exists(dir / "p.VokLVE"));
  EXPECT_EQ(ReadBytes(dir / "p.VokLVE"), "");
  SaveToFile_(dir / "q", 3, 1);
  EXPECT_TRUE(Exists(dir / "q"));
  EXPECT_EQ(ReadBytes(dir / "q"), "");
}

TEST(Snapshot, ReadOnlyTapeVersionsLoadLikeTapeImages) {
  TempDir dir;
  // Version 0x03: a tape image behind the snapshot magic.
  const std::string tape = std::string("\xD0NAME12", 7) + std::string("\x00\x80\x02\x80\x01\x80", 6) +
                           std::string("\x3E\x01\xC9", 3);
  WriteBytes(dir / "v3", std::string("VokLVEmu\x03") + tape);
  BootMachine();
  ASSERT_TRUE(LoadFromFile(dir / "v3"));
  EXPECT_EQ(RgPC, 0x8001);
  EXPECT_EQ(MainMemory[0x8000], 0x3E);
  EXPECT_EQ(MainMemory[0x8002], 0xC9);
  EXPECT_EQ(RgSP, 0xAFC1);

  // Version 0x33: the same, packed; zeros in the data become runs.
  const std::string data = std::string("\x00\x00\x00\x00\x07", 5);
  const std::string packed = std::string("VokLVEmu\x33") +
                             Packed(std::string("\xD0NAME12", 7) +
                                    std::string("\x00\x90\x04\x90\x00\x90", 6) + data);
  WriteBytes(dir / "v33", packed);
  BootMachine();
  // A non-zero byte is planted inside the range that the file fills with zeros, so the test fails
  // if the loader skips over a run instead of writing it.
  MainMemory[0x9001] = 0xEE;
  ASSERT_TRUE(LoadFromFile(dir / "v33"));
  EXPECT_EQ(RgPC, 0x9000);
  EXPECT_EQ(MainMemory[0x9001], 0x00);
  EXPECT_EQ(MainMemory[0x9004], 0x07);
  EXPECT_EQ(MainMemory[0xAFC1], 0xFD);
  EXPECT_EQ(Ports[0xC2], 0xFF);
}

TEST(Snapshot, PackedBasicBodyIsPlacedAsATapeImageWouldBe) {
  TempDir dir;
  BootMachine();
  // The program start is read from the freshly booted machine, because the pattern fill below may
  // overwrite the pointer. The load has to restore it before placing the body.
  const uint16_t start = static_cast<uint16_t>(MainMemory[0x0243] | (MainMemory[0x0244] << 8));
  // A body with zeros, then the trailing byte that every tape image carries.
  const std::string body("\x0A\x17\x0A\x00\x99\x00\x00\x00\x31", 9);
  // The literal is split after \xD3 because B and A are hex digits and would be read as part of
  // the escape. The final 0x5A is the trailing byte, which must not count towards the nine-byte
  // body.
  WriteBytes(dir / "b33", std::string("VokLVEmu\x33") + Packed(std::string("\xD3" "BAS\0\0\0", 7) + body + "\x5A"));
  FillMachinePattern(3);
  ASSERT_TRUE(LoadFromFile(dir / "b33"));
  EXPECT_EQ(RgPC, 0x02FD);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(MainMemory + start), body.size()), body);
  EXPECT_EQ(MainMemory[0x0245] | (MainMemory[0x0246] << 8), start + body.size());
}

TEST(Snapshot, SaveSnapshotFileKeepsATimeStampedCopy) {
  TempDir dir;
  const std::string savedFolder = ProgramFolder;
  // The folder is a global joined directly with file names, so it needs its closing slash, and it
  // is put back at the end for the tests that follow.
  ProgramFolder = dir.path() + "/";
  ASSERT_EQ(mkdir((dir / "AutoSave").c_str(), 0755), 0);
  BootMachine();
  FillMachinePattern(9);
  SaveSnapshotFile(dir / "QuickSave.VokLVE", 1);
  const std::string main = ReadBytes(dir / "QuickSave.VokLVE");
  EXPECT_EQ(main.compare(0, 9, "VokLVEmu\x31"), 0);
  EXPECT_EQ(ReadBytes(LastAutoSavePath), main);
  const std::string copyFolder = ProgramFolder + "AutoSave/";
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test. It
  // is an ASSERT because the substr below needs a path at least as long as the folder.
  ASSERT_EQ(LastAutoSavePath.rfind(copyFolder, 0), 0u) << LastAutoSavePath;
  EXPECT_TRUE(HasShape(LastAutoSavePath.substr(copyFolder.size()), "dddd-dd-dd_dd-dd-dd.VokLVE"))
      << LastAutoSavePath;
  EXPECT_TRUE(HasShape(DateTimeFileName(), "dddd-dd-dd_dd-dd-dd")) << DateTimeFileName();

  const std::string before = LastAutoSavePath;
  SaveSnapshotFile(dir / "onPause", 0);
  EXPECT_EQ(LastAutoSavePath, before) << "no copy without the flag";
  EXPECT_TRUE(Exists(dir / "onPause.VokLVE"));
  ProgramFolder = savedFolder;
}

TEST(Snapshot, FailedSaveLeavesTheExistingFileIntact) {
  TempDir dir;
  BootMachine();
  FillMachinePattern(11);
  SaveToFile_(dir / "good.VokLVE", 1, 0x01);
  const std::string good = ReadBytes(dir / "good.VokLVE");
  FillMachinePattern(12);

  // The write itself fails half-way: the file size limit cuts it off.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // The limit of 4096 bytes is far below the 82197 of a version 0x01 file. Lowering the soft limit
  // alone lets the process raise it again, and that must happen before other code writes large
  // files.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(SaveToFile_(dir / "good.VokLVE", 1, 0x01), IoError);
  EXPECT_THROW(SaveToFile_(dir / "good", 2, 1), IoError);
  setrlimit(RLIMIT_FSIZE, &saved);
  // The machine held pattern 12 during the failed saves while the file was written with pattern
  // 11, so even a partial overwrite would show here.
  EXPECT_EQ(ReadBytes(dir / "good.VokLVE"), good);

  // A target that is a folder, and a target whose folder is a regular file.
  ASSERT_EQ(mkdir((dir / "folder.VokLVE").c_str(), 0755), 0);
  try {
    SaveToFile_(dir / "folder.VokLVE", 1, 0x31);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), dir / "folder.VokLVE");
    EXPECT_FALSE(e.systemText().empty());
  }
  EXPECT_THROW(SaveToFile_(dir / "good.VokLVE/inner", 1, 0x31), IoError);
  EXPECT_EQ(ReadBytes(dir / "good.VokLVE"), good);

  // No temporary file is left behind.
  int entries = 0;
  if (DIR* d = opendir(dir.path().c_str())) {
    // Names with a leading dot are skipped, which drops the entries for the folder itself and its
    // parent, but names beginning with ".vokemu" are counted, so a leftover temporary file raises
    // the total above two.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || std::string(e->d_name).rfind(".vokemu", 0) == 0) ++entries;
    closedir(d);
  }
  EXPECT_EQ(entries, 2) << "good.VokLVE and the folder only";
}

TEST(Snapshot, RunningGameContinuesExactlyAfterReload) {
  VOK_SKIP_WITHOUT_SHARED();
  TempDir dir;
  BootMachine();
  ASSERT_TRUE(LoadFromFile(SharedPath("software/aerocobra.sav")));
  RunFrames(250);
  StartGameFromTitle();
  SaveToFile_(dir / "game", 1, 0x31);
  // The frame carry is no part of a snapshot; the replay starts from the same one.
  const int32_t carry = CycleAccumulator;
  RunFrames(100);
  const MachineCopy original = CaptureMachine();

  ResetMachine();
  ASSERT_TRUE(LoadFromFile(dir / "game.VokLVE"));
  // The carry is set after the reset and the load so that neither can change it. A different carry
  // could shift the instruction on which a frame ends, and the copies would then differ without
  // any loading error.
  CycleAccumulator = carry;
  RunFrames(100);
  EXPECT_EQ(DescribeDifference(CaptureMachine(), original), "");
}
