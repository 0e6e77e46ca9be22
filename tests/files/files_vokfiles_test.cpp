// The two copies of the general file module and the TTY log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/IoError.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "files/uLog.h"
#include "files/uVOKFiles.h"
#include "files/uVOKFilesBuffer.h"
#include "files/uVOKFilesLV.h"
#include "io/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// The text of the IoError that `body` raises, or nothing.
template <typename Body>
std::string ErrorText(Body body) {
  // Only IoError is turned into text; another exception passes through and fails the test that
  // called.
  try {
    body();
  } catch (const IoError& e) {
    return e.what();
  }
  return "";
}

// The last field is the milliseconds. The fixture does not reset this value, so a test that moves
// the clock puts it back at its end.
LocalDateTime FixedTime{2008, 3, 15, 21, 7, 45, 42};
// Reads FixedTime at each call, so a test that changes a field moves the clock of both modules at
// once.
LocalDateTime Clock() { return FixedTime; }

// Runs the body in a temporary current folder, with the fixed clock.
class GeneralFiles : public testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    // The tests use relative names such as "Report.txt" and ".log", which must land in the
    // temporary folder.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    for (VOKFilesModule* m : {&uVOKFiles::Files, &uVOKFilesLV::Files}) {
      // The whole module is copied before its clock is replaced, so the file names, the hour and
      // minute marks and the real clock all come back in TearDown.
      saved_[m == &uVOKFiles::Files ? 0 : 1] = *m;
      m->Now = Clock;
    }
  }
  void TearDown() override {
    uVOKFiles::Files = saved_[0];
    uVOKFilesLV::Files = saved_[1];
    // Leaves the temporary folder while it still exists: dir_ is destroyed only after TearDown has
    // run.
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
  }
  TempDir dir_;
  std::string savedCwd_;
  VOKFilesModule saved_[2];
};

}  // namespace

TEST_F(GeneralFiles, LogAndReportLines) {
  // An empty text gives the line of dashes without a time stamp; any other text gets the date and
  // time in front.
  uVOKFiles::Report("");
  uVOKFiles::Report("x");
  EXPECT_EQ(ReadBytes("Report.txt"), "----------------------------\n15.03.2008 21:07:45 x\n");
  uVOKFiles::Log("started");
  EXPECT_EQ(ReadBytes(".log"), "15.03.2008 21:07:45 started\n") << "the default log is '.log' here";
}

TEST_F(GeneralFiles, TheTwoCopiesKeepTheirOwnFileNames) {
  uVOKFiles::SetLogFileName("first.log");
  uVOKFilesLV::SetLogFileName("second.log");
  uVOKFilesLV::SetReportFileName("second.txt");
  uVOKFiles::Log("one");
  uVOKFilesLV::Log("two");
  uVOKFilesLV::Report("three");
  // Only the second copy was given a new report name, so this line must still go to the default
  // Report.txt.
  uVOKFiles::Report("four");
  EXPECT_EQ(ReadBytes("first.log"), "15.03.2008 21:07:45 one\n");
  EXPECT_EQ(ReadBytes("second.log"), "15.03.2008 21:07:45 two\n");
  EXPECT_EQ(ReadBytes("second.txt"), "15.03.2008 21:07:45 three\n");
  EXPECT_EQ(ReadBytes("Report.txt"), "15.03.2008 21:07:45 four\n");
}

TEST_F(GeneralFiles, HourlyAndMinutlyReportsFollowTheirOwnMarks) {
  // The marks are set to the hour and minute of the fixed clock, so the first two calls find
  // nothing new and write nothing.
  uVOKFiles::Files.LastHour = 21;
  uVOKFiles::Files.LastMinute = 7;
  EXPECT_FALSE(uVOKFiles::HourlyReport("h"));
  EXPECT_FALSE(uVOKFiles::MinutlyReport("m"));
  FixedTime.hour = 22;  // exactly one hour later: the minute is the same
  EXPECT_TRUE(uVOKFiles::HourlyReport("h"));
  EXPECT_FALSE(uVOKFiles::HourlyReport("h"));
  EXPECT_FALSE(uVOKFiles::HourlyReport("h"));
  // The minute's number is what counts, not the time passed: 21:07 and 22:07 both have minute 7,
  // so no report is due although an hour has gone by.
  EXPECT_FALSE(uVOKFiles::MinutlyReport("m"));
  FixedTime.minute = 8;
  EXPECT_TRUE(uVOKFiles::MinutlyReport("m"));
  EXPECT_FALSE(uVOKFiles::MinutlyReport("m"));
  // Catches marks shared between the copies: the calls above have just moved those of the first
  // copy to 22 and 8.
  EXPECT_FALSE(uVOKFilesLV::Files.LastHour == 22 && uVOKFilesLV::Files.LastMinute == 8)
      << "the second copy has marks of its own";
  EXPECT_EQ(ReadBytes("Report.txt"), "15.03.2008 22:07:45 h\n15.03.2008 22:08:45 m\n");
  FixedTime = {2008, 3, 15, 21, 7, 45, 42};
}

TEST_F(GeneralFiles, TimeOfDay) {
  // Single digits show that no part is padded with zeros: 42 milliseconds read as ".42", not
  // ".042".
  FixedTime = {2020, 1, 2, 9, 5, 3, 42};
  EXPECT_EQ(uVOKFiles::GetTimeStr(), "9:5:3.42");
  uint16_t h, m, s, ms;
  uVOKFilesLV::GetDateTime(h, m, s, ms);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(ms, 42);
  FixedTime = {2008, 3, 15, 21, 7, 45, 42};
}

TEST_F(GeneralFiles, WholeFilesRoundTripExactlyAcrossBlocks) {
  std::string big(2500000, '\0');
  // A zero byte at every 251st place would cut short any handling as a C string, and the rest is
  // the low byte of i * 13, so i = 20 gives 260 - 256 = 4. As 251 is odd, the pattern does not
  // line up with blocks of a power of two, and a lost or repeated block shows in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251 == 0 ? 0 : i * 13);
  uVOKFiles::WriteS("big.bin", big);
  EXPECT_EQ(ReadBytes("big.bin").size(), 2500000u);
  EXPECT_EQ(uVOKFiles::ReadS("big.bin"), big);
  // The length is given because a string built from the literal alone would end at its zero byte.
  uVOKFilesLV::SaveStringToFile("small", std::string("a\0b", 3));
  EXPECT_EQ(uVOKFilesLV::LoadStringFromFile("small"), std::string("a\0b", 3));
  uVOKFiles::WriteS("small", "");
  // An empty file and a missing one both read as "", so only this check shows that the empty text
  // really made a file.
  EXPECT_TRUE(Exists("small"));
  EXPECT_EQ(uVOKFiles::ReadS("small"), "");
  EXPECT_EQ(uVOKFiles::ReadS("missing"), "");
  EXPECT_EQ(uVOKFilesLV::LoadStringFromFile("."), "") << "a folder reads as no file";
}

TEST_F(GeneralFiles, FailedWriteRaisesTheErrorAndKeepsTheOldFile) {
  uVOKFiles::WriteS("keep", "old contents");
  // "keep" is a plain file, so no path can lead through it. The folder below is the other case:
  // the name exists but cannot be written as a file.
  EXPECT_THROW(uVOKFiles::WriteS("keep/inner", "new"), IoError);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  EXPECT_THROW(uVOKFilesLV::WriteS("folder", "new"), IoError);
  EXPECT_EQ(ReadBytes("keep"), "old contents");
  uVOKFiles::SetLogFileName("folder");
  EXPECT_THROW(uVOKFiles::Log("x"), IoError);
  uVOKFilesLV::SetReportFileName("keep/inner");
  // The separator line takes the same path to the disk as a stamped one, so it must raise the
  // error too.
  EXPECT_THROW(uVOKFilesLV::Report(""), IoError);
}

TEST_F(GeneralFiles, ReplacingWritesFollowLinksAndLeaveDevicesInPlace) {
  uVOKFiles::WriteS("real", "first");
  ASSERT_EQ(symlink("real", "link"), 0);
  // Renaming a new file over the name "link" would turn the link into a plain file and leave
  // "real" with its first contents; the write has to go to the link's target.
  uVOKFiles::WriteS("link", "second");
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report the plain file behind
  // it.
  ASSERT_EQ(lstat("link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(ReadBytes("real"), "second");

  uVOKFilesLV::WriteS("/dev/null", "discarded");
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "a device is written, never replaced";
}

TEST(Zerkalka, ReversesTheText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"abc", "cba"}, {"abcd", "dcba"}, {"", ""}, {"x", "x"}};
  for (const auto& c : cases) {
    EXPECT_EQ(uVOKFiles::ZERKALKA(c.in), c.out);
    EXPECT_EQ(uVOKFilesLV::ZERKALKA(c.in), c.out);
  }
}

// Points ProgramFolder at a temporary folder for each test. The folder is set before TtyLogInit
// because TtyLogPath is built from it.
class TtyLog : public testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = ProgramFolder;
    ProgramFolder = dir_.path() + "/";
    mkdir((dir_ / "Log").c_str(), 0755);
    TtyLogInit();
  }
  void TearDown() override {
    TtyLogEnabled = false;
    // The hook and buffer 2 are global, so they are cleared here; otherwise characters left by one
    // test would turn up in the next.
    CoreHooks.TtyLogChar = nullptr;
    BufferReset(2);
    ProgramFolder = savedFolder_;
  }
  TempDir dir_;
  std::string savedFolder_;
};

TEST_F(TtyLog, AMillionCharactersReachTheFileConverted) {
  EXPECT_EQ(TtyLogPath, ProgramFolder + "Log/TTY.log");
  TtyLogChar('A');
  EXPECT_EQ(Position[2], 0u) << "nothing is buffered while the log is off";
  TtyLogEnabled = true;
  // Even places hold 0x41, which stays "A", and odd ones 0x73, which is converted to 0xF1. The
  // millionth character fills the buffer and sends it to the file with no call of TtyLogFlush,
  // which is why Position[2] is back at 0.
  for (int i = 0; i < 1000000; ++i) TtyLogChar(i % 2 ? 0x73 : 0x41);
  EXPECT_EQ(Position[2], 0u);
  const std::string file = ReadBytes(TtyLogPath);
  ASSERT_EQ(file.size(), 1000000u);
  // The literal is split because "\xF1A" would be read as one longer hexadecimal escape.
  EXPECT_EQ(file.substr(0, 4), "A\xF1" "A\xF1");
  // This single character stays in the buffer until the first flush; the second flush finds
  // nothing and must not write it again, so the file ends at 1000001 bytes.
  TtyLogChar(0x0D);
  TtyLogFlush();
  TtyLogFlush();
  EXPECT_EQ(ReadBytes(TtyLogPath).size(), 1000001u);
}

TEST_F(TtyLog, WhatTheRomPrintsAtStartIsLogged) {
  VOK_SKIP_WITHOUT_ROM();
  InstallFileTraps();
  // Switched on before the machine is reset and run, so that the first characters of the start-up
  // text are caught.
  TtyLogEnabled = true;
  ResetMachine();
  RunCycles(11000000);
  TtyLogFlush();
  const std::string log = ReadBytes(TtyLogPath);
  EXPECT_NE(log.find("BASIC 2.0"), std::string::npos) << log;
  EXPECT_NE(log.find("\xEF\xEA-01"), std::string::npos) << "KOI-7 letters in Windows-1251";
}

TEST_F(TtyLog, ALogThatCannotBeWrittenIsSwitchedOffOnce) {
  TtyLogPath = ProgramFolder + "NoSuchFolder/TTY.log";
  TtyLogEnabled = true;
  // One character short of a full buffer: nothing is written yet, so the bad path goes unnoticed
  // until the next call.
  for (int i = 0; i < 999999; ++i) TtyLogChar('x');
  EXPECT_THROW(TtyLogChar('x'), IoError);
  EXPECT_FALSE(TtyLogEnabled);
  EXPECT_EQ(Position[2], 0u);
  // With the log switched off the character is dropped, so a running program meets the error once
  // and not at each character it prints.
  EXPECT_NO_THROW(TtyLogChar('x'));
}

// Every reader of a file the program did not make stops at its bound, also
// on a device that never ends, and names the file; the tape readers refuse a
// stream at its start when it is neither a tape image nor a sound.
TEST(Bounds, EndlessDevicesAndOversizedTextsAreRefusedWithTheirName) {
  struct Case {
    const char* what;
    std::string (*read)(const std::string& path);  // the refusal's text
  };
  // The file module throws its refusals, while the tape and sound readers return false and fill in
  // a message. Each lambda brings its reader to the same form, the text of the refusal, with ""
  // for a file that was read.
  const Case cases[] = {
      {"ReadS", [](const std::string& p) { return ErrorText([&] { uVOKFiles::ReadS(p); }); }},
      {"LoadStringFromFile",
       [](const std::string& p) { return ErrorText([&] { uVOKFiles::LoadStringFromFile(p); }); }},
      {"LoadStringFromFile, second copy",
       [](const std::string& p) { return ErrorText([&] { uVOKFilesLV::LoadStringFromFile(p); }); }},
      {"the tape deck",
       [](const std::string& p) {
         std::string error;
         EXPECT_FALSE(TapeInsertFile(p, error));
         return error;
       }},
      {"the sound reader",
       [](const std::string& p) {
         WavSound sound;
         std::string error;
         EXPECT_FALSE(ReadWavFile(p, sound, error));
         return error;
       }},
  };
  TempDir dir;
  WriteBytes(dir / "text", std::string(TextFileMaxBytes, 'a'));
  WriteBytes(dir / "big", "");
  // truncate sets the length to one byte above the bound without writing 16 MB of data.
  ASSERT_EQ(truncate((dir / "big").c_str(), static_cast<off_t>(TextFileMaxBytes) + 1), 0);
  for (const Case& c : cases) {
    // /dev/zero reports a size of 0 and never ends, so a check of the size beforehand would not
    // stop a reader; the bound has to hold on the bytes actually read.
    const std::string text = c.read("/dev/zero");
    // rfind from position 0 can match only at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(text.rfind("/dev/zero: ", 0), 0u) << c.what << ": " << text;
  }
  for (const Case& c : {cases[0], cases[1]}) {
    EXPECT_EQ(c.read(dir / "big"), dir / "big" + ": File too large (more than 16777216 bytes)") << c.what;
    EXPECT_EQ(c.read(dir / "text"), "") << c.what << ": a text at the bound is read";
  }
  EXPECT_EQ(uVOKFiles::ReadS(dir / "text").size(), TextFileMaxBytes);
  EXPECT_EQ(uVOKFiles::ReadS(dir / "missing"), "") << "a missing file reads as empty";
}
