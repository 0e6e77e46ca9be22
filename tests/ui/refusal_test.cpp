// A file the loader refuses is named to the user with the reason, whichever
// way it came (Open, a drop, a recent-snapshot key, the games list), and the
// machine stays as it was.
#include <filesystem>
#include <fstream>

#include "texts/uTextCatalogue.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadRefusal.h"
#include "ui/uCp1251.h"
#include "ui/uFileCommands.h"
#include "ui/uGamesList.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using Refusal = WindowTest;

// The path the replaced open dialog returns; a test sets it before each mOpen().
QString OpenAnswer;
QString AnswerOpen(const QString&, const QString&) { return OpenAnswer; }

// The bytes are a std::string because several images contain zero bytes, which a C string would
// cut short.
struct BadFile {
  const char* name;
  std::string bytes;
  TextId reason;
};

// Each type byte is added as a separate char, since in "\xD3BIGONE" the hex escape would swallow
// the B. The two snapshots differ only in the byte after the signature: 0x77 is refused for its
// version, while 0x01 gets past that and is refused as damaged. short.lvt ends after 12 bytes,
// inside the name.
std::vector<BadFile> BadFiles() {
  std::string longBasic = std::string("LVOV/2.0/") + '\xD3' + "BIGONE" + std::string(60000, 'A');
  std::string oldSnapshot = std::string("VokLVEmu") + '\x77' + std::string(100, '\0');
  std::string shortSnapshot = std::string("VokLVEmu") + '\x01' + std::string(100, '\0');
  return {
      {"notes.txt", "just some text\n", TextId::ReasonUnknownFormat},
      {"empty.lvt", "", TextId::ReasonEmpty},
      {"short.lvt", std::string("LVOV/2.0/") + '\xD0' + "AB", TextId::ReasonTapeTooShort},
      {"big.lvt", longBasic, TextId::ReasonBasicTooLong},
      {"future.VokLVE", oldSnapshot, TextId::ReasonSnapshotVersion},
      {"cut.VokLVE", shortSnapshot, TextId::ReasonSnapshotDamaged},
      {"cut.Sav", "LVOV/DUMP" + std::string(100, '\0'), TextId::ReasonDumpTooShort},
      {"noise.lvt", std::string("LVOV/2.0/") + '\xEA' + "NOISE " + std::string(1008, '\xFF'),
       TextId::ReasonTextNoLines},
  };
}

// Clearing the list lets the next call count from zero. A failed ASSERT_EQ leaves only this
// helper, so the test goes on with the messages still listed.
void ExpectRefusalShown(const std::string& path, TextId reason) {
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_EQ(ShownMessages[0].toStdString(), Text(TextId::LoadFailed, {path, Text(reason)}));
  ShownMessages.clear();
}
}  // namespace

TEST_F(Refusal, OpenDropAndRecentKeyNameTheFileAndKeepTheMachine) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  AskOpenFileName = AnswerOpen;
  for (const BadFile& f : BadFiles()) {
    SCOPED_TRACE(f.name);
    const std::string path = Home(f.name);
    WriteBytes(path, f.bytes);
    // Taken anew for each file; the comparison after the drop also covers mReOpen().
    const MachineCopy before = CaptureMachine();

    OpenAnswer = PathText(path);
    mOpen();
    ExpectRefusalShown(path, f.reason);
    EXPECT_TRUE(CaptureMachine() == before) << DescribeDifference(CaptureMachine(), before);
    // Takes no path, so a refused file must still be the one that reopening tries.
    mReOpen();
    ExpectRefusalShown(path, f.reason);

    OnFilesDropped(PathText(path));
    ExpectRefusalShown(path, f.reason);
    EXPECT_TRUE(CaptureMachine() == before) << DescribeDifference(CaptureMachine(), before);

    // The digit is the index: key '4' without a modifier loads entry 4.
    RecentSnapshots[4] = path;
    SetPause(1);
    MainFormEmuFormKeyDown('4', 0);
    SetPause(0);
    ExpectRefusalShown(path, f.reason);
    EXPECT_TRUE(CaptureMachine() == before) << DescribeDifference(CaptureMachine(), before);
  }
  RecentSnapshots[4].clear();
  EXPECT_EQ(LoadRefusalReason(Home("none.lvt")).Id, TextId::ReasonNotFound);
}

TEST_F(Refusal, ATextImageWithoutItsEndMarkGoesInAsBasicTakesIt) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  std::string lines;
  for (int n = 10; lines.size() < 1008; n += 10) lines += std::to_string(n) + " PRINT \"HELLO\"\r";
  const std::string path = Home("prog.lvt");
  WriteBytes(path, std::string("LVOV/2.0/") + '\xEA' + "PROG  " + lines.substr(0, 1008));  // 1 KB, cut mid-line
  AskOpenFileName = AnswerOpen;
  OpenAnswer = PathText(path);
  mOpen();
  EXPECT_TRUE(ShownMessages.isEmpty()) << ShownMessages.value(0).toStdString();
  // Both addresses are stored low byte first: 0x34, 0x12 would read as 0x1234.
  const unsigned start = MainMemory[0x0243] | MainMemory[0x0244] << 8;
  const unsigned end = MainMemory[0x0245] | MainMemory[0x0246] << 8;
  // A lower bound, not the exact size: 1008 bytes of text went in.
  EXPECT_GT(end, start + 500) << "the lines are BASIC's program";
}

TEST_F(Refusal, GamesListNamesARefusedOrMissingFile) {
  VOK_SKIP_WITHOUT_ROM();
  // The folder must be filled before StartWindow(), as the games are counted right after it.
  // gone.lvt is never written, yet its entry counts.
  std::filesystem::create_directories(Home("GAMES"));
  WriteBytes(Home("GAMES/index.ini"), "[Games]\r\nBroken=broken.lvt\r\nGone=gone.lvt\r\n");
  WriteBytes(Home("GAMES/broken.lvt"), "not a tape\r\n");
  StartWindow();
  ASSERT_EQ(GameCount, 2);
  form->ComboBoxGamesChange(0);
  ExpectRefusalShown(Home("GAMES/broken.lvt"), TextId::ReasonUnknownFormat);
  form->ComboBoxGamesChange(1);
  ExpectRefusalShown(Home("GAMES/gone.lvt"), TextId::ReasonNotFound);
  EXPECT_EQ(Paused, 0);
}
