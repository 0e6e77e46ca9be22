// The text paste: which keys each character presses (watched through the
// paste's machine operations), its timing in both variants, the progress title
// and the length limit, and pasting BASIC into the real ROM.
#include <gtest/gtest.h>

#include "vok_test_support.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "texts/uTextCatalogue.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "video/uScreen.h"

namespace {
// ---- A recorder standing in for the machine

std::vector<std::string> Events;  // "P13FF" press, "R13FF" release, "C200000" run
uint32_t EchoAfterRuns = 0;       // > 0: the ROM "prints" on every that many runs after a press
uint32_t RunsSincePress = 0;

std::string Hex(uint16_t v) {
  char s[8];
  std::snprintf(s, sizeof s, "%04X", v);
  return s;
}
void RecordKey(uint16_t code, uint8_t pressed) {
  std::string e(1, pressed ? 'P' : 'R');
  Events.push_back(e + Hex(code));
  if (pressed) RunsSincePress = 0;
}
void RecordRun(int32_t cycles) {
  std::string e = "C";
  Events.push_back(e += std::to_string(cycles));
  if (EchoAfterRuns && ++RunsSincePress % EchoAfterRuns == 0) ++RomOutputCount;
}

// Presses only, the alphabet switches included: the keys as the ROM sees them.
std::vector<std::string> Presses() {
  std::vector<std::string> p;
  for (const std::string& e : Events)
    if (e[0] == 'P') p.push_back(e.substr(1));
  return p;
}

// Runs of one size in a row become "C10000*700".
std::vector<std::string> Folded() {
  std::vector<std::string> out;
  for (size_t i = 0; i < Events.size();) {
    size_t j = i;
    while (j < Events.size() && Events[j] == Events[i]) ++j;
    out.push_back(j - i > 1 && Events[i][0] == 'C' ? Events[i] + "*" + std::to_string(j - i)
                                                   : Events[i]);
    if (Events[i][0] != 'C') j = i + 1;
    i = j;
  }
  return out;
}

std::vector<std::string> Titles;
std::vector<std::string> Messages;
void RecordTitle(const std::string& t) { Titles.push_back(t); }
void RecordMessage(const std::string& m, MessageKind) { Messages.push_back(m); }

// Windows-1251 to UTF-8 for the texts here: ASCII and the Cyrillic 0xC0..0xFF.
std::string Utf8(const std::string& s1251) {
  std::string out;
  for (unsigned char c : s1251) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      const unsigned u = 0x410 + (c - 0xC0);
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

class PasteRecorded : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    SetDefaultKeyTables();
    saved_ = PasteOps;
    PasteOps = {RecordKey, RecordRun};
    Events.clear();
    Titles.clear();
    Messages.clear();
    EchoAfterRuns = 0;
    CoreHooks.SetTitle = RecordTitle;
    CoreHooks.ShowMessage = RecordMessage;
  }
  void TearDown() override {
    PasteOps = saved_;
    CoreHooks.SetTitle = nullptr;
    CoreHooks.ShowMessage = nullptr;
  }
  void Type(const std::string& text, uint8_t mode) {
    ResetPasteState(mode);
    for (char c : text) PasteChar(static_cast<uint8_t>(c));
  }
  PasteMachineOps saved_;
};

TEST_F(PasteRecorded, CharactersPressTheirKeysWithAlphabetSwitches) {
  const std::string toLatin = "35FF", toCyrillic = "61FF", shift = "70FF";
  struct {
    const char* text;
    std::vector<std::string> presses;
  } const cases[] = {
      // Digits and space need no alphabet; the first letter switches to Latin once.
      {"10 PRINT 5\r\n",
       {"47FF", "06FF", "30FF", toLatin, toLatin, "63FF", "20FF", "75FF", "53FF", "74FF", "30FF",
        "43FF", "13FF"}},
      {"print", {toLatin, toLatin, "63FF", "20FF", "75FF", "53FF", "74FF"}},
      // The hard sign (either case), line feed and uncovered characters are skipped.
      {"\xDA\xFA\n{}~\t\x01", {}},
      // Lower-case Cyrillic folds onto the keys of the capitals, as a..z do: Привет.
      {"\xCF\xF0\xE8\xE2\xE5\xF2",
       {toCyrillic, toCyrillic, "63FF", "20FF", "75FF", "65FF", "54FF", "74FF"}},
      {"\xE0\xFF", {toCyrillic, toCyrillic, "64FF", "71FF"}},  // а я
      {"A\xC0\xC0" "B", {toLatin, toLatin, "64FF", toCyrillic, toCyrillic, "64FF", "64FF",
                          toLatin, toLatin, "31FF"}},
      {"\xDF\xDE\xD7", {toCyrillic, toCyrillic, "71FF", "32FF", "72FF"}},  // Я Ю Ч
      {"<", {toCyrillic, toCyrillic, shift, "37FF"}},
      {"*>", {toLatin, toLatin, shift, "15FF", shift, "24FF"}},
      {"+=?'`", {shift, "60FF", shift, "05FF", shift, "36FF", shift, "01FF", shift, "01FF"}},
      {";-./", {"60FF", "05FF", "24FF", "36FF"}},
      {"[]@^:_\\,", {toLatin, toLatin, "11FF", "12FF", "32FF", "72FF", "15FF", "34FF", "25FF",
                     "37FF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Events.clear();
    Type(c.text, 1);
    EXPECT_EQ(Presses(), c.presses);
  }
}

TEST_F(PasteRecorded, VariantOneTiming) {
  Type("1+", 1);
  EXPECT_EQ(Folded(), (std::vector<std::string>{
                          "P47FF", "C200000", "R47FF", "C200000",  // one key
                          "P70FF", "C32000", "P60FF", "C200000", "R60FF", "R70FF", "C200000"}));

  // A switch presses its key twice; Enter waits longer the longer the line was.
  Events.clear();
  Type("A\r", 1);
  EXPECT_EQ(Folded(), (std::vector<std::string>{
                          "P35FF", "C200000", "R35FF", "C200000", "P35FF", "C200000", "R35FF",
                          "C200000", "P64FF", "C200000", "R64FF", "C200000", "P13FF", "C200000",
                          "R13FF", "C200000", "C1500000", "C50000"}));

  // The 31st and the 32nd key of a line each add five million cycles.
  Events.clear();
  Type(std::string(31, '1'), 1);
  EXPECT_EQ(Events.back(), "C5000000");
  Events.clear();
  Type(std::string(32, '1'), 1);
  const std::vector<std::string> f = Folded();
  EXPECT_EQ(std::count(f.begin(), f.end(), "C5000000"), 2);
  EXPECT_EQ(f.back(), "C5000000");
  EXPECT_EQ(f[f.size() - 6], "C5000000") << "after the 31st key";

  // The wait after Enter counts at most 255 keys.
  Events.clear();
  Type(std::string(300, '1') + "\r", 1);
  EXPECT_EQ(Events.back(), "C6375000");
  Events.clear();
  Type("\r", 1);
  EXPECT_EQ(Events.back(), "C25000") << "the counter restarted after Enter";
}

TEST_F(PasteRecorded, VariantTwoWaitsForTheEcho) {
  EchoAfterRuns = 3;
  Type("5+", 2);
  EXPECT_EQ(Folded(), (std::vector<std::string>{"P43FF", "C10000*3", "R43FF", "C20000", "P70FF",
                                                "C32000", "P60FF", "C10000*3", "R60FF",
                                                "R70FF", "C20000"}));
  // Enter also waits for the ROM's answer to the line: two waits of three runs.
  Events.clear();
  Type("\r", 2);
  EXPECT_EQ(Folded(), (std::vector<std::string>{"P13FF", "C10000*6", "R13FF", "C20000"}));

  // A ROM that prints nothing: each wait gives up after seven million cycles.
  EchoAfterRuns = 0;
  Events.clear();
  Type("\r", 2);
  EXPECT_EQ(Folded(), (std::vector<std::string>{"P13FF", "C10000*1400", "R13FF", "C20000"}));
}

// In the original program's texts, as it wrote them.
TEST_F(PasteRecorded, ProgressTitleLengthLimitAndModes) {
  const Language before = TextLanguage();
  SetTextLanguage(Language::Original);
  struct Restore {
    Language language;
    ~Restore() { SetTextLanguage(language); }
  } restore{before};
  const std::string progress = "VOK еmulator for PK-01 Lvov    1.44Beta (Вставка текста, выполнено: ";
  const std::string done = "VOK еmulator for PK-01 Lvov    1.44Beta (Вставка текста,выполнено: ";

  PasteText(std::string(601, '\n'), 2);
  ASSERT_EQ(Titles.size(), 3u);
  EXPECT_EQ(Utf8(Titles[0]), progress + "300 из 601)");
  EXPECT_EQ(Utf8(Titles[1]), progress + "600 из 601)");
  EXPECT_EQ(Utf8(Titles[2]), done + "601 из 601)");
  EXPECT_TRUE(Messages.empty());
  // Releases of all keys, then of both switch keys with a wait each, around the text.
  EXPECT_EQ(Events.size(), 256u + 4 + 256);
  EXPECT_EQ(Events[256], "R35FF");
  EXPECT_EQ(Events[257], "C200000");
  EXPECT_EQ(Events[258], "R61FF");
  EXPECT_EQ(Events[259], "C200000");

  Titles.clear();
  Events.clear();
  PasteText(std::string(48001, '1'), 1);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Utf8(Messages[0]), "Длинна текста более 48000 символов!");
  EXPECT_EQ(Titles, (std::vector<std::string>{Titles.back()}));
  EXPECT_EQ(Utf8(Titles.back()), done + "48001 из 48001)");
  EXPECT_TRUE(Presses().empty()) << "nothing typed";

  Titles.clear();
  Messages.clear();
  PasteText(std::string(48000, '\n'), 1);
  EXPECT_TRUE(Messages.empty()) << "exactly the limit is typed";

  Titles.clear();
  PasteText("", 1);
  EXPECT_EQ(Utf8(Titles.back()), done + "0 из 0)");

  Titles.clear();
  Events.clear();
  PasteText("RUN\r", 3);
  EXPECT_EQ(PasteMode, 3);
  EXPECT_TRUE(Events.empty());
  EXPECT_TRUE(Titles.empty());
}

// ---- The real ROM

std::string Printed;  // KOI-7 codes the ROM sent to its character output
void RecordPrinted(uint8_t koi) { Printed += static_cast<char>(koi); }

class PasteIntoRom : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    SetDefaultKeyTables();
    BuildColourTable();
    ResetMachine();
    RunCycles(11000000);
    Printed.clear();
    CoreHooks.TtyLogChar = RecordPrinted;
  }
  void TearDown() override { CoreHooks.TtyLogChar = nullptr; }
};

TEST_P(PasteIntoRom, BasicLineIsStoredAndRuns) {
  VOK_SKIP_WITHOUT_ROM();
  const uint8_t mode = static_cast<uint8_t>(GetParam());
  PasteText("10 print 2+3\r", mode);
  const size_t lineEnd = Printed.size();
  EXPECT_NE(Printed.find("10 PRINT 2+3\r"), std::string::npos) << "echo: " << Printed;
  PasteText("RUN\r", mode);
  RunCycles(3000000);  // let it finish printing
  const size_t run = Printed.find("RUN", lineEnd);
  ASSERT_NE(run, std::string::npos) << Printed;
  EXPECT_NE(Printed.find(" 5 ", run), std::string::npos) << Printed;
  EXPECT_TRUE([] {
    for (uint8_t line : KeyboardLines)
      if (line) return false;
    return true;
  }()) << "no key left held";
}

INSTANTIATE_TEST_SUITE_P(BothVariants, PasteIntoRom, ::testing::Values(1, 2));

TEST(RomKeyboardScan, TheIdleRomScansAndAPrintingOneDoesNot) {
  VOK_SKIP_WITHOUT_ROM();
  ResetMachine();
  RunCycles(11000000);
  int scanning = 0;
  for (int i = 0; i < 20; ++i) {
    RunCycles(10000);
    scanning += RomInKeyboardScan() ? 1 : 0;
  }
  EXPECT_GE(scanning, 15) << "waiting at the prompt, the ROM is in its scan";
  // While it prints a long listing it is not.
  SetDefaultKeyTables();
  PasteText("10 FOR I=1 TO 30:PRINT \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\";I:NEXT\rRUN", 1);
  SetMatrixKey(0x13FF, 1);
  RunCycles(40000);
  SetMatrixKey(0x13FF, 0);
  RunCycles(200000);  // it sees Enter go up, then starts to print
  int duringOutput = 0;
  for (int i = 0; i < 200; ++i) {
    RunCycles(10000);
    duringOutput += RomInKeyboardScan() ? 1 : 0;
  }
  EXPECT_EQ(duringOutput, 0);
}

}  // namespace
