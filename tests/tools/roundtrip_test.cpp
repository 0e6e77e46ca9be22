// The round trip: a tape image listed by tapedasm or tapedasm0, the listing
// assembled, KLEMB run on the result, must give the image back byte for byte
// (header and program bytes). Real software first: the machine-code tape
// images of the shared software folder, then images cut from real code (the
// ROM, the CPU test programs, whole memory dumps), then the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "uAsmOutput.h"
#include "uAssembler.h"
#include "ToolTestSupport.h"
#include "vok_test_support.h"

namespace {

using namespace tooltest;
namespace fs = std::filesystem;

// Make builds the image only when its test runs. The list of cases can therefore be put together
// without the shared folder, and Shared lets the test skip before Make tries to read from it.
struct ImageCase {
  std::string Name;
  std::function<Bytes()> Make;
  bool Shared = false;  // made from the shared data folder
};

// Low byte first, and bytes beyond the end count as zero: 34 12 gives 0x1234, while a lone 34
// gives 0x0034. Callers can thus read header fields of an image that is cut short.
uint16_t Word(const Bytes& b, size_t at) {
  return static_cast<uint16_t>((at < b.size() ? b[at] : 0) |
                               (at + 1 < b.size() ? b[at + 1] : 0) << 8);
}

std::vector<fs::path> SoftwareTapeImages() {
  std::vector<fs::path> found;
  std::error_code ec;
  // The error code form gives an empty list instead of an exception when the folder is missing.
  for (const auto& e : fs::directory_iterator(SharedPath("software"), ec)) {
    if (e.path().extension() == ".lvt") found.push_back(e.path());
  }
  // Directory order is not specified; sorting keeps case numbers and the order of tests the same
  // from run to run.
  std::sort(found.begin(), found.end());
  return found;
}

// Does no range check: from + count must not exceed the size of b.
Bytes Slice(const Bytes& b, size_t from, size_t count) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}

// A memory dump's 64 KB of main memory, run from the program counter it holds.
Bytes DumpMemory(const std::string& file, uint16_t start, uint16_t end, bool runAtPc) {
  const Bytes dump = ReadBytes(SharedPath("software/" + file));
  // Main memory follows the first 17 bytes of the dump, so address A is found at offset 17 + A.
  const Bytes memory = Slice(dump, 17, 65536);
  const uint16_t pc = Word(dump, 82203);
  // The count is worked out as size_t because the whole memory, 0x0000 to 0xFFFF, is 65536 bytes,
  // which 16 bits would turn into 0.
  return TapeImage(start, end, runAtPc ? pc : start, Slice(memory, start, size_t{end} - start + 1),
                   "DUMP  ");
}

// Code-like bytes with many references into the program, so that labels fall
// inside instructions in every way the listing has a form for.
Bytes DenseReferences(uint32_t seed, uint16_t start, size_t size) {
  // The generator's output is laid down by the C++ standard and used here without a distribution,
  // so a seed gives the same program on every platform.
  std::mt19937 random(seed);
  const uint8_t referencing[] = {0xC3, 0xC2, 0xCA, 0xCD, 0xC4, 0x21, 0x01, 0x22,
                                 0x2A, 0x32, 0x3A, 0x3E, 0x06, 0xCB, 0xDD, 0xC9};
  Bytes program;
  while (program.size() < size) {
    // About one step in three adds an opcode with an address, the others a single random byte.
    if (random() % 3 == 0) {
      program.push_back(referencing[random() % sizeof referencing]);
      // Targets reach up to three bytes past the last one, so labels outside the program occur
      // too. With start 0x4000 and size 3000 they run from 0x4000 to 0x4BBB, while the program
      // ends at 0x4BB7. Near the top of memory the sum wraps: 0xF000 + 4099 becomes 0x0003.
      const uint16_t target = static_cast<uint16_t>(start + random() % (size + 4));
      program.push_back(static_cast<uint8_t>(target & 0xFF));
      program.push_back(static_cast<uint8_t>(target >> 8));
    } else {
      program.push_back(static_cast<uint8_t>(random()));
    }
  }
  // The last step may overshoot by up to two bytes. Cutting them off can leave a final opcode
  // without its full operand, which the listing must cope with as well.
  program.resize(size);
  return TapeImage(start, static_cast<uint16_t>(start + size - 1), start, program, "DENSE ");
}

std::vector<ImageCase> Cases() {
  std::vector<ImageCase> cases;
  for (const fs::path& p : SoftwareTapeImages()) {
    cases.push_back({"software_" + p.stem().string(), [p] { return ReadBytes(p); }});
  }
  // The ROM as a program: from the shared folder, which a source without the
  // images (a distribution's) may still have beside it.
  cases.push_back({"rom_C000_to_FFFF", [] {
                     return TapeImage(0xC000, 0xFFFF, 0xC000, ReadBytes(SharedPath("roms/lvov-v1.rom")),
                                      "ROM   ");
                   }, true});
  for (const char* com : {"8080PRE.COM", "TST8080.COM", "TST8080-1793.COM", "CPUTEST.COM", "8080EXM.COM"}) {
    cases.push_back({std::string("cpu_") + com, [com] {
                       const Bytes program = ReadBytes(SharedPath(std::string("cpu-tests/") + com));
                       return TapeImage(0x0100, static_cast<uint16_t>(0x0100 + program.size() - 1), 0x0100,
                                        program, "CPUTST");
                     }, true});
  }
  for (const char* dump : {"aerocobra.sav", "bload-ready.sav", "cload-ready.sav"}) {
    cases.push_back({std::string("dump_all_memory_") + dump,
                     [dump] { return DumpMemory(dump, 0x0000, 0xFFFF, true); }, true});
  }
  cases.push_back(
      {"dump_ram_aerocobra", [] { return DumpMemory("aerocobra.sav", 0x0000, 0xBFFF, false); }, true});
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    cases.push_back({"dense_references_" + std::to_string(seed),
                     [seed] { return DenseReferences(seed, 0x4000, 3000); }});
  }
  cases.push_back({"dense_references_at_top", [] { return DenseReferences(9, 0xF000, 4096); }});

  // Edge cases of the format.
  cases.push_back({"end_just_below_start", [] { return TapeImage(0x8000, 0x7FFF, 0x8000, {}); }});
  cases.push_back({"end_far_below_start", [] { return TapeImage(0x9000, 0x1234, 0x9000, {}); }});
  cases.push_back({"header_without_body", [] { return TapeImage(0x8000, 0x80FF, 0x8000, {}); }});
  cases.push_back({"one_byte_at_FFFF", [] { return TapeImage(0xFFFF, 0xFFFF, 0xFFFF, {0xCD}); }});
  cases.push_back({"operand_past_FFFF", [] { return TapeImage(0xFFFD, 0xFFFF, 0xFFFD, {0x00, 0x21, 0x34}); }});
  cases.push_back({"operand_past_the_end", [] { return TapeImage(0x8000, 0x8001, 0x8000, {0x00, 0xC3}); }});
  cases.push_back({"run_outside", [] { return TapeImage(0x8000, 0x8002, 0x0000, {0xC3, 0x00, 0x80}); }});
  cases.push_back({"run_inside_an_instruction",
                   [] { return TapeImage(0x8000, 0x8003, 0x8001, {0x3E, 0xC3, 0x00, 0x80}); }});
  cases.push_back({"labels_inside_a_symbolic_instruction", [] {
                     return TapeImage(0x8000, 0x8006, 0x8000, {0x2A, 0x01, 0x80, 0x32, 0x02, 0x80, 0xC9});
                   }});
  cases.push_back({"trailing_bytes_after_the_program",
                   [] { return TapeImage(0x8000, 0x8000, 0x8000, {0xC9, 0x55, 0x66}); }});
  return cases;
}

// Built once, on first use. The test parameters are indexes into this list, so registration,
// naming and the tests must all see the same one.
const std::vector<ImageCase>& AllCases() {
  static const std::vector<ImageCase> cases = Cases();
  return cases;
}

// What a loader sees of an image: the header and the program's bytes, with
// zeros where the file ends early.
Bytes HeaderAndProgram(const Bytes& image) {
  Bytes expected(image.begin(), image.begin() + std::min<size_t>(22, image.size()));
  // Fills a header that was cut short up to its 22 bytes, so the program always starts at offset
  // 22.
  expected.resize(22, 0);
  const uint16_t start = Word(image, 16), end = Word(image, 18);
  // With end below start there is no program, and the header alone is expected.
  if (end >= start) {
    // A size_t counter, since a 16-bit one could never reach 65536 for an image of the whole
    // memory.
    for (size_t i = 0; i < size_t{end} - start + 1; ++i) {
      expected.push_back(22 + i < image.size() ? image[22 + i] : 0);
    }
  }
  return expected;
}

std::string Difference(const Bytes& got, const Bytes& want) {
  if (got == want) return "";
  const size_t n = std::min(got.size(), want.size());
  size_t i = 0;
  while (i < n && got[i] == want[i]) ++i;
  char text[160];
  // The temporary string behind c_str() lives until the call is complete, so the pointer is valid
  // while the text is formatted.
  std::snprintf(text, sizeof text, "sizes %zu and %zu, first difference at offset %zu (%s)",
                got.size(), want.size(), i,
                i < n ? (std::to_string(got[i]) + " instead of " + std::to_string(want[i])).c_str()
                      : "one is a prefix of the other");
  return text;
}

struct Lister {
  const char* Name;
  const char* Path;
};
// The second test parameter is an index into this array; the range in INSTANTIATE_TEST_SUITE_P has
// to match its length.
const Lister Listers[] = {{"tapedasm", TAPEDASM_PATH}, {"tapedasm0", TAPEDASM0_PATH}};

// The parameter is a pair: the index of the image in AllCases, then the index of the program in
// Listers.
class RoundTrip : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(RoundTrip, ImageComesBackByteForByte) {
  const ImageCase& c = AllCases()[std::get<0>(GetParam())];
  if (c.Shared) {
    VOK_SKIP_WITHOUT_SHARED();
  }
  const Lister& lister = Listers[std::get<1>(GetParam())];
  const Bytes image = c.Make();
  TempFolder dir;

  // tapedasm with no arguments reads "_res.LVT" and writes "Project.asm".
  WriteBytes(dir / "_res.LVT", image);
  const ToolRun listed = RunTool(lister.Path, {}, dir.Path());
  ASSERT_EQ(listed.ExitStatus, 0) << listed.Err;
  ASSERT_EQ(listed.Err, "");
  // KLEMB writes its result under this same name. With the original moved away, a KLEMB that wrote
  // nothing can't pass by having the input compared with itself.
  fs::rename(dir / "_res.LVT", dir / "original.lvt");

  const Bytes listing = ReadBytes(dir / "Project.asm");
  const AsmResult assembled = Assemble("Project.asm", std::string(listing.begin(), listing.end()));
  ASSERT_TRUE(assembled.Ok()) << assembled.ErrorCount << " errors, first: " << assembled.Messages.front().Format();
  const uint16_t start = Word(image, 16), end = Word(image, 18);
  // An image without a program gives no bytes to place, so its origin is not tested.
  if (end >= start) {
    EXPECT_EQ(assembled.Origin, start);
  }

  // KLEMB with no arguments reads "_res.KLEMB" and writes "_res.LVT".
  WriteBytes(dir / "_res.KLEMB", assembled.Bytes);
  const ToolRun moved = RunTool(KLEMB_PATH, {}, dir.Path());
  ASSERT_EQ(moved.ExitStatus, 0) << moved.Err;
  const Bytes back = ReadBytes(dir / "_res.LVT");
  const Bytes expected = HeaderAndProgram(image);
  // Compared as a plain truth value so that a failure prints one line from Difference and not two
  // dumps of up to 64 KB.
  EXPECT_TRUE(back == expected) << Difference(back, expected);

  // lvasm --lvt: the listing's trailer is the header, not doubled.
  std::string error;
  const auto direct = AsmTapeImage(assembled, {std::nullopt, "Project.asm", std::nullopt}, error);
  ASSERT_TRUE(direct) << error;
  EXPECT_TRUE(*direct == expected) << Difference(*direct, expected);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  std::string name = AllCases()[std::get<0>(info.param)].Name + "_" + Listers[std::get<1>(info.param)].Name;
  // Test names can't hold dots or dashes, so 8080PRE.COM under tapedasm becomes
  // cpu_8080PRE_COM_tapedasm.
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Pairs each image with each lister. The ends of both ranges are exclusive, so the lister index is
// 0 or 1. AllCases runs here, at registration, which is when the software folder is searched.
INSTANTIATE_TEST_SUITE_P(Images, RoundTrip,
                         ::testing::Combine(::testing::Range<size_t>(0, AllCases().size()),
                                            ::testing::Range<size_t>(0, 2)),
                         CaseName);

TEST(RoundTripData, SharedSoftwareHoldsMachineCodeTapeImages) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::vector<fs::path> images = SoftwareTapeImages();
  // The tests that loop over this list would pass without testing anything if it were empty, so an
  // existing folder with no images has to fail here.
  ASSERT_FALSE(images.empty()) << "no .lvt in " << SharedPath("software");
  for (const fs::path& p : images) {
    const Bytes b = ReadBytes(p);
    ASSERT_GE(b.size(), 10u) << p;
    EXPECT_EQ(b[9], 0xD0) << p << " is not machine code";
  }
}

// Listing an image that came back gives the same listing again, apart from
// the file name in the first line.
TEST(RoundTripData, ListingIsStableAcrossTheRoundTrip) {
  for (const fs::path& p : SoftwareTapeImages()) {
    TempFolder dir;
    fs::copy_file(p, dir / "a.lvt");
    ASSERT_EQ(RunTool(TAPEDASM_PATH, {"a.lvt", "a.asm"}, dir.Path()).ExitStatus, 0);
    const Bytes first = ReadBytes(dir / "a.asm");
    const AsmResult assembled = Assemble("a.asm", std::string(first.begin(), first.end()));
    ASSERT_TRUE(assembled.Ok());
    WriteBytes(dir / "a.klemb", assembled.Bytes);
    ASSERT_EQ(RunTool(KLEMB_PATH, {"a.klemb", "b.lvt"}, dir.Path()).ExitStatus, 0);
    ASSERT_EQ(RunTool(TAPEDASM_PATH, {"b.lvt", "b.asm"}, dir.Path()).ExitStatus, 0);
    std::string a(first.begin(), first.end());
    const Bytes secondBytes = ReadBytes(dir / "b.asm");
    std::string b(secondBytes.begin(), secondBytes.end());
    // Drops the first line, which names a.lvt in one listing and b.lvt in the other. The listings
    // end their lines with a carriage return and a line feed.
    a = a.substr(a.find("\r\n"));
    b = b.substr(b.find("\r\n"));
    EXPECT_EQ(a, b) << p;
  }
}

// The programs as a user runs them: every shared tape image listed by each
// lister, then lvasm --lvt, and lvasm's binary through KLEMB.
TEST(RoundTripTools, LvasmGivesEverySharedImageBack) {
  for (const fs::path& p : SoftwareTapeImages()) {
    for (const Lister& lister : Listers) {
      // A new folder for each pair, so no file left by another lister or image can stand in for a
      // missing output.
      TempFolder dir;
      const Bytes image = ReadBytes(p);
      WriteBytes(dir / "game.lvt", image);
      ASSERT_EQ(RunTool(lister.Path, {"game.lvt", "game.asm"}, dir.Path()).ExitStatus, 0);
      const ToolRun direct = RunTool(LVASM_PATH, {"--lvt", "back.lvt", "game.asm"}, dir.Path());
      ASSERT_EQ(direct.ExitStatus, 0) << direct.Err;
      EXPECT_EQ(direct.Err, "") << p << " " << lister.Name;
      // Compared with the image itself and not with HeaderAndProgram, so the shared images must be
      // complete and have nothing after the program.
      EXPECT_TRUE(ReadBytes(dir / "back.lvt") == image) << p << " " << lister.Name;
      // Without --lvt the output is the plain binary game.bin, still with its trailer, which is
      // what KLEMB takes next.
      const ToolRun binary = RunTool(LVASM_PATH, {"game.asm"}, dir.Path());
      ASSERT_EQ(binary.ExitStatus, 0) << binary.Err;
      ASSERT_EQ(RunTool(KLEMB_PATH, {"game.bin", "klemb.lvt"}, dir.Path()).ExitStatus, 0);
      EXPECT_TRUE(ReadBytes(dir / "klemb.lvt") == image) << p << " " << lister.Name;
    }
  }
}

}  // namespace
