// The paste commands type the clipboard into the real ROM.
#include <QClipboard>
#include <QGuiApplication>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uCp1251.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
class Paste : public WindowTest, public testing::WithParamInterface<int> {};

// The ROM's answer to RUN: the number printed on a line of its own after RUN.
bool PrintedFive(const std::string& tty) {
  const size_t run = tty.find("RUN");
  return run != std::string::npos && tty.find(" 5", run) != std::string::npos;
}
}  // namespace

TEST_P(Paste, ClipboardProgramRunsInTheRom) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  StartRecordingOutput();
  // A host clipboard ends its lines with LF alone; each becomes Enter.
  QGuiApplication::clipboard()->setText("10 print 2+3\nRUN\n");
  if (GetParam() == 1) {
    mPasteFromClipboard1();
  } else {
    mPasteFromClipboard2();
  }
  for (int frame = 0; frame < 10; ++frame) form->TimerMainTimer();  // the machine goes on
  EXPECT_TRUE(PrintedFive(RecordedOutput())) << RecordedOutput();
  StopRecordingOutput();
  EXPECT_EQ(Paused, 0);  // the bracket gave the machine back running
  EXPECT_EQ(form->windowTitle(), RunningTitle());
  EXPECT_TRUE(ShownMessages.isEmpty());
}

TEST_P(Paste, LowerCaseCyrillicTypesLikeTheCapitals) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  StartRecordingOutput();
  QGuiApplication::clipboard()->setText(QString::fromUtf8("10 PRINT \"Привет\"\nRUN\n"));
  GetParam() == 1 ? mPasteFromClipboard1() : mPasteFromClipboard2();
  for (int frame = 0; frame < 10;++frame) form->TimerMainTimer();
  const std::string tty = RecordedOutput();
  StopRecordingOutput();
  // The computer's own code for ПРИВЕТ (KOI-7 Cyrillic letters 0x60..0x7E), printed by RUN.
  const std::string privet = "\x70\x72\x69\x77\x65\x74";
  const size_t run = tty.find("RUN");
  ASSERT_NE(run, std::string::npos) << tty;
  EXPECT_NE(tty.find(privet, run), std::string::npos) << tty;
}

INSTANTIATE_TEST_SUITE_P(BothVariants, Paste, testing::Values(1, 2));

TEST(Cp1251, TextsCrossTheQtBoundaryBothWays) {
  const std::string bytes =
      "VOK \xE5"
      "mulator \xC0\xFF\xA8\xB8\xB9";
  const QString text = FromCp1251(bytes);
  EXPECT_EQ(text, QString::fromUtf8("VOK еmulator АяЁё№"));
  EXPECT_EQ(ToCp1251(text), bytes);
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(ToCp1251(FromCp1251(all)), all);
  EXPECT_EQ(ToCp1251(QString::fromUtf8("a€😀b")), "a\x88?b");
  EXPECT_EQ(ToCp1251(QString::fromUtf8("a😀b"), 0), "ab");
  EXPECT_EQ(TextFileTo1251("\xD0\x9F\xD0\x9A-01"), "\xCF\xCA-01");  // UTF-8 ПК-01
  EXPECT_EQ(TextFileTo1251("\xCF\xCA-01"), "\xCF\xCA-01");          // already 1251
}
