// The ROM's own tape routines through the deck, with the interception off:
// BLOAD of real programs from their tape signal and from sound recordings of
// it, CSAVE recorded and loaded back with CLOAD, BSAVE decoded to the very file
// the interception writes, and the ROM's reaction to tapes that hold nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "io/uWavFile.h"
#include "input/uPaste.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

constexpr uint16_t LoadDone = 0xDD61;   // where BSAVE and BLOAD go on after their data
constexpr uint16_t LoadError = 0xBEF0;  // where a tape error ends up
constexpr uint64_t Second = TapeCyclesPerSecond;

uint16_t WordAt(uint16_t a) { return static_cast<uint16_t>(MainMemory[a] | (MainMemory[a + 1] << 8)); }

// Runs instruction by instruction until the ROM reaches one of the addresses.
uint16_t RunUntilEither(uint16_t a, uint16_t b, uint64_t cycles) {
  const uint64_t until = EmulatedCycles() + cycles;
  while (EmulatedCycles() < until) {
    CheckPcTraps();
    PrefetchInstruction();
    ExecuteInstruction();
    CycleAccumulator += InstrCycles;
    if (CycleAccumulator >= 1'000'000) {
      CycleAccumulator -= 1'000'000;
      CycleBase += 1'000'000;
    }
    if (RgPC == a || RgPC == b) return RgPC;
  }
  return 0;
}

TapeSignal SignalOf(const std::string& lvt) {
  TapeSignal tape;
  std::string error;
  EXPECT_TRUE(AppendTapeImage(lvt, tape, error)) << error;
  return tape;
}

// The sound of the tape at `rate`, `speed` times as fast, maybe inverted,
// rounded by a low-pass and with a DC offset, as 16-bit samples.
std::vector<int16_t> SoundOf(const TapeSignal& tape, int rate, double speed, bool inverted) {
  TapeSignal scaled = tape;
  for (uint64_t& e : scaled.Edges) e = static_cast<uint64_t>(static_cast<double>(e) / speed);
  scaled.Length = static_cast<uint64_t>(static_cast<double>(tape.Length) / speed);
  std::vector<int16_t> s = TapeSignalToSamples(scaled, rate);
  const double smooth = 1 - std::exp(-2 * M_PI * 5000.0 / rate);
  double y = 0;
  for (int16_t& v : s) {
    y += smooth * (v - y);
    v = static_cast<int16_t>(std::lround((inverted ? -y : y) * 0.8 + 2000));
  }
  return s;
}

class RomTape : public testing::Test {
 protected:
  void SetUp() override {
    BootMachine();
    TapeEject();
    IntrBLBSEnabled = 0;
    StartRecordingOutput();
  }
  void TearDown() override {
    StopRecordingOutput();
    TapeEject();
  }

  // Types BLOAD"" and plays the tape inserted: LoadDone when the ROM's loader
  // finished its data, LoadError after an error, 0 when still loading.
  static uint16_t BloadFromDeck(uint64_t seconds = 40) {
    TypeText("BLOAD\"\"\r");
    TapePlay();
    return RunUntilEither(LoadDone, LoadError, seconds * Second);
  }

  // The memory and run address that the file loader gives for the same image.
  void ExpectLoadedAsTheLoaderLoads(const std::string& lvt) {
    const uint16_t start = static_cast<uint16_t>(static_cast<uint8_t>(lvt[16]) | static_cast<uint8_t>(lvt[17]) << 8);
    const uint16_t end = static_cast<uint16_t>(static_cast<uint8_t>(lvt[18]) | static_cast<uint8_t>(lvt[19]) << 8);
    const std::string tapeLoaded(reinterpret_cast<const char*>(MainMemory + start), end - start + 1u);
    const uint16_t tapeRun = WordAt(0xBEA9);
    TempDir dir;
    WriteBytes(dir / "p.lvt", lvt);
    ASSERT_TRUE(LoadFromFile(dir / "p.lvt"));
    EXPECT_EQ(tapeLoaded, std::string(reinterpret_cast<const char*>(MainMemory + start), end - start + 1u));
    EXPECT_EQ(tapeRun, RgPC);
    EXPECT_EQ(WordAt(0xBEA4), start);
    EXPECT_EQ(WordAt(0xBEA6), end);
  }
};

}  // namespace

TEST_F(RomTape, BloadLoadsEveryRealProgramFromItsTapeSignal) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  for (const char* name : {"xdev-asmtest.lvt", "xdev-demolvov.lvt", "xdev-demosprt.lvt", "xdev-lvov4.lvt",
                           "xdev-lvov4-2021-05.lvt"}) {
    SCOPED_TRACE(name);
    BootMachine();
    const std::string lvt = ReadBytes(SharedPath(std::string("software/") + name));
    TapeInsert(SignalOf(lvt), name);
    ASSERT_EQ(BloadFromDeck(), LoadDone) << RecordedOutput();
    ExpectLoadedAsTheLoaderLoads(lvt);
  }
}

TEST_F(RomTape, BloadLoadsFromSoundRecordingsAtOtherRatesPolaritiesAndSpeeds) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  struct Case {
    const char* what;
    int rate;
    double speed;
    bool inverted;
  } cases[] = {
      {"as written", 44100, 1.0, false}, {"22.05 kHz", 22050, 1.0, false}, {"inverted", 48000, 1.0, true},
      {"10% fast", 44100, 1.1, false},   {"10% slow", 44100, 0.9, true},  {"0.7x", 44100, 0.7, false},
      {"1.5x", 44100, 1.5, false},
  };
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  const TapeSignal tape = SignalOf(lvt);
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BootMachine();
    StartRecordingOutput();
    WriteWavFile(dir / "t.wav", SoundOf(tape, c.rate, c.speed, c.inverted), c.rate);
    std::string error;
    ASSERT_TRUE(TapeInsertFile(dir / "t.wav", error)) << error;
    ASSERT_EQ(BloadFromDeck(), LoadDone) << RecordedOutput();
    ExpectLoadedAsTheLoaderLoads(lvt);
  }
}

TEST_F(RomTape, CsaveRecordedLoadsBackWithCloadAndListsAndRunsTheSame) {
  VOK_SKIP_WITHOUT_ROM();
  TypeText("10 PRINT 2+3\r20 FOR I=1 TO 3:PRINT I*I:NEXT\r");
  size_t mark = RecordedOutput().size();
  TypeText("LIST\r");
  RunFrames(20);
  const std::string listed = RecordedOutput().substr(mark);
  mark = RecordedOutput().size();
  TypeText("RUN\r");
  RunFrames(20);
  const std::string ran = RecordedOutput().substr(mark);
  ASSERT_NE(ran.find("5"), std::string::npos) << ran;
  const uint16_t start = WordAt(0x0243), end = WordAt(0x0245);
  const std::string program(reinterpret_cast<const char*>(MainMemory + start), end - start);

  TapeRecord();
  mark = RecordedOutput().size();
  TypeText("CSAVE\"PROG\"\r");
  RunFrames(400);
  TapeStop();
  const DecodedTape decoded = DecodeTapeSignal(TapeContents());
  ASSERT_EQ(decoded.Images.size(), 1u) << (decoded.Messages.empty() ? "" : decoded.Messages[0]);
  const std::string image = decoded.Images[0];
  EXPECT_EQ(image, std::string("LVOV/2.0/\xD3" "PROG  ", 16) + program + '\0');

  BootMachine();
  StartRecordingOutput();
  TapeInsert(SignalOf(image), "prog.lvt");
  TypeText("CLOAD\"PROG\"\r");
  TapePlay();
  RunFrames(500);
  EXPECT_EQ(WordAt(0x0245), end);
  mark = RecordedOutput().size();
  TypeText("LIST\r");
  RunFrames(20);
  EXPECT_EQ(RecordedOutput().substr(mark), listed);
  mark = RecordedOutput().size();
  TypeText("RUN\r");
  RunFrames(20);
  EXPECT_EQ(RecordedOutput().substr(mark), ran);

  // The decoded image is also what the file loader takes for a BASIC program.
  TempDir dir;
  WriteBytes(dir / "prog.lvt", image);
  ASSERT_TRUE(LoadFromFile(dir / "prog.lvt"));
  EXPECT_EQ(WordAt(0x0245), end);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + start), end - start), program);
}

TEST_F(RomTape, BsaveRecordedAtBothSpeedsDecodesToTheFileTheInterceptionWritesAndLoadsBack) {
  VOK_SKIP_WITHOUT_ROM();
  for (const char* baud : {"BAUD 0\r", "BAUD 1\r"}) {
    SCOPED_TRACE(baud);
    BootMachine();
    TapeEject();
    std::string program;
    for (int i = 0; i <= 32; ++i) program += static_cast<char>(0x5A ^ (i * 7));
    std::copy(program.begin(), program.end(), MainMemory + 0x8000);
    TypeText(baud);
    TapeRecord();
    TypeText("BSAVE\"AB\",32768,32800\r");
    ASSERT_EQ(RunUntilEither(LoadDone, LoadError, 30 * Second), LoadDone);
    RunFrames(40);  // the closing silence
    TapeStop();
    const TapeSignal recorded = TapeContents();
    // The pilot's half-periods tell the speed: about 690 cycles at BAUD 0, 400 at BAUD 1.
    const std::vector<TapeBlock> blocks = FindTapeBlocks(recorded);
    ASSERT_FALSE(blocks.empty());
    const auto pilotEnd = std::lower_bound(recorded.Edges.begin(), recorded.Edges.end(), blocks[0].Start);
    ASSERT_GT(pilotEnd - recorded.Edges.begin(), 101);
    const double pilotHalf = static_cast<double>(*(pilotEnd - 1) - *(pilotEnd - 101)) / 100;
    EXPECT_NEAR(pilotHalf, baud[5] == '0' ? 690 : 397, 20);
    const DecodedTape decoded = DecodeTapeSignal(recorded);
    ASSERT_EQ(decoded.Images.size(), 1u) << (decoded.Messages.empty() ? "" : decoded.Messages[0]);

    TempDir dir;
    const std::string savedFolder = ProgramFolder;
    ProgramFolder = dir.path() + "/";
    mkdir((dir / "BloadBsave").c_str(), 0755);
    InstallFileTraps();
    IntrBLBSEnabled = 1;
    TypeText("BSAVE\"AB\",32768,32800\r");
    RunFrames(20);
    IntrBLBSEnabled = 0;
    ProgramFolder = savedFolder;
    EXPECT_EQ(decoded.Images[0], ReadBytes(dir / "BloadBsave/414220202020.lvt"));

    // The recording itself, played into a fresh machine.
    BootMachine();
    std::fill(MainMemory + 0x8000, MainMemory + 0x8021, 0);
    TapeInsert(recorded, "recorded");
    ASSERT_EQ(BloadFromDeck(), LoadDone) << RecordedOutput();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x8000), 33), program);
  }
}

namespace {

// Runs frames until the ROM prints `text` after output position `from`.
bool RunUntilPrinted(const std::string& text, size_t from, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (RecordedOutput().find(text, from) != std::string::npos) return true;
    RunFrames(1);
  }
  return false;
}

// The BASIC program as it lies in memory.
std::string ProgramBytes() {
  const uint16_t start = WordAt(0x0243), end = WordAt(0x0245);
  return end > start ? std::string(reinterpret_cast<const char*>(MainMemory + start), end - start) : "";
}

// A program of twelve lines, long enough for SAVE to need three blocks.
std::string TwelveLines() {
  std::string text;
  for (int i = 1; i <= 12; ++i)
    text += std::to_string(i * 10) + " PRINT \"LINE " + std::to_string(i) + " OF A PROGRAM OF TWELVE\";" +
            std::to_string(i * i) + "\r";
  return text;
}

}  // namespace

// What each of the ROM's writers records, written by the deck as a WAV file at
// the usual rates and played back from it, loads back exactly.
TEST_F(RomTape, EverySaveAtBothSpeedsLoadsBackFromTheDecksWav) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    const char *save, *load, *baud;
    int rate;
  } cases[] = {
      {"BSAVE\"AB\",32768,33067\r", "BLOAD\"AB\"\r", "BAUD 0\r", 44100},
      {"BSAVE\"AB\",32768,33067\r", "BLOAD\"AB\"\r", "BAUD 1\r", 22050},
      {"BSAVE\"AB\",32768,33067\r", "BLOAD\"AB\"\r", "BAUD 1\r", 44100},
      {"BSAVE\"AB\",32768,33067\r", "BLOAD\"AB\"\r", "BAUD 1\r", 48000},
      {"CSAVE\"PROG\"\r", "CLOAD\"PROG\"\r", "BAUD 0\r", 44100},
      {"CSAVE\"PROG\"\r", "CLOAD\"PROG\"\r", "BAUD 1\r", 48000},
      {"SAVE\"BIG\"\r", "LOAD\"BIG\"\r", "BAUD 0\r", 44100},
      {"SAVE\"BIG\"\r", "LOAD\"\"\r", "BAUD 1\r", 22050},
  };
  std::mt19937 random(5);
  std::string data(300, '\0');
  for (char& c : data) c = static_cast<char>(random());
  TempDir dir;
  for (const Case& c : cases) {
    const std::string what = std::string(c.save, 5) + " " + c.baud + " " + std::to_string(c.rate);
    SCOPED_TRACE(what);
    BootMachine();
    StartRecordingOutput();
    const bool machineCode = c.save[0] == 'B';
    std::string program;
    if (machineCode) {
      std::copy(data.begin(), data.end(), MainMemory + 0x8000);
    } else {
      TypeText(TwelveLines());
      RunFrames(20);  // the last line is linked in after its echo
      program = ProgramBytes();
    }
    size_t mark = RecordedOutput().size();
    TypeText(c.baud);
    ASSERT_TRUE(RunUntilPrinted("GO", mark, 50));
    TapeRecord();
    mark = RecordedOutput().size();
    TypeText(c.save);
    ASSERT_TRUE(RunUntilPrinted("KC:", mark, 3000)) << RecordedOutput().substr(mark);
    ASSERT_TRUE(RunUntilPrinted("GO", RecordedOutput().rfind("KC:"), 100));
    RunFrames(40);
    TapeStop();
    WriteWavFile(dir / "t.wav", TapeSignalToSamples(TapeContents(), c.rate), c.rate);
    const DecodedTape decoded = DecodeTapeSignal(TapeContents());
    ASSERT_EQ(decoded.Images.size(), 1u) << (decoded.Messages.empty() ? "" : decoded.Messages[0]);

    // Played from the WAV file, then from the tape image decoded from it.
    for (bool fromImage : {false, true}) {
      SCOPED_TRACE(fromImage ? "from the image" : "from the WAV file");
      BootMachine();
      StartRecordingOutput();
      if (fromImage) {
        TapeInsert(SignalOf(decoded.Images[0]), "image");
      } else {
        std::string error;
        ASSERT_TRUE(TapeInsertFile(dir / "t.wav", error)) << error;
      }
      mark = RecordedOutput().size();
      TypeText(c.load);
      TapePlay();
      ASSERT_TRUE(RunUntilPrinted("GO", mark, 3000)) << RecordedOutput().substr(mark);
      if (machineCode) {
        int wrong = 0;
        for (size_t i = 0; i < data.size(); ++i) wrong += MainMemory[0x8000 + i] != static_cast<uint8_t>(data[i]);
        EXPECT_EQ(wrong, 0) << "bytes loaded wrong";
      } else {
        RunFrames(100);  // LOAD enters the lines after its last block
        EXPECT_EQ(ProgramBytes(), program);
      }
    }
    TapeEject();
  }
}

TEST_F(RomTape, TapesOfNoiseOrSilenceLeaveTheMachineWaitingAndUnchanged) {
  VOK_SKIP_WITHOUT_ROM();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> u(-20000, 20000);
  std::vector<int16_t> noise(44100 * 8);
  for (int16_t& v : noise) v = static_cast<int16_t>(u(random));
  TempDir dir;
  WriteWavFile(dir / "noise.wav", noise, 44100);
  WriteWavFile(dir / "silence.wav", std::vector<int16_t>(44100 * 8, 0), 44100);
  for (const char* name : {"noise.wav", "silence.wav"}) {
    SCOPED_TRACE(name);
    BootMachine();
    const std::string before(reinterpret_cast<const char*>(MainMemory + 0x8000), 0x2F00);
    std::string error;
    ASSERT_TRUE(TapeInsertFile(dir / name, error)) << error;
    EXPECT_EQ(BloadFromDeck(8), 0);
    const std::string after(reinterpret_cast<const char*>(MainMemory + 0x8000), 0x2F00);
    const size_t differs = std::mismatch(after.begin(), after.end(), before.begin()).first - after.begin();
    EXPECT_EQ(differs, after.size()) << "first change at " << std::hex << 0x8000 + differs;
  }
}

TEST_F(RomTape, ATapeEndingInsideTheDataWaitsUntilTheAbortKeyGivesTheInputError) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demolvov.lvt"));
  TapeSignal tape = SignalOf(lvt);
  // The tape ends a hundred bytes before the end of its data.
  const uint64_t cut = tape.Length - TapeTrailSilence - 100 * 30500;
  tape.Edges.erase(std::lower_bound(tape.Edges.begin(), tape.Edges.end(), cut), tape.Edges.end());
  tape.Length = cut;
  TapeInsert(tape, "cut");
  EXPECT_EQ(BloadFromDeck(), 0) << "a real machine waits too";
  EXPECT_EQ(GetTapeState(), TapeState::Stopped);
  SetMatrixKey(0xFF03, 1);  // an abort key of the extra matrix
  EXPECT_EQ(RunUntilEither(LoadDone, LoadError, Second), LoadError);
  SetMatrixKey(0xFF03, 0);
  EXPECT_NE(RecordedOutput().find("fajl:DemoLv"), std::string::npos) << RecordedOutput();
}

// The deck as a user drives it: a stopped tape starts when the ROM reads and
// stops after, the file list goes to the second file, and a dropout in the
// data is reported with the byte and the file's name.
TEST_F(RomTape, DeckPlaysByItselfGoesToAFileAndReportsDamage) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string first = ReadBytes(SharedPath("software/xdev-asmtest.lvt"));
  const std::string second = ReadBytes(SharedPath("software/xdev-lvov4.lvt"));
  TapeSignal tape = SignalOf(first);
  std::string error;
  ASSERT_TRUE(AppendTapeImage(second, tape, error));
  TapeInsert(tape, "two");
  ASSERT_EQ(TapeFiles().size(), 2u);
  EXPECT_EQ(TapeFiles()[1].Name, "\"Lvov4 \"");
  EXPECT_EQ(TapeFiles()[1].Length, second.size() - 16);
  EXPECT_FALSE(TapeFiles()[1].Damaged);

  // Nobody presses Play: the ROM's reader starts the tape, and the deck stops
  // once the ROM is done with it.
  TypeText("BLOAD\"\"\r");
  ASSERT_EQ(RunUntilEither(LoadDone, LoadError, 40 * Second), LoadDone) << RecordedOutput();
  EXPECT_EQ(GetTapeState(), TapeState::Playing);
  ExpectLoadedAsTheLoaderLoads(first);
  for (int i = 0; i < 100 && GetTapeState() == TapeState::Playing; ++i) {
    RunFrames(1);
    TapeDeckIdle(RgPC);
  }
  EXPECT_EQ(GetTapeState(), TapeState::Stopped);
  EXPECT_LT(TapePosition(), TapeFiles()[1].Start);
  EXPECT_TRUE(TapeDamageNotice().empty());

  // Back to the first file, then on to the second through the list.
  TapeGoToFile(0);
  EXPECT_LT(TapePosition(), TapeFiles()[0].Start);
  TapeGoToFile(1);
  BootMachine();
  TypeText("BLOAD\"\"\r");
  ASSERT_EQ(RunUntilEither(LoadDone, LoadError, 40 * Second), LoadDone) << RecordedOutput();
  ExpectLoadedAsTheLoaderLoads(second);

  // A 20 ms dropout inside the second file's data, played from a WAV file.
  std::vector<int16_t> samples = TapeSignalToSamples(SignalOf(second), 44100);
  const std::vector<TapeBlock> blocks = FindTapeBlocks(SignalOf(second));
  ASSERT_EQ(blocks.size(), 2u);
  const auto at = static_cast<size_t>(static_cast<double>(blocks[1].Start + 150 * 30450) * 44100 / Second);
  std::fill(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + 882), 0);
  TempDir dir;
  WriteWavFile(dir / "worn.wav", samples, 44100);
  ASSERT_TRUE(TapeInsertFile(dir / "worn.wav", error)) << error;
  ASSERT_EQ(TapeFiles().size(), 1u);
  EXPECT_TRUE(TapeFiles()[0].Damaged);
  BootMachine();
  StartRecordingOutput();
  TypeText("BLOAD\"\"\r");
  for (int i = 0; i < 1500 && TapeDamageNotice().empty(); ++i) {
    RunFrames(1);
    TapeDeckIdle(RgPC);
  }
  EXPECT_EQ(TapeDamageNotice().rfind("tape: \"Lvov4 \": damaged bytes (", 0), 0u) << TapeDamageNotice();
  EXPECT_NE(TapeStatusText().find(TapeDamageNotice()), std::string::npos);
}

// Paste variant 2 waits while CLOAD reads the tape, so the keys after it reach
// the ROM once it scans the keyboard again.
TEST_F(RomTape, PasteVariantTwoWaitsThroughATapeCommand) {
  VOK_SKIP_WITHOUT_ROM();
  TypeText("10 PRINT 2+3\r20 PRINT \"TWENTY\"\r");
  RunFrames(20);
  TapeRecord();
  TypeText("CSAVE\"PROG\"\r");
  RunFrames(400);
  TapeStop();
  const DecodedTape decoded = DecodeTapeSignal(TapeContents());
  ASSERT_EQ(decoded.Images.size(), 1u);

  BootMachine();
  StartRecordingOutput();
  TapeInsert(SignalOf(decoded.Images[0]), "prog");
  PasteText("CLOAD\"PROG\"\rLIST\r", 2);
  RunFrames(20);
  const std::string out = RecordedOutput();
  EXPECT_NE(out.find("LIST"), std::string::npos) << out;
  EXPECT_NE(out.find("20 PRINT \"TWENTY\""), std::string::npos) << out;
  EXPECT_EQ(out.find("?SN"), std::string::npos) << out;
}

// A SAVE text image given to the file loader goes in as the ROM's LOAD takes
// it: the same program, not its text read as tokens; the deck's tape is kept.
TEST_F(RomTape, SaveTextImageLoadsFromAFileAsTheRomsLoadEntersIt) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TypeText(TwelveLines());
  RunFrames(20);
  const std::string program = ProgramBytes();
  TapeRecord();
  TypeText("SAVE\"BIG\"\r");
  RunFrames(2000);
  TapeStop();
  const DecodedTape decoded = DecodeTapeSignal(TapeContents());
  ASSERT_EQ(decoded.Images.size(), 1u);
  const std::string image = decoded.Images[0];
  ASSERT_EQ(static_cast<uint8_t>(image[9]), 0xEA);
  EXPECT_EQ((image.size() - 16) % 256, 0u) << "whole blocks, as the ROM writes them";
  // The same text cut where it ends, as a hand-made file would hold it.
  const std::string cut = image.substr(0, image.find('\x1A', 16));

  TempDir dir;
  const std::string user = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  for (const std::string& lvt : {image, cut}) {
    BootMachine();
    TapeInsert(SignalOf(user), "user's");
    WriteBytes(dir / "big.lvt", lvt);
    ASSERT_TRUE(LoadFromFile(dir / "big.lvt"));
    EXPECT_EQ(ProgramBytes(), program);
    EXPECT_EQ(TapeName(), "user's");
    EXPECT_EQ(GetTapeState(), TapeState::Stopped);
    EXPECT_EQ(TapePosition(), 0u);
  }
}

// Worn recordings played to the ROM through the deck: every load is exact, or
// the deck names the damage; never different bytes without a word.
TEST_F(RomTape, WornRecordingsLoadExactlyOrTheDamageIsNamed) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-lvov4.lvt"));
  const std::string quiet = ReadBytes(SharedPath("software/xdev-asmtest.lvt"));
  constexpr int Rate = 44100;
  const auto square = [](const std::string& image, double gain) {
    const std::vector<int16_t> s = TapeSignalToSamples(SignalOf(image), Rate);
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i] / 32768.0 * gain);
    return out;
  };
  const std::vector<float> clean = square(lvt, 0.5);
  std::mt19937 random(9);
  const auto noisy = [&](double snrDb) {
    std::vector<float> v = clean;
    std::normal_distribution<double> gauss(0, 0.5 * 24000 / 32768 * std::pow(10, -snrDb / 20));
    for (float& x : v) x = static_cast<float>(x + gauss(random));
    return v;
  };
  const auto dropout = [&](double ms) {
    std::vector<float> v = clean;
    const std::vector<TapeBlock> blocks = FindTapeBlocks(SignalOf(lvt));
    const auto at = static_cast<size_t>(static_cast<double>(blocks[1].Start + 120 * 30450) * Rate / Second);
    std::fill(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + ms / 1000 * Rate), 0.0f);
    return v;
  };
  std::vector<float> hum = clean;
  for (size_t n = 0; n < hum.size(); ++n) hum[n] += static_cast<float>(0.36 * std::sin(2 * M_PI * 50.0 * n / Rate));
  std::vector<float> quietFirst = square(quiet, 0.5 * std::pow(10, -30 / 20.0));
  quietFirst.insert(quietFirst.end(), clean.begin(), clean.end());
  struct Case {
    const char* what;
    std::vector<float> left, right;  // right empty: mono
    const std::string* first;        // the file BLOAD"" takes
    bool damaged;
  };
  std::vector<Case> cases;
  for (double snr : {12.0, 10.0, 9.0, 8.0})
    cases.push_back({"white noise", noisy(snr), {}, &lvt, false});
  cases.push_back({"50 Hz hum as loud as the signal", hum, {}, &lvt, false});
  std::vector<float> inverted = clean;
  for (float& x : inverted) x = -x;
  cases.push_back({"stereo in antiphase", clean, inverted, &lvt, false});
  cases.push_back({"a file 30 dB quieter first", quietFirst, {}, &quiet, false});
  cases.push_back({"a 2 ms dropout", dropout(2), {}, &lvt, true});
  cases.push_back({"a 20 ms dropout", dropout(20), {}, &lvt, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavSound sound;
    sound.SampleRate = Rate;
    if (c.right.empty()) {
      sound.Samples = c.left;
    } else {
      sound.Left = c.left;
      sound.Right = c.right;
      for (size_t i = 0; i < c.left.size(); ++i) sound.Samples.push_back((c.left[i] + c.right[i]) / 2);
    }
    BootMachine();
    StartRecordingOutput();
    TapeInsert(TapeSignalFromSound(sound), "worn");
    const std::string& want = *c.first;
    const uint16_t start = static_cast<uint16_t>(static_cast<uint8_t>(want[16]) | static_cast<uint8_t>(want[17]) << 8);
    TypeText("BLOAD\"\"\r");
    const uint16_t end = RunUntilEither(LoadDone, LoadError, 40 * Second);
    for (int i = 0; i < 20; ++i) {
      RunFrames(1);
      TapeDeckIdle(RgPC);
    }
    const bool exact = end == LoadDone && want.compare(22, std::string::npos, reinterpret_cast<const char*>(MainMemory + start),
                                                        want.size() - 22) == 0;
    if (c.damaged) {
      EXPECT_FALSE(TapeDamageNotice().empty()) << "damage without a word";
    } else {
      EXPECT_TRUE(exact) << "end " << end << ": " << RecordedOutput();
      EXPECT_TRUE(TapeDamageNotice().empty()) << TapeDamageNotice();
    }
    if (!exact) {
      EXPECT_FALSE(TapeDamageNotice().empty()) << "a wrong load without a word";
    }
  }
}

// A fast-speed recording with uneven edges: the deck's decoder still reads
// every byte, the ROM's reader (with less room at BAUD 1) misses some; the
// deck compares what the ROM stored and names every wrong byte at once.
TEST_F(RomTape, BytesTheRomStoresWrongAreNamedEvenWhereTheDecoderReadThem) {
  VOK_SKIP_WITHOUT_ROM();
  std::mt19937 random(4);
  std::string data(300, '\0');
  for (char& c : data) c = static_cast<char>(random());
  std::copy(data.begin(), data.end(), MainMemory + 0x8000);
  TypeText("BAUD 1\r");
  RunFrames(20);
  TapeRecord();
  TypeText("BSAVE\"AB\",32768,33067\r");
  ASSERT_EQ(RunUntilEither(LoadDone, LoadError, 30 * Second), LoadDone);
  RunFrames(40);
  TapeStop();
  TapeSignal uneven = TapeContents();
  std::uniform_int_distribution<int> jitter(-40, 40);
  for (size_t i = 1; i + 1 < uneven.Edges.size(); ++i) {
    const int64_t moved = static_cast<int64_t>(uneven.Edges[i]) + jitter(random);
    if (moved > static_cast<int64_t>(uneven.Edges[i - 1]) && moved < static_cast<int64_t>(uneven.Edges[i + 1]))
      uneven.Edges[i] = static_cast<uint64_t>(moved);
  }
  BootMachine();
  StartRecordingOutput();
  std::fill(MainMemory + 0x8000, MainMemory + 0x8000 + data.size(), 0);
  TapeInsert(uneven, "uneven");
  ASSERT_EQ(TapeFiles().size(), 1u);
  EXPECT_FALSE(TapeFiles()[0].Damaged) << "the decoder reads it all";
  TypeText("BLOAD\"AB\"\r");
  RunUntilEither(LoadDone, LoadError, 30 * Second);
  for (int i = 0; i < 60; ++i) {
    RunFrames(1);
    TapeDeckIdle(RgPC);
  }
  size_t wrong = 0, first = data.size();
  for (size_t i = 0; i < data.size(); ++i)
    if (MainMemory[0x8000 + i] != static_cast<uint8_t>(data[i])) {
      ++wrong;
      first = std::min(first, i);
    }
  ASSERT_GT(wrong, 0u) << "the ROM read it all: no test of the comparison";
  // Every wrong byte in one message, the first with its address.
  char address[8];
  std::snprintf(address, sizeof address, "%04zXh", 0x8000 + first);
  EXPECT_EQ(TapeDamageNotice().rfind("tape: \"AB    \": damaged bytes (" + std::to_string(wrong) + "), ", 0), 0u)
      << TapeDamageNotice();
  EXPECT_NE(TapeDamageNotice().find(": " + std::to_string(22 + first) + " (" + address + ")"), std::string::npos)
      << TapeDamageNotice();
}

namespace {

// Runs the ROM a frame at a time, the deck watching it as the frame driver
// makes it, until the loader is done or failed (0 when still at it).
uint16_t LoadWatched(uint64_t seconds) {
  const uint64_t until = EmulatedCycles() + seconds * Second;
  while (EmulatedCycles() < until) {
    const uint16_t end = RunUntilEither(LoadDone, LoadError, 68500);
    TapeDeckIdle(RgPC);
    if (end) return end;
  }
  return 0;
}

}  // namespace

// Recordings degraded as cassettes are (hiss, a dull head, wow, dropouts)
// played to the ROM: each load is exact, or the deck says what it could not
// vouch for; never a wrong load without a word, and never a wait without one.
TEST_F(RomTape, DegradedRecordingsNeverLoadWrongWithoutAWord) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-lvov4.lvt"));
  constexpr int Rate = 44100;
  const TapeSignal tape = SignalOf(lvt);
  const auto square = [](const TapeSignal& t) {
    const std::vector<int16_t> s = TapeSignalToSamples(t, Rate);
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i] / 32768.0 * 0.5);
    return out;
  };
  const std::vector<float> clean = square(tape);
  const double amplitude = 0.5 * TapeWavAmplitude / 32768;
  std::mt19937 random(11);
  const auto noisy = [&](double snrDb) {
    std::vector<float> v = clean;
    std::normal_distribution<double> gauss(0, amplitude * std::pow(10, -snrDb / 20));
    for (float& x : v) x = static_cast<float>(x + gauss(random));
    return v;
  };
  const auto lowPass = [&](double hz, int order) {
    std::vector<float> v = clean;
    if (order == 1) {
      const double a = 1 - std::exp(-2 * M_PI * hz / Rate);
      double y = 0;
      for (float& x : v) x = static_cast<float>(y += a * (x - y));
    } else {
      const TapeBiquad q = TapeBiquad::Make(hz, Rate, false);
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (float& x : v) {
        const double y0 = q.b0 * x + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y0;
        x = static_cast<float>(y0);
      }
    }
    return v;
  };
  // Wow: the speed swings by `depth` around the nominal, `hz` times a second.
  const auto flutter = [&](double depth, double hz) {
    TapeSignal t = tape;
    const double w = 2 * M_PI * hz / Second;
    const auto warp = [&](uint64_t c) {
      return static_cast<uint64_t>(static_cast<double>(c) + depth / w * (1 - std::cos(w * static_cast<double>(c))));
    };
    for (uint64_t& e : t.Edges) e = warp(e);
    t.Length = warp(t.Length);
    return square(t);
  };
  const auto dropouts = [&](double ms, int count) {
    std::vector<float> v = clean;
    const std::vector<TapeBlock> blocks = FindTapeBlocks(tape);
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<size_t>(static_cast<double>(blocks[1].Start + (40 + 60 * i) * 30450) * Rate / Second);
      std::fill(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + ms / 1000 * Rate), 0.0f);
    }
    return v;
  };
  struct Case {
    std::string what;
    std::vector<float> sound;
  };
  std::vector<Case> cases;
  for (double snr : {7.0, 6.0, 5.0, 4.0, 3.0, 2.0}) cases.push_back({"white noise at " + std::to_string(snr) + " dB", noisy(snr)});
  for (int order : {1, 2})
    for (double hz : {900.0, 950.0})
      cases.push_back({"low-pass of order " + std::to_string(order) + " at " + std::to_string(hz) + " Hz", lowPass(hz, order)});
  cases.push_back({"wow of 6 % at 2 Hz", flutter(0.06, 2)});
  cases.push_back({"wow of 6 % at 0.5 Hz", flutter(0.06, 0.5)});
  cases.push_back({"a 10 ms dropout", dropouts(10, 1)});
  cases.push_back({"three 10 ms dropouts", dropouts(10, 3)});
  const uint16_t start = static_cast<uint16_t>(static_cast<uint8_t>(lvt[16]) | static_cast<uint8_t>(lvt[17]) << 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavSound sound;
    sound.SampleRate = Rate;
    sound.Samples = c.sound;
    BootMachine();
    StartRecordingOutput();
    TapeInsert(TapeSignalFromSound(sound), "worn");
    TypeText("BLOAD\"\"\r");
    TapePlay();
    const uint16_t end = LoadWatched(40);
    for (int i = 0; i < 20; ++i) {
      RunFrames(1);
      TapeDeckIdle(RgPC);
    }
    const bool exact = end == LoadDone && lvt.compare(22, std::string::npos, reinterpret_cast<const char*>(MainMemory + start),
                                                       lvt.size() - 22) == 0;
    // A machine that waits where the decoder found nothing either has
    // loaded nothing: it shows it is waiting.
    const bool nothingFound = end == 0 && TapeFiles().empty();
    if (!exact && !nothingFound) {
      EXPECT_FALSE(TapeDamageNotice().empty()) << "a wrong load or a wait without a word";
    }
  }
}

// A clean recording of a large program (36 KB, near the most BLOAD can take
// below the ROM's work area) loads with no word of damage: the deck checks
// each byte once the ROM has stored it, the last one included.
TEST_F(RomTape, ACleanLargeProgramLoadsWithoutAFalseAlarm) {
  VOK_SKIP_WITHOUT_ROM();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "eight minutes of tape through the ROM: the first pass's job";
#endif
  std::mt19937 random(36);
  std::string lvt = std::string("LVOV/2.0/\xD0" "BIG   ", 16);
  const unsigned first = 0x1000, last = 0x9FFF;
  for (unsigned v : {first, last, first}) {
    lvt += static_cast<char>(v & 0xFF);
    lvt += static_cast<char>(v >> 8);
  }
  for (unsigned a = first; a <= last; ++a) lvt += static_cast<char>(random());
  TempDir dir;
  WriteTapeSignalWav(dir / "big.wav", SignalOf(lvt), 44100);
  std::string error;
  ASSERT_TRUE(TapeInsertFile(dir / "big.wav", error)) << error;
  ASSERT_EQ(TapeFiles().size(), 1u);
  ASSERT_FALSE(TapeFiles()[0].Damaged);
  TypeText("BLOAD\"\"\r");
  TapePlay();
  ASSERT_EQ(LoadWatched(600), LoadDone) << RecordedOutput();
  for (int i = 0; i < 60; ++i) {
    RunFrames(1);
    TapeDeckIdle(RgPC);
  }
  EXPECT_EQ(lvt.compare(22, std::string::npos, reinterpret_cast<const char*>(MainMemory + first), last - first + 1), 0);
  EXPECT_TRUE(TapeDamageNotice().empty()) << TapeDamageNotice();
}
