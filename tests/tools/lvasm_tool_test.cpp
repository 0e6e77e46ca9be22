// The lvasm program as a user runs it: its options, messages and files, and
// the README's example program assembled, loaded through LoadFromFile and run
// on the ROM until it has drawn and printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "vok_test_support.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uDebugAddress.h"
#include "debug/uDebugLines.h"
#include "debug/uDebugSymbols.h"
#include "files/uLoadFromFile.h"
#include "uAsmDebugInfo.h"
#include "uAsmRun.h"

namespace {

using namespace tooltest;
namespace fs = std::filesystem;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The program of a README section, as a reader copies it.
std::string ReadmeExample(const char* heading = "## Writing a Lvov program") {
  const std::string readme = Text(ReadBytes(fs::path(VOKEMU_SOURCE_DIR) / "README.md"));
  const size_t section = readme.find(heading);
  const size_t from = readme.find("```asm\n", section);
  const size_t to = readme.find("```\n", from + 7);
  if (section == std::string::npos || from == std::string::npos || to == std::string::npos) return "";
  return readme.substr(from + 7, to - from - 7);
}

// Kept outside the functions because CapturePrinted gets nothing but the byte. RunLoaded empties
// it before each run, so one run's text can't leak into the next.
std::string Printed;
void CapturePrinted(uint8_t koi) { Printed.push_back(static_cast<char>(koi)); }

// Boots the ROM, loads the image, runs 100 frames; what the program printed.
std::string RunLoaded(const std::function<bool()>& load) {
  // The order matters: the hooks are cleared before the boot, and the capture is installed only
  // after it, so what the ROM prints while starting is not in the result. A failed load or a wrong
  // start address comes back as text too, which then shows up in the caller's comparison.
  CoreHooks = CoreHookTable{};
  ResetAndStartRom();
  Printed.clear();
  CoreHooks.TtyLogChar = CapturePrinted;
  if (!load()) return "not loaded";
  // The load itself must have set the program counter. A failure gives the address in decimal:
  // 0x8000 would read as 32768.
  if (RgPC != 0x8000) return "run address " + std::to_string(RgPC);
  for (int frame = 0; frame < 100; ++frame) RunCycles(68500);
  CoreHooks = CoreHookTable{};
  return Printed;
}

TEST(LvasmTool, TheReadmeExampleAssemblesLoadsAndRuns) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string source = ReadmeExample();
  ASSERT_NE(source, "") << "no example in the README";
  TempFolder dir;
  WriteText(dir / "hello.asm", source);
  const ToolRun run = RunTool(LVASM_PATH, {"--lvt", "hello.lvt", "-s", "hello.sym", "-l", "hello.lst", "hello.asm"},
                              dir.Path());
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const Bytes image = ReadBytes(dir / "hello.lvt");
  ASSERT_GT(image.size(), 22u);
  EXPECT_EQ(Text(Bytes(image.begin(), image.begin() + 16)), std::string("LVOV/2.0/\xD0HELLO ", 16));
  EXPECT_NE(Text(ReadBytes(dir / "hello.sym")).find("Start 8000\n"), std::string::npos);
  EXPECT_NE(Text(ReadBytes(dir / "hello.lst")).find("  8000  DB C2       Start:"), std::string::npos);

  const std::string path = (dir / "hello.lvt").string();
  const std::string printed = RunLoaded([&] { return LoadFromFile(path); });
  // "HELLO, LVOV! ПРИВЕТ!" in KOI-7, and the stripe of colour 3 on rows 120..135.
  EXPECT_NE(printed.find("HELLO, LVOV! \x70\x72\x69\x77\x65\x74!"), std::string::npos) << printed;
  for (int row : {119, 120, 135, 136}) {
    const bool stripe = row >= 120 && row <= 135;
    EXPECT_EQ(VideoMemory[row * 64 + 10], stripe ? 0xFF : 0x00) << "row " << row;
  }

  // Assemble and run straight from the source: the same machine, and the labels.
  ClearDebugSymbols();
  const std::string sourcePath = (dir / "hello.asm").string();
  const std::vector<uint8_t> videoBefore(VideoMemory, VideoMemory + VideoMemorySize);
  AsmRunOutcome outcome;
  const std::string again = RunLoaded([&] {
    outcome = AssembleAndLoad(sourcePath);
    return outcome.Loaded;
  });
  EXPECT_EQ(again, printed);
  EXPECT_TRUE(outcome.Messages.empty());
  EXPECT_TRUE(std::equal(videoBefore.begin(), videoBefore.end(), VideoMemory));
  ASSERT_NE(FindDebugSymbol("Next"), nullptr);  // as the README names its address
  EXPECT_EQ(FindDebugSymbol("Next")->Address, 0x8015);
}

// The README's game: assembled from the README, run on the ROM with Right held
// as the player would hold it; the bar goes right and catches the first star.
TEST(LvasmTool, TheReadmeGameReadsKeysAndCatches) {
  const std::string source = ReadmeExample("### A small game");
  ASSERT_NE(source, "") << "no game in the README";
  TempFolder dir;
  WriteText(dir / "catch.asm", source);
  ClearDebugSymbols();
  CoreHooks = CoreHookTable{};
  ResetAndStartRom();
  const AsmRunOutcome outcome = AssembleAndLoad((dir / "catch.asm").string());
  ASSERT_TRUE(outcome.Loaded) << (outcome.Messages.empty() ? "" : outcome.Messages[0]);
  EXPECT_TRUE(outcome.Messages.empty());
  const DebugSymbol* score = FindDebugSymbol("Score");
  const DebugSymbol* player = FindDebugSymbol("PlayerX");
  ASSERT_TRUE(score && player);
  KeyboardLines[8 + 3] = 0x01;  // Right: extra line 3, bit 0
  for (int frame = 0; frame < 300; ++frame) RunCycles(45511);
  KeyboardLines[8 + 3] = 0;
  EXPECT_EQ(ReadMemory(player->Address), 62);
  EXPECT_EQ(ReadMemory(score->Address), 1);
  // The bar on row 240, columns 62 and 63, in colour 3; nothing left of it.
  EXPECT_EQ(VideoMemory[240 * 64 + 62], 0xFF);
  EXPECT_EQ(VideoMemory[240 * 64 + 63], 0xFF);
  EXPECT_EQ(VideoMemory[240 * 64 + 30], 0x00);
  ClearDebugSymbols();
}

TEST(LvasmTool, AWrongSourceIsReportedWholeAndWritesNothing) {
  TempFolder dir;
  WriteText(dir / "bad.asm", " .org 8000h\n foo\n#include \"part.asm\"\n .end\n");
  WriteText(dir / "part.asm", " mov q,a\n jmp Nowhere\n");
  // This is the name lvasm would give its output by default; the old contents show whether a
  // failed run touched it.
  WriteBytes(dir / "bad.bin", {1, 2, 3});
  const ToolRun run = RunTool(LVASM_PATH, {"-s", "bad.sym", "bad.asm"}, dir.Path());
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Err,
            "bad.asm:2: unknown instruction 'FOO'\n"
            "part.asm:1: bad register 'q'\n"
            "part.asm:2: undefined symbol 'Nowhere'\n");
  EXPECT_EQ(ReadBytes(dir / "bad.bin"), (Bytes{1, 2, 3}));  // the old file stays
  EXPECT_FALSE(fs::exists(dir / "bad.sym"));

  // Outside the source: usage (status 2), a missing file, an unknown label for --run.
  WriteText(dir / "ok.asm", " .org 100h\nGo: ret\n .end\n");
  // An error text may be just the start of the message: the first row stops before the line break,
  // as more help follows there.
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    std::string Error;
  } Refusals[] = {
      {{}, 2, "lvasm: no source file\nTry 'lvasm --help'"},
      {{"a.asm", "b.asm"}, 2, "lvasm: one source file only\n"},
      {{"missing.asm"}, 1, "lvasm: missing.asm: No such file or directory\n"},
      {{"--lvt", "o.lvt", "--run", "Gone", "ok.asm"}, 1, "lvasm: --run: undefined symbol 'Gone'\n"},
  };
  for (const auto& r : Refusals) {
    const ToolRun refused = RunTool(LVASM_PATH, r.Arguments, dir.Path());
    EXPECT_EQ(refused.ExitStatus, r.Status) << r.Error;
    // substr shortens itself to what there is, so a message that is too short fails the comparison
    // instead of throwing.
    EXPECT_EQ(refused.Err.substr(0, r.Error.size()), r.Error);
  }
  EXPECT_FALSE(fs::exists(dir / "o.lvt"));
}

TEST(LvasmTool, OptionsNameTheOutputsAndTheTape) {
  TempFolder dir;
  // Defining BIG picks the origin 9000h, and VALUE becomes the single byte 7. The run address Go+1
  // is then 0x9001, one past the program's only byte, and the name becomes KOI-7 padded to six
  // characters.
  WriteText(dir / "prog.s", "#ifdef BIG\n .org 9000h\n#else\n .org 100h\n#endif\nGo: .db VALUE\n .end\n");
  const ToolRun run =
      RunTool(LVASM_PATH, {"-D", "BIG", "-DVALUE=7", "-o", "out.bin", "--lvt", "t.lvt", "--name", "Игра", "--run", "Go+1",
                           "prog.s"},
              dir.Path());
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(ReadBytes(dir / "out.bin"), (Bytes{7}));
  EXPECT_EQ(ReadBytes(dir / "t.lvt"), TapeImage(0x9000, 0x9000, 0x9001, {7}, "\x69\x67\x72\x61  "));
  // The default output is the source's name with .bin; a warning does not stop it.
  WriteText(dir / "w.asm", " .org 100h\n .db 300\n .end\n");
  const ToolRun warned = RunTool(LVASM_PATH, {"w.asm"}, dir.Path());
  EXPECT_EQ(warned.ExitStatus, 0);
  EXPECT_EQ(warned.Err, "w.asm:2: warning: value 0x012C truncated to 8 bits\n");
  EXPECT_EQ(ReadBytes(dir / "w.bin"), (Bytes{0x2C}));

  const ToolRun help = RunTool(LVASM_PATH, {"--help"}, dir.Path());
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_EQ(help.Out.rfind("Usage: lvasm", 0), 0u);
  EXPECT_EQ(RunTool(LVASM_PATH, {"--version"}, dir.Path()).Out, "lvasm " VOKEMU_VERSION "\n");
}

// The debug information beside the tape image, as the emulator finds it after
// loading the image: labels and lines, and every form of address the
// debugger's fields take.
TEST(LvasmTool, DebugInformationBesideTheImageNamesLabelsAndLines) {
  TempFolder dir;
  fs::create_directories(dir / "lib");
  WriteText(dir / "lib" / "beep.inc", "Beep:   mvi a, 1\n        ret\n");
  WriteText(dir / "game.asm",
            "        .org 9000h\n"
            "Start:  call Beep\n"
            ".again: jmp .again\n"
            "#include \"beep.inc\"\n"
            "        .end Start\n");
  const ToolRun run = RunTool(LVASM_PATH, {"-I", "lib", "--lvt", "game.lvt", "game.asm"}, dir.Path());
  ASSERT_EQ(run.ExitStatus, 0) << run.Err;
  ASSERT_TRUE(fs::exists(dir / "game.debug.json"));
  ClearDebugSymbols();
  ClearDebugLines();
  ASSERT_EQ(LoadDebugInfoBeside((dir / "game.lvt").string()), 3);
  ASSERT_EQ(DebugLines.Files.size(), 2u);
  EXPECT_EQ(DebugLines.Files[0], fs::absolute(dir / "game.asm").lexically_normal().string());
  const DebugLineRange* beep = DebugLineAt(0x9008);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(DebugLines.Files[beep->File].substr(DebugLines.Files[beep->File].size() - 8), "beep.inc");
  EXPECT_EQ(beep->Line, 2);
  EXPECT_EQ(DebugLineAt(0x9009), nullptr);

  const struct {
    const char* Text;
    int Address;  // -1: refused with that reason
    const char* Error;
  } Fields[] = {
      {"Start", 0x9000, ""},
      {"Start.again", 0x9003, ""},
      {"Beep+1", 0x9007, ""},
      {"Beep - 6", 0x9000, ""},
      {"9003", 0x9003, ""},
      {"0x9003", 0x9003, ""},
      {"9003h", 0x9003, ""},
      {"game.asm:3", 0x9003, ""},
      {"beep.inc:2", 0x9008, ""},
      {"lib/beep.inc:1", 0x9006, ""},
      {"game.asm:4", -1, "line 4 of game.asm holds no code"},
      {"other.asm:1", -1, "\"other.asm\" is not a source of the program"},
      {"Gone+2", -1, "\"Gone\" is no label"},
      {"Sprite", -1, "\"Sprite\" is neither an address (0000 to FFFF), a label nor FILE:LINE"},
  };
  for (const auto& f : Fields) {
    std::string error;
    const std::optional<uint16_t> a = ResolveDebugAddress(f.Text, error);
    if (f.Address < 0) {
      EXPECT_FALSE(a) << f.Text;
      EXPECT_EQ(error, f.Error) << f.Text;
    } else {
      EXPECT_EQ(a, std::optional<uint16_t>(f.Address)) << f.Text << ": " << error;
    }
  }
  EXPECT_EQ(DebugAddressText(0x9004), "Start.again+1 (9004)");
  EXPECT_EQ(DebugAddressText(0x9000), "Start (9000)");

  // A symbol file serves when there is no debug information; a damaged one is refused.
  fs::remove(dir / "game.debug.json");
  WriteText(dir / "game.sym", "Start 9000\n");
  EXPECT_EQ(LoadDebugInfoBeside((dir / "game.lvt").string()), 1);
  EXPECT_TRUE(DebugLines.Ranges.empty());
  std::vector<DebugSymbol> symbols;
  DebugLineMap lines;
  std::string error;
  EXPECT_FALSE(ParseAsmDebugInfo("{\"format\": \"lvasm-debug\", \"files\": [], \"symbols\": [], \"lines\": "
                                 "[{\"address\": 70000, \"length\": 1, \"file\": 0, \"line\": 1}]}",
                                 symbols, lines, error));
  EXPECT_EQ(error.rfind("damaged debug information", 0), 0u) << error;
  ClearDebugSymbols();
  ClearDebugLines();
}

// The debugger's labels from lvasm's symbol file or from a tapedasm listing.
TEST(LvasmTool, LabelsComeFromSymbolFilesAndListings) {
  VOK_SKIP_WITHOUT_SHARED();
  TempFolder dir;
  const fs::path image = fs::path(SharedPath("software")) / "xdev-asmtest.lvt";
  ASSERT_EQ(RunTool(TAPEDASM_PATH, {image.string(), "game.asm"}, dir.Path()).ExitStatus, 0);
  ASSERT_EQ(RunTool(LVASM_PATH, {"-s", "game.sym", "game.asm"}, dir.Path()).ExitStatus, 0);
  std::vector<DebugSymbol> fromListing, fromSymbols;
  std::string error;
  ASSERT_TRUE(ReadDebugLabels((dir / "game.asm").string(), fromListing, error)) << error;
  ASSERT_TRUE(ReadDebugLabels((dir / "game.sym").string(), fromSymbols, error)) << error;
  // Sorted by name because the two readers may give the labels in different orders. The list is
  // taken by value, so the caller's own order stays as it was.
  auto names = [](std::vector<DebugSymbol> v) {
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    std::string s;
    for (const DebugSymbol& d : v) s += d.Name + "=" + std::to_string(d.Address) + " ";
    return s;
  };
  EXPECT_EQ(names(fromListing), names(fromSymbols));
  const Bytes tape = ReadBytes(image);
  // The header holds the run address at offsets 20 and 21, low byte first: 0x00 0x80 gives 0x8000.
  const uint16_t run = static_cast<uint16_t>(tape[20] | tape[21] << 8);
  bool start = false;
  for (const DebugSymbol& d : fromListing) start = start || (d.Name == "Start" && d.Address == run);
  EXPECT_TRUE(start);
  WriteText(dir / "junk.txt", "not a label file\n");
  EXPECT_FALSE(ReadDebugLabels((dir / "junk.txt").string(), fromSymbols, error));
  EXPECT_NE(error.find("junk.txt:1:"), std::string::npos) << error;
}

}  // namespace
