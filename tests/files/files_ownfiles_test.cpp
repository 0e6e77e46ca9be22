// The program folder's own files: names from guest data (BSAVE), the TTY log,
// the snapshots and the key file are never written through a planted link, a
// pipe in their place is refused instead of waited for, and oversized files
// are refused with their name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>

#include "core/IoError.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "files/uLog.h"
#include "files/uSaveToFile.h"
#include "files/uVOKFilesBuffer.h"
#include "input/uKeyboard.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

class OwnFiles : public testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = ProgramFolder;
    ProgramFolder = home_.path() + "/";
    for (const char* folder : {"BloadBsave", "Log", "AutoSave"})
      mkdir((home_ / folder).c_str(), 0755);
    WriteBytes(outside_ / "victim", "untouched");
    BootMachine();
    InstallFileTraps();
    CoreHooks.TtyLogChar = nullptr;
    IntrBLBSEnabled = 1;
  }
  void TearDown() override {
    IntrBLBSEnabled = 0;
    TtyLogEnabled = false;
    BufferReset(2);
    ProgramFolder = savedFolder_;
    SetDefaultKeyTables();
  }
  void PlantLink(const std::string& name) {
    ASSERT_EQ(symlink((outside_ / "victim").c_str(), (home_ / name).c_str()), 0);
  }
  // The error of `body`, which must raise one.
  template <typename Body>
  IoError ErrorOf(Body body) {
    try {
      body();
    } catch (const IoError& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return IoError("", "");
  }
  // What a BASIC command that fails on a file reports once its frames are
  // over; BASIC must be back at its prompt by then.
  std::string ReportOfCommand(const char* command) {
    static std::string shown;
    shown.clear();
    CoreHooks.ShowMessage = [](const std::string& text, MessageKind) { shown += text + "\n"; };
    StartRecordingOutput();
    TypeText(command);
    RunFrames(40);
    const bool prompt = RecordedOutput().find("GO") != std::string::npos;
    StopRecordingOutput();
    EXPECT_TRUE(shown.empty()) << "nothing is shown inside a frame";
    ShowDeferredMessages();
    CoreHooks.ShowMessage = nullptr;
    EXPECT_TRUE(prompt) << "BASIC is back at its prompt";
    return shown;
  }
  void ExpectOutsideUntouched() { EXPECT_EQ(ReadBytes(outside_ / "victim"), "untouched"); }

  TempDir home_, outside_;
  std::string savedFolder_;
};

}  // namespace

TEST_F(OwnFiles, BsaveThroughALinkPlantedInTheFolderIsRefused) {
  VOK_SKIP_WITHOUT_ROM();
  PlantLink("BloadBsave/414220202020.lvt");
  EXPECT_EQ(ReportOfCommand("BSAVE\"AB\",32768,32800\r"),
            home_ / "BloadBsave/414220202020.lvt: Too many levels of symbolic links\n");
  ExpectOutsideUntouched();
  struct stat st {};
  ASSERT_EQ(lstat((home_ / "BloadBsave/414220202020.lvt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
}

TEST_F(OwnFiles, SnapshotsAndTheLogAreNotWrittenThroughLinks) {
  PlantLink("QuickSave.VokLVE");
  PlantLink("Log/TTY.log");
  EXPECT_EQ(ErrorOf([this] { SaveSnapshotFile(home_ / "QuickSave.VokLVE", 1, PathKind::ProgramOwn); })
                .errorNumber(),
            ELOOP);
  TtyLogInit();
  TtyLogEnabled = true;
  TtyLogChar('A');
  EXPECT_EQ(ErrorOf([] { TtyLogFlush(); }).errorNumber(), ELOOP);
  ExpectOutsideUntouched();
  // The Save dialog's name follows the link, as users expect.
  SaveToFile_(home_ / "QuickSave.VokLVE", 1, 0x31);
  EXPECT_EQ(ReadBytes(outside_ / "victim").substr(0, 8), "VokLVEmu");
}

TEST_F(OwnFiles, APipeNamedLikeAProgramFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((home_ / "QuickSave.VokLVE").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((home_ / "VOKEmulator.key").c_str(), 0644), 0);
  const MachineCopy before = CaptureMachine();
  // With no writer at the other end, an ordinary open would wait forever.
  EXPECT_EQ(ErrorOf([] { LoadQuickSave(); }).path(), home_ / "QuickSave.VokLVE");
  EXPECT_EQ(CaptureMachine(), before);
  EXPECT_EQ(ErrorOf([] { LoadKeyTables(); }).path(), home_ / "VOKEmulator.key");
  EXPECT_EQ(ErrorOf([this] { SaveSnapshotFile(home_ / "QuickSave.VokLVE", 0, PathKind::ProgramOwn); })
                .path(),
            home_ / "QuickSave.VokLVE");
}

TEST_F(OwnFiles, BloadOfAnOversizedOrUnusableFileFailsWithItsName) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string file = home_ / "BloadBsave/414220202020.lvt";
  WriteBytes(file, "LVOV/2.0/\xD0" "AB    " + std::string(70000, '\0'));
  EXPECT_EQ(ReportOfCommand("BLOAD\"AB\"\r").rfind(file + ": File too large", 0), 0u);
  EXPECT_EQ(MainMemory[0x8000], 0) << "nothing was loaded";
}

TEST_F(OwnFiles, AutoSaveKeepsOnlyTheNewestCopies) {
  const std::string folder = home_ / "AutoSave";
  for (int i = 0; i < 105; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2026-01-%02d_10-00-%02d.VokLVE", 1 + i / 60, i % 60);
    WriteBytes(folder + "/" + name, "x");
  }
  WriteBytes(folder + "/mine.VokLVE", "the user's own");
  WriteBytes(folder + "/2020-01-01_notes.txt", "not a snapshot");
  PruneAutoSaveCopies(folder, 100);
  EXPECT_FALSE(Exists(folder + "/2026-01-01_10-00-04.VokLVE"));
  EXPECT_TRUE(Exists(folder + "/2026-01-01_10-00-05.VokLVE"));
  EXPECT_TRUE(Exists(folder + "/2026-01-02_10-00-44.VokLVE"));
  EXPECT_TRUE(Exists(folder + "/mine.VokLVE"));
  EXPECT_TRUE(Exists(folder + "/2020-01-01_notes.txt"));

  // Every quick save with a copy applies the bound.
  const uint32_t saved = AutoSaveKeep;
  AutoSaveKeep = 3;
  SaveSnapshotFile(home_ / "QuickSave.VokLVE", 1, PathKind::ProgramOwn);
  AutoSaveKeep = saved;
  int copies = 0;
  for (int i = 0; i < 105; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2026-01-%02d_10-00-%02d.VokLVE", 1 + i / 60, i % 60);
    copies += Exists(folder + "/" + name);
  }
  EXPECT_TRUE(Exists(LastAutoSavePath));
  EXPECT_EQ(copies, 2) << "the new copy (of today) and the two newest old ones stay";
}

// Numbered copies of one second are older than the next second's and keep
// their own order among themselves.
TEST_F(OwnFiles, NumberedCopiesOfOneSecondAreKeptInTheirOrder) {
  const std::string folder = home_ / "AutoSave";
  for (const char* name : {"2026-01-01_10-00-00.VokLVE", "2026-01-01_10-00-00-2.VokLVE",
                           "2026-01-01_10-00-00-10.VokLVE", "2026-01-01_10-00-01.VokLVE",
                           "2026-01-01_10-00-01-3.VokLVE"})
    WriteBytes(folder + "/" + name, "x");
  PruneAutoSaveCopies(folder, 3);
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"2026-01-01_10-00-00-10.VokLVE",
                                                           "2026-01-01_10-00-01-3.VokLVE",
                                                           "2026-01-01_10-00-01.VokLVE"}));
}

// Two programs sharing the folder and saving within the same second each keep
// their own copies, and each one's newest copy holds its own machine.
TEST_F(OwnFiles, TwoProgramsSavingInOneSecondNeverReplaceEachOthersCopies) {
  constexpr int SavesEach = 6;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      int status = 0;
      for (int i = 0; i < SavesEach; ++i) {
        std::fill(MainMemory, MainMemory + 0x100, static_cast<uint8_t>(p == 0 ? 'A' : 'B'));
        MainMemory[0x100] = static_cast<uint8_t>(i);
        try {
          SaveSnapshotFile(home_ / (p == 0 ? "a.VokLVE" : "b.VokLVE"), 1, PathKind::ProgramOwn);
        } catch (const IoError&) {
          status = 2;
        }
        // The newest copy this program made holds its own machine.
        if (ReadBytes(LastAutoSavePath) != ReadBytes(home_ / (p == 0 ? "a.VokLVE" : "b.VokLVE")))
          status = 1;
      }
      _exit(status);
    }
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::vector<std::string> copies = FolderNames(home_ / "AutoSave");
  EXPECT_EQ(copies.size(), 2u * SavesEach) << "no copy replaced another";
  bool numbered = false;
  for (const std::string& name : copies) numbered |= name.find("-2.VokLVE") != std::string::npos;
  EXPECT_TRUE(numbered) << "copies of one second are numbered";
}
