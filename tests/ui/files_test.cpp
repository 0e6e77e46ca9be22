// The file commands and the automatic snapshots, on real files in a temporary
// program folder.
#include <QCoreApplication>
#include <QMessageBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <set>
#include <fstream>

#include "texts/uTextCatalogue.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "files/uSaveToFile.h"
#include "ui/uCp1251.h"
#include "ui/uFileCommands.h"
#include "ui/uGamesList.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uTexts.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
using FileCommands = WindowTest;
using AutoSnapshots = WindowTest;
using CommandLine = WindowTest;

// A state that a reset or the ROM would not make by itself.
void MarkMachine(uint8_t mark) {
  MainMemory[0x1234] = mark;
  VideoMemory[100] = mark;
  RgB = mark;
  RgSP = 0x4321;
}
bool HasMark(uint8_t mark) {
  return MainMemory[0x1234] == mark && VideoMemory[100] == mark && RgB == mark && RgSP == 0x4321;
}

QString OpenAnswer;
QString AnswerOpen(const QString&, const QString&) { return OpenAnswer; }
QString SaveAnswer;
QString AnswerSave(const QString&) { return SaveAnswer; }

std::string Software(const char* name) { return SharedPath(std::string("software/") + name); }
}  // namespace

TEST_F(FileCommands, QuickSaveThenQuickOpenRestoresTheMachine) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  MarkMachine(0x5A);
  mQuickSave();
  ASSERT_TRUE(fs::exists(QuickSavePath()));
  ASSERT_FALSE(LastAutoSavePath.empty());
  EXPECT_TRUE(fs::exists(LastAutoSavePath));  // the time-stamped copy
  EXPECT_EQ(fs::path(LastAutoSavePath).parent_path(), fs::path(Home("AutoSave")));
  EXPECT_EQ(RecentSnapshots[9], LastAutoSavePath);
  EXPECT_EQ(Paused, 0);

  MarkMachine(0x11);
  RunCycles(100000);
  mQuickOpen();
  EXPECT_TRUE(HasMark(0x5A));
  EXPECT_EQ(Paused, 0);
  EXPECT_TRUE(ShownMessages.isEmpty());
}

// Quick saves within one second keep a copy each, and the recent list (the
// digits while paused) names each once, the newest last.
TEST_F(FileCommands, QuickSavesInOneSecondKeepACopyEachListedOnce) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  std::vector<std::string> copies;
  for (uint8_t mark : {0x21, 0x22, 0x23}) {
    MarkMachine(mark);
    mQuickSave();
    copies.push_back(LastAutoSavePath);
  }
  EXPECT_EQ(std::set<std::string>(copies.begin(), copies.end()).size(), 3u);
  EXPECT_EQ(RecentSnapshots[7], copies[0]);
  EXPECT_EQ(RecentSnapshots[8], copies[1]);
  EXPECT_EQ(RecentSnapshots[9], copies[2]);
  SetPause(1);
  PausedKey('8', 0);
  EXPECT_TRUE(HasMark(0x22)) << "digit 8 restores the second save, not another";
  EXPECT_TRUE(ShownMessages.isEmpty());
}

TEST_F(FileCommands, CommandsIssuedWhilePausedLeaveItPaused) {
  StartWindow();
  SetPause(1);
  mQuickSave();
  mQuickOpen();
  mFullResetCPU();
  EXPECT_EQ(Paused, 1);
}

TEST_F(FileCommands, FullResetLeavesTheStateOfJustBeforeInTheResetSnapshot) {
  StartWindow();
  BootMachine();
  MarkMachine(0x77);
  mFullResetCPU();
  EXPECT_EQ(RgPC, 0xC000);
  EXPECT_FALSE(HasMark(0x77));
  ASSERT_TRUE(fs::exists(OnResetPath()));
  ASSERT_TRUE(LoadFromFile(OnResetPath()));
  EXPECT_TRUE(HasMark(0x77));

  // Quick reset: the same snapshot, then the ROM's start-up has run.
  MarkMachine(0x78);
  mQuickResetCPU();
  EXPECT_NE(RgPC, 0xC000);
  EXPECT_FALSE(HasMark(0x78));
  ASSERT_TRUE(LoadFromFile(OnResetPath()));
  EXPECT_TRUE(HasMark(0x78));
}

TEST_F(FileCommands, OpenLoadsAGameThatDrawsAndReOpenLoadsItAgain) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  StartWindow();
  BootMachine();
  RefreshScreen();
  const std::vector<uint32_t> before(std::begin(ScreenBitmap), std::end(ScreenBitmap));
  OpenAnswer = QString::fromStdString(Software("xdev-demolvov.lvt"));
  const auto dialog = AskOpenFileName;
  AskOpenFileName = AnswerOpen;
  mOpen();
  EXPECT_TRUE(form->MenuReOpen->isEnabled());
  EXPECT_EQ(LastOpenedFile, Software("xdev-demolvov.lvt"));
  for (int frame = 0; frame < 100; ++frame) form->TimerMainTimer();
  const std::vector<uint32_t> after(std::begin(ScreenBitmap), std::end(ScreenBitmap));
  EXPECT_NE(before, after);  // the demo drew on the screen

  // A cancelled dialog keeps the name; ReOpen loads the same file again.
  OpenAnswer.clear();
  mOpen();
  EXPECT_EQ(LastOpenedFile, Software("xdev-demolvov.lvt"));
  ResetMachine();
  mReOpen();
  const std::string tape = ReadBytes(Software("xdev-demolvov.lvt"));
  ASSERT_GT(tape.size(), 20u);
  EXPECT_EQ(MainMemory[0x0000], static_cast<uint8_t>(tape[16 + 6]));  // the first program byte
  AskOpenFileName = dialog;
}

TEST_F(FileCommands, SaveToWritesSnapshotsAndDumpsInTheProgramFolder) {
  StartWindow();
  BootMachine();
  SaveToVer1Command();
  EXPECT_TRUE(fs::exists(Home("ver1.VokLVE")));
  SaveToSavCommand(1);
  SaveToSavCommand(2);
  EXPECT_EQ(fs::file_size(Home("1.Sav")), 82205u);
  EXPECT_EQ(fs::file_size(Home("2.Sav")), 82219u);

  // Save... writes a snapshot under the chosen name, with its extension added.
  const auto dialog = AskSaveFileName;
  AskSaveFileName = AnswerSave;
  SaveAnswer = QString::fromStdString(Home("mine"));
  mSave();
  SaveAnswer.clear();  // cancelled: nothing is written
  mSave();
  AskSaveFileName = dialog;
  EXPECT_TRUE(fs::exists(Home("mine.VokLVE")));
  EXPECT_EQ(Paused, 0);
}

TEST_F(FileCommands, DroppedFileIsLoadedAndNamedInTheTitle) {
  VOK_SKIP_WITHOUT_SHARED();
  StartWindow();
  BootMachine();
  const QString path = QString::fromStdString(Software("xdev-demosprt.lvt"));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  // As a drag from a file manager arrives: it enters the window, then drops.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &drop);
  EXPECT_EQ(form->windowTitle(), path);
  EXPECT_EQ(RgPC, 0x8000);  // the sprite demo's run address
}

TEST_F(FileCommands, AFailedSnapshotIsReportedAndTheWindowGoesOn) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  fs::create_directories(OnResetPath());  // a folder where the snapshot should go
  mFullResetCPU();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains("OnReset.VokLVE")) << ShownMessages[0].toStdString();
  EXPECT_EQ(Paused, 0);  // the bracket closed all the same
  mQuickSave();          // and the next command works
  EXPECT_TRUE(fs::exists(QuickSavePath()));
}

TEST_F(AutoSnapshots, ClosingWritesTheCloseSnapshotAndTheNextStartResumesIt) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  MarkMachine(0x42);
  CloseWindow();
  ASSERT_TRUE(fs::exists(OnClosePath()));
  EXPECT_EQ(f_CloseForm(), 1);

  ResetMachine();
  StartWindow();
  EXPECT_TRUE(HasMark(0x42));
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(form->windowTitle(), RunningTitle());
}

// A close snapshot that cannot be restored is said once, kept aside (over an
// older one kept aside) before the close writes a new one, and the machine
// starts afresh.
TEST_F(AutoSnapshots, ADamagedCloseSnapshotIsReportedOnceAndKeptAside) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string damaged = std::string("VokLVEmu\x31") + std::string(100, '\x07');
  WriteBytes(Home("OnClose.VokLVE"), damaged);
  WriteBytes(Home("OnClose.bad.VokLVE"), "an older one");
  StartWindow();
  ASSERT_EQ(ShownMessages.size(), 1) << ShownMessages.join('|').toStdString();
  const std::string shown = ShownMessages[0].toStdString();
  EXPECT_EQ(shown.rfind("the last session could not be restored: " + Home("OnClose.VokLVE") + ": ", 0), 0u) << shown;
  EXPECT_NE(shown.find(Home("OnClose.bad.VokLVE")), std::string::npos) << shown;
  EXPECT_EQ(ReadBytes(Home("OnClose.bad.VokLVE")), damaged);
  EXPECT_FALSE(fs::exists(Home("OnClose.VokLVE")));
  EXPECT_EQ(Paused, 0) << "the machine runs";
  MarkMachine(0x43);
  CloseWindow();
  EXPECT_EQ(ReadBytes(Home("OnClose.bad.VokLVE")), damaged) << "the close wrote only its own file";
  ShownMessages.clear();
  ResetMachine();
  StartWindow();
  EXPECT_TRUE(HasMark(0x43));
  EXPECT_TRUE(ShownMessages.isEmpty());
}

TEST_F(AutoSnapshots, TheMinutesSnapshotKeepsTheQuickSaveAndWaitsBehindAnOpenBox) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  MarkMachine(0x51);
  mQuickSave();
  const std::string quick = ReadBytes(QuickSavePath());
  MarkMachine(0x52);
  form->TimerAutoSaveTimer();
  EXPECT_EQ(ReadBytes(QuickSavePath()), quick);
  ASSERT_TRUE(fs::exists(AutoSavePath()));
  mQuickOpen();
  EXPECT_TRUE(HasMark(0x51));

  // A box open in front of the window: the minute passes without a snapshot.
  fs::remove(AutoSavePath());
  QMessageBox box(QMessageBox::Warning, "vokemu", "a load failed", QMessageBox::Ok, form);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  ProcessEvents();
  form->TimerAutoSaveTimer();
  EXPECT_FALSE(fs::exists(AutoSavePath()));
  box.close();
  ProcessEvents();
  form->TimerAutoSaveTimer();
  EXPECT_TRUE(fs::exists(AutoSavePath()));
}

TEST_F(AutoSnapshots, AFailedAutomaticSnapshotIsSaidOnceAndTheyWaitForASaveThatWorks) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  fs::create_directories(AutoSavePath());  // the folder cannot take the file
  for (int minute = 0; minute < 3; ++minute) form->TimerAutoSaveTimer();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains("AutoSave.VokLVE")) << ShownMessages[0].toStdString();
  EXPECT_EQ(ShownKinds[0], MessageKind::Warning);
  EXPECT_TRUE(AutoSaveHeld);
  fs::remove(AutoSavePath());
  form->TimerAutoSaveTimer();
  EXPECT_FALSE(fs::exists(AutoSavePath()));  // still waiting
  mQuickSave();
  EXPECT_FALSE(AutoSaveHeld);
  form->TimerAutoSaveTimer();
  EXPECT_TRUE(fs::exists(AutoSavePath()));
  EXPECT_EQ(ShownMessages.size(), 1);
}

TEST_F(AutoSnapshots, RecentDigitsLoadTheAutoSaveCopiesWhilePaused) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  // Before any auto-save every digit only repaints.
  SetPause(1);
  MarkMachine(0x01);
  MainFormEmuFormKeyDown('0', 0);
  MainFormEmuFormKeyDown('9', 0);
  EXPECT_TRUE(HasMark(0x01));
  SetPause(0);

  for (uint8_t mark = 0x21; mark <= 0x23; ++mark) {
    MarkMachine(mark);
    form->TimerAutoSaveTimer();
  }
  EXPECT_TRUE(fs::exists(AutoSavePath()));
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(RecentSnapshots[i].empty()) << i;
  for (int i = 7; i <= 9; ++i) EXPECT_FALSE(RecentSnapshots[i].empty()) << i;
  EXPECT_EQ(RecentSnapshots[9], LastAutoSavePath);
  EXPECT_EQ(RecentSnapshots[0], OnPausePath());

  mPause();  // the on-pause snapshot, which digit 0 loads
  ASSERT_EQ(Paused, 1);
  MarkMachine(0x30);
  MainFormEmuFormKeyDown('3', 0);  // an empty entry: nothing is loaded
  EXPECT_TRUE(HasMark(0x30));
  MainFormEmuFormKeyDown('9', 0);
  EXPECT_TRUE(HasMark(0x23));
  MarkMachine(0x31);
  MainFormEmuFormKeyDown('0', 0);
  EXPECT_TRUE(HasMark(0x23));  // the state when the pause began
  EXPECT_EQ(Paused, 1);

  // Ctrl+Alt+Q while paused saves ver1.VokLVE.
  MainFormEmuFormKeyDown('Q', 0x06);
  EXPECT_TRUE(fs::exists(Home("ver1.VokLVE")));
}

TEST_F(AutoSnapshots, GamesListLoadsTheChosenEntryAfterTheRomHasStarted) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  fs::create_directories(Home("GAMES"));
  fs::copy_file(Software("xdev-lvov4.lvt"), Home("GAMES/lvov4.lvt"));
  {
    std::ofstream index(Home("GAMES/index.ini"), std::ios::binary);
    index << "[Games]\r\n"
          << "Demo Lvov=" << Software("xdev-demolvov.lvt") << "\r\n"
          << "Lvov4=lvov4.lvt\r\n"
          << "Ghost=none.lvt\r\n"
          << "\r\n";
  }
  StartWindow();
  ASSERT_EQ(form->ComboBoxGames->count(), 3);
  EXPECT_EQ(form->ComboBoxGames->itemText(0), "Demo Lvov");
  EXPECT_EQ(form->ComboBoxGames->placeholderText(), QString::fromStdString(Text(TextId::ChooseGame)));

  ASSERT_TRUE(form->ComboBoxGames->isEnabled());  // from the start
  form->ComboBoxGamesChange(1);
  EXPECT_TRUE(form->ComboBoxGames->isEnabled());  // and after a choice
  EXPECT_EQ(form->ComboBoxGames->currentText(), "Lvov4");
  const std::string tape = ReadBytes(Software("xdev-lvov4.lvt"));
  EXPECT_EQ(MainMemory[0x0000], static_cast<uint8_t>(tape[16 + 6]));
  EXPECT_EQ(RgPC, 0x0000);
  EXPECT_EQ(Paused, 0);

  // An entry whose file is missing: reset and started, nothing loaded, the list
  // falls back to the game loaded last.
  form->ComboBoxGamesChange(2);
  EXPECT_NE(RgPC, 0x0000);
  EXPECT_EQ(form->ComboBoxGames->currentText(), "Lvov4");

  // Names compare in any letter case.
  ResetMachine();
  EXPECT_EQ(FindAndLoadGame("LVOV4"), "Lvov4");
}

TEST_F(CommandLine, TheFileIsLoadedAfterTheRomHasStartedInsteadOfResuming) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  StartWindow();
  MarkMachine(0x42);
  CloseWindow();  // an on-close snapshot exists, but the command line wins
  StartWindow(true, {Software("xdev-demosprt.lvt")});
  EXPECT_FALSE(form->StartFailed);
  EXPECT_EQ(RgPC, 0x8000);
  EXPECT_FALSE(HasMark(0x42));
  EXPECT_EQ(Paused, 0);
  EXPECT_TRUE(ShownMessages.isEmpty());
}

TEST_F(CommandLine, AFileThatCannotBeLoadedOrTwoFilesLeaveBasicWithTheReason) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string missing = Home("missing.lvt");
  StartWindow(true, {missing});
  EXPECT_FALSE(form->StartFailed);
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_EQ(ShownMessages[0].toStdString(),
            Text(TextId::LoadFailed, {missing, Text(TextId::ReasonNotFound)}));

  ShownMessages.clear();
  StartWindow(true, {Software("xdev-demosprt.lvt"), Software("xdev-lvov4.lvt")});
  EXPECT_FALSE(form->StartFailed);
  ASSERT_EQ(ShownMessages.size(), 1);
  std::string names = "\"";
  names.append(Software("xdev-demosprt.lvt")).append("\", \"");
  names.append(Software("xdev-lvov4.lvt")).append("\"");
  EXPECT_EQ(ShownMessages[0].toStdString(), Text(TextId::OneFileAtATime, {"2", names}));
  EXPECT_EQ(Paused, 0);
}

TEST_F(CommandLine, ATapeImageShorterThanItsHeaderLoadsWithAWarningNamingTheMissingBytes) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string whole = ReadBytes(Software("xdev-demosprt.lvt"));
  ASSERT_EQ(static_cast<uint8_t>(whole[9]), 0xD0);
  const std::string cut = Home("cut.lvt");
  WriteBytes(cut, whole.substr(0, 30));  // the header and 8 bytes of the program
  StartWindow(true, {cut});
  EXPECT_FALSE(form->StartFailed);  // loaded as far as it goes, as the loader always did
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_EQ(ShownKinds[0], MessageKind::Warning);
  const unsigned start = static_cast<uint8_t>(whole[16]) | static_cast<uint8_t>(whole[17]) << 8;
  const unsigned end = static_cast<uint8_t>(whole[18]) | static_cast<uint8_t>(whole[19]) << 8;
  const QString missing = QString::number(end - start + 1 - 8);
  EXPECT_TRUE(ShownMessages[0].startsWith(QString::fromStdString(cut))) << ShownMessages[0].toStdString();
  EXPECT_TRUE(ShownMessages[0].contains(missing + " bytes short")) << ShownMessages[0].toStdString();

  // Opened from the menu the same; a whole image says nothing.
  ShownMessages.clear();
  OpenAnswer = QString::fromStdString(cut);
  const auto dialog = AskOpenFileName;
  AskOpenFileName = AnswerOpen;
  mOpen();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains(missing + " bytes short"));
  OpenAnswer = QString::fromStdString(Software("xdev-demosprt.lvt"));
  mOpen();
  AskOpenFileName = dialog;
  EXPECT_EQ(ShownMessages.size(), 1);
}
