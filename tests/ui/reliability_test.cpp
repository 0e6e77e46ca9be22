// The window's start and end under faults: left-over temporary files, a folder
// where the games index should be, the signals of a logout or kill, and file
// names that are no valid text.
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/uI8080.h"
#include "files/uLoadFromFile.h"
#include "ui/uGamesList.h"
#include "ui/uQuitSignals.h"
#include "ui_test_support.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
using FaultyProgramFolder = WindowTest;

void MakeOld(const std::string& path) {
  const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  utimensat(AT_FDCWD, path.c_str(), old, 0);
}

// Waits (at most a minute) until the path exists.
bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The stand-alone window on the offscreen platform, in its own program folder.
// `ignored`: a signal the program starts with ignored, as under nohup.
std::unique_ptr<QProcess> StartWindowProgram(const std::string& home, const QStringList& arguments,
                                             int ignored = 0) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", QString::fromStdString(home));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process->setProcessEnvironment(env);
  process->setChildProcessModifier([ignored] {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
  });
  process->start(QStringLiteral(VOKEMU_EXE), arguments);
  return process;
}
}  // namespace

// Those of our naming go at the start at once, however fresh, unless a live
// save holds its file's lock; an earlier version's only once they are old.
TEST_F(FaultyProgramFolder, TemporaryFilesOfCutOffSavesAreClearedAway) {
  VOK_SKIP_WITHOUT_ROM();
  fs::create_directories(Home("AutoSave"));
  fs::create_directories(Home("Slots"));
  for (const char* name : {".vokemu-save-Ab12Cd", "AutoSave/.vokemu-save-Ef34Gh", "Slots/.vokemu-save-Ij56Kl",
                           "shot.png.vokemu-tmp", "new.png.vokemu-tmp", ".vokemu-save-held", "keep.VokLVE"})
    WriteBytes(Home(name), "x");
  for (const char* name : {"shot.png.vokemu-tmp", "keep.VokLVE"}) MakeOld(Home(name));
  const int held = open(Home(".vokemu-save-held").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  StartWindow();
  close(held);
  for (const char* gone : {".vokemu-save-Ab12Cd", "AutoSave/.vokemu-save-Ef34Gh", "Slots/.vokemu-save-Ij56Kl",
                           "shot.png.vokemu-tmp"})
    EXPECT_FALSE(fs::exists(Home(gone))) << gone;
  for (const char* kept : {".vokemu-save-held", "new.png.vokemu-tmp", "keep.VokLVE"})
    EXPECT_TRUE(fs::exists(Home(kept))) << kept;
}

TEST_F(FaultyProgramFolder, AFolderPipeOrHugeFileAsTheGamesIndexIsReportedWithItsName) {
  VOK_SKIP_WITHOUT_ROM();
  fs::create_directories(Home("GAMES/index.ini"));
  StartWindow();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].startsWith(QString::fromStdString(Home("GAMES/index.ini") + ": ")))
      << ShownMessages[0].toStdString();
  EXPECT_EQ(GameCount, 0);

  CloseWindow();
  ShownMessages.clear();
  fs::remove(Home("GAMES/index.ini"));
  ASSERT_EQ(mkfifo(Home("GAMES/index.ini").c_str(), 0644), 0);
  StartWindow();  // would wait forever in the open
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].startsWith(QString::fromStdString(Home("GAMES/index.ini") + ": ")));

  // Far longer than any index: refused before it is read, not read whole.
  CloseWindow();
  ShownMessages.clear();
  fs::remove(Home("GAMES/index.ini"));
  WriteBytes(Home("GAMES/index.ini"), "Game=game.lvt\r\n" + std::string(2 << 20, ';'));
  StartWindow();
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].startsWith(QString::fromStdString(Home("GAMES/index.ini") + ": File too large")))
      << ShownMessages[0].toStdString();
  EXPECT_EQ(GameCount, 0);
}

TEST(WindowProgram, TerminationHangUpOrInterruptClosesTheWindowWithItsCloseSnapshot) {
  VOK_SKIP_WITHOUT_ROM();
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    TempDir home;
    auto window = StartWindowProgram(home.path(), {});
    ASSERT_TRUE(window->waitForStarted());
    ASSERT_TRUE(AwaitFile(home / "Log")) << "the window did not start";
    ::kill(static_cast<pid_t>(window->processId()), signal);
    ASSERT_TRUE(window->waitForFinished(60000));
    EXPECT_EQ(window->exitStatus(), QProcess::NormalExit) << "ended by signal " << signal;
    EXPECT_EQ(window->exitCode(), 0);
    EXPECT_TRUE(fs::exists(home / "OnClose.VokLVE")) << "signal " << signal;
  }
}

TEST(WindowProgram, AHangUpIgnoredAtTheStartStaysIgnored) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home;
  auto window = StartWindowProgram(home.path(), {}, SIGHUP);  // nohup vokemu
  ASSERT_TRUE(window->waitForStarted());
  ASSERT_TRUE(AwaitFile(home / "Log")) << "the window did not start";
  ::kill(static_cast<pid_t>(window->processId()), SIGHUP);
  // An ended process has no id any more: a kill would reach our own group.
  ASSERT_FALSE(window->waitForFinished(1500)) << "the hang-up closed the window";
  ::kill(static_cast<pid_t>(window->processId()), SIGTERM);
  ASSERT_TRUE(window->waitForFinished(60000));
  EXPECT_EQ(window->exitCode(), 0);
  EXPECT_TRUE(fs::exists(home / "OnClose.VokLVE"));
}

TEST(QuitSignals, ABoxLeftOpenIsDismissedAndTheCloseStillRuns) {
  CatchQuitSignals();
  bool closed = false;
  OnQuitSignal([&closed] { closed = true; });
  QMessageBox box(QMessageBox::Warning, "vokemu", "a load failed", QMessageBox::Ok);
  QTimer::singleShot(50, [] { ::raise(SIGTERM); });
  QTimer::singleShot(20000, &box, [&box] { box.done(-1); });  // a limit, should the signal be lost
  const int answer = box.exec();
  EXPECT_NE(answer, -1) << "the box stayed open";
  for (int i = 0; i < 50 && !closed; ++i) ProcessEvents();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(QuitSignalReceived);
  QuitSignalReceived = false;
}

TEST(WindowProgram, AFileNameThatIsNoValidTextIsOpened) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TempDir home, files;
  // Latin-1 bytes in a UTF-8 system: no valid text.
  const std::string odd = files / "demo-\xE9\xFF.lvt";
  fs::copy_file(SharedPath("software/xdev-demosprt.lvt"), odd);
  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", QString::fromStdString(home.path()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  window.setProcessEnvironment(env);
  // Qt's own arguments are text; the shell makes the very bytes.
  std::string printfFormat;
  for (unsigned char c : odd) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    printfFormat += c >= 0x80 ? std::string(octal) : std::string(1, static_cast<char>(c));
  }
  window.start("/bin/sh", {"-c", QString::fromStdString("exec \"$0\" \"$(printf '" + printfFormat + "')\""),
                           QStringLiteral(VOKEMU_EXE)});
  ASSERT_TRUE(window.waitForStarted());
  ASSERT_TRUE(AwaitFile(home / "Log"));
  // The start loads the file before the event loop; a refused file would have
  // shown its message instead of the game.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(static_cast<pid_t>(window.processId()), SIGTERM);
  ASSERT_TRUE(window.waitForFinished(60000));
  EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
  // The close snapshot holds the game, loaded at its own addresses.
  const std::string game = ReadBytes(odd);
  ASSERT_TRUE(LoadFromFile(home / "OnClose.VokLVE"));
  const uint16_t start = static_cast<uint8_t>(game[16]) | (static_cast<uint8_t>(game[17]) << 8);
  const std::string body = game.substr(22);
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + start), body.size()), body);
}
