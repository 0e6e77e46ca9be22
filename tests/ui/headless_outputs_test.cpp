// The headless outputs under faults: a full disk, a folder as the target, a
// planted link, a file-size limit, oversized inputs; and the same run many
// times at once gives the same files.
#include <QProcess>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ui_test_support.h"

using namespace voktest;

namespace {

struct Outcome {
  bool exitedNormally = false;
  int exitCode = -1;
  std::string errors;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString AsanOptionsWithPreload() {
  const QString inherited = qEnvironmentVariable("ASAN_OPTIONS");
  return (inherited.isEmpty() ? QString() : inherited + ":") + "verify_asan_link_order=0";
}

std::unique_ptr<QProcess> StartVokemu(const QStringList& arguments, const std::string& home,
                                      const std::vector<std::pair<QString, QString>>& extraEnv = {},
                                      rlim_t fileSizeLimit = RLIM_INFINITY, int ignoredSignal = 0) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", Q(home));
  for (const auto& [name, value] : extraEnv) env.insert(name, value);
  process->setProcessEnvironment(env);
  process->setChildProcessModifier([fileSizeLimit, ignoredSignal] {
    // The program must ignore the signal itself, not inherit that from us; the
    // stop signals are as a shell in the foreground leaves them, but one the
    // test asks for is ignored, as under nohup.
    ::signal(SIGXFSZ, SIG_DFL);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) ::signal(number, number == ignoredSignal ? SIG_IGN : SIG_DFL);
    if (fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  });
  process->start(QStringLiteral(VOKEMU_EXE), arguments);
  return process;
}

Outcome Finish(QProcess& process) {
  if (!process.waitForFinished(120000)) return {};
  return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
          process.readAllStandardError().toStdString()};
}

Outcome RunVokemu(const QStringList& arguments, const std::string& home,
                  const std::vector<std::pair<QString, QString>>& extraEnv = {},
                  rlim_t fileSizeLimit = RLIM_INFINITY) {
  auto process = StartVokemu(arguments, home, extraEnv, fileSizeLimit);
  return Finish(*process);
}


bool Mentions(const Outcome& run, const std::string& text) {
  return run.errors.find(text) != std::string::npos;
}

}  // namespace

TEST(HeadlessOutputs, AFullDiskKeepsTheOldScreenshotAndFails) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string shot = out / "shot.png", tty = out / "tty.txt";
  WriteBytes(shot, "the old picture");
  WriteBytes(tty, "the old text");
  for (const QString& option : {QString("--screenshot"), QString("--tty")}) {
    const std::string& target = option == "--tty" ? tty : shot;
    const Outcome run = RunVokemu({"--headless", "--frames", "5", option, Q(target)}, home.path(),
                                  {{"LD_PRELOAD", VOKTEST_FAILWRITE},
                                   {"VOKTEST_FULL_FOLDER", Q(out.path())},
                                   // a sanitizer build wants its runtime first
                                   {"ASAN_OPTIONS", AsanOptionsWithPreload()}});
    EXPECT_TRUE(run.exitedNormally);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_TRUE(Mentions(run, target + ": No space left on device")) << run.errors;
  }
  EXPECT_EQ(ReadBytes(shot), "the old picture");
  EXPECT_EQ(ReadBytes(tty), "the old text");
  EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"shot.png", "tty.txt"}));
}

namespace {
std::unique_ptr<QProcess> StartProgram(const QString& program, const QStringList& arguments, const std::string& home,
                                       const std::vector<std::pair<QString, QString>>& extraEnv) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", Q(home));
  for (const auto& [name, value] : extraEnv) env.insert(name, value);
  process->setProcessEnvironment(env);
  process->start(program, arguments);
  return process;
}
}  // namespace

// Each system call of each writer of the headless runner and the assembler
// fails in turn, with EIO and with ENOSPC: the old file stays whole, the run
// fails with the file's name, and no temporary file is left. A failed naming
// of the unnamed file is no failure: the named way takes over.
TEST(HeadlessOutputs, EachStepOfEverySaveFailingInTurnKeepsTheOldFileAndFails) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out, source;
  WriteBytes(source / "prog.asm", " .org 9000h\n mvi a,1\n ret\n .end\n");
  struct Writer {
    const char* program;
    QStringList arguments;
    std::string target;
  };
  const Writer writers[] = {
      {VOKEMU_EXE, {"--headless", "--frames", "3", "--screenshot", Q(out / "shot.png")}, out / "shot.png"},
      {VOKEMU_EXE, {"--headless", "--frames", "3", "--tty", Q(out / "tty.txt")}, out / "tty.txt"},
      {LVASM_EXE, {"-o", Q(out / "prog.bin"), Q(source / "prog.asm")}, out / "prog.bin"},
  };
  for (const Writer& w : writers)
    for (const char* call : {"open", "write", "fsync", "linkat", "rename"})
      for (const int error : {EIO, ENOSPC})
        for (int nth = 1;; ++nth) {
          WriteBytes(w.target, "the old file");
          auto process = StartProgram(w.program, w.arguments, home.path(),
                                      {{"LD_PRELOAD", VOKTEST_FAILWRITE},
                                       {"VOKTEST_FAIL_CALL", call},
                                       {"VOKTEST_FAIL_FOLDER", Q(out.path())},
                                       {"VOKTEST_FAIL_NTH", QString::number(nth)},
                                       {"VOKTEST_FAIL_ERRNO", QString::number(error)},
                                       {"ASAN_OPTIONS", AsanOptionsWithPreload()}});
          const Outcome run = Finish(*process);
          const std::string what = w.target + ": " + call + " #" + std::to_string(nth) + " " + std::strerror(error);
          ASSERT_TRUE(run.exitedNormally) << what << run.errors;
          if (!Mentions(run, "vokfailwrite: failed")) {
            EXPECT_GT(nth, 1) << what << ": the writer never made the call";
            EXPECT_EQ(run.exitCode, 0) << what << run.errors;
            break;
          }
          if (std::string(call) == "linkat") {
            EXPECT_EQ(run.exitCode, 0) << what << run.errors;
            EXPECT_NE(ReadBytes(w.target), "the old file") << what;
          } else {
            EXPECT_EQ(run.exitCode, 1) << what << run.errors;
            EXPECT_EQ(ReadBytes(w.target), "the old file") << what;
            EXPECT_TRUE(Mentions(run, w.target)) << what << run.errors;
          }
          for (const std::string& name : FolderNames(out.path()))
            EXPECT_NE(name.rfind(".vokemu-save-", 0), 0u) << what << ": " << name << " left";
          ASSERT_LT(nth, 10) << what;
        }
}

// A run killed at any step of its save leaves the old file whole and at most
// one temporary file of its own naming (where the file system has unnamed
// files, only when killed between the naming and the rename); the next save
// into that folder removes it at once.
TEST(HeadlessOutputs, ARunKilledInItsSaveLeavesWhatTheNextSaveRemoves) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string shot = out / "shot.png";
  const QStringList arguments{"--headless", "--frames", "3", "--screenshot", Q(shot)};
  for (const char* call : {"open", "write", "fsync", "linkat", "rename"}) {
    WriteBytes(shot, "the old file");
    auto process = StartVokemu(arguments, home.path(),
                               {{"LD_PRELOAD", VOKTEST_FAILWRITE},
                                {"VOKTEST_FAIL_CALL", call},
                                {"VOKTEST_FAIL_FOLDER", Q(out.path())},
                                {"VOKTEST_FAIL_ERRNO", "kill"},
                                {"ASAN_OPTIONS", AsanOptionsWithPreload()}});
    const Outcome killed = Finish(*process);
    EXPECT_FALSE(killed.exitedNormally) << call;
    EXPECT_EQ(ReadBytes(shot), "the old file") << call;
    const std::vector<std::string> left = FolderNames(out.path());
    EXPECT_LE(left.size(), 2u) << call;
    if (std::string(call) == "open" || std::string(call) == "write" || std::string(call) == "fsync") {
      EXPECT_EQ(left, std::vector<std::string>{"shot.png"}) << call << ": an unnamed file leaves nothing";
    }
    const Outcome next = RunVokemu(arguments, home.path());
    EXPECT_EQ(next.exitCode, 0) << call << next.errors;
    EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"shot.png"}) << call;
  }
}

// The output is in place when only its folder's sync fails: a warning, and
// the run succeeds.
TEST(HeadlessOutputs, AFolderThatCannotBeSyncedKeepsTheOutputWithAWarning) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string shot = out / "shot.png";
  WriteBytes(shot, "the old picture");
  const Outcome run = RunVokemu({"--headless", "--frames", "5", "--screenshot", Q(shot)}, home.path(),
                                {{"LD_PRELOAD", VOKTEST_FAILWRITE},
                                 {"VOKTEST_UNSYNCED_FOLDER", Q(out.path())},
                                 {"ASAN_OPTIONS", AsanOptionsWithPreload()}});
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(Mentions(run, shot + ": the file was saved but is not confirmed on disk (Input/output error)"))
      << run.errors;
  EXPECT_EQ(ReadBytes(shot).substr(1, 3), "PNG");
  EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"shot.png"});
}

TEST(HeadlessOutputs, AFolderAsTheTargetIsAFailureThatNamesIt) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  ASSERT_EQ(mkdir((out / "folder").c_str(), 0755), 0);
  for (const char* option : {"--screenshot", "--tty"}) {
    const Outcome run =
        RunVokemu({"--headless", "--frames", "3", option, Q(out / "folder")}, home.path());
    EXPECT_EQ(run.exitCode, 1) << option;
    EXPECT_TRUE(Mentions(run, out / "folder")) << run.errors;
  }
  EXPECT_TRUE(FolderNames(out / "folder").empty());
  EXPECT_EQ(FolderNames(out.path()), std::vector<std::string>{"folder"});
}

TEST(HeadlessOutputs, ALinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out, elsewhere;
  WriteBytes(elsewhere / "victim", "untouched");
  ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (out / "shot.png.vokemu-tmp").c_str()), 0);
  const Outcome run =
      RunVokemu({"--headless", "--frames", "3", "--screenshot", Q(out / "shot.png")}, home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadBytes(elsewhere / "victim"), "untouched");
  EXPECT_EQ(QImage(Q(out / "shot.png")).size(), QSize(256, 256));
}

TEST(HeadlessOutputs, AFileSizeLimitIsAnIoErrorNotADeath) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const Outcome run = RunVokemu({"--headless", "--frames", "5", "--screenshot", Q(out / "shot.png")},
                                home.path(), {}, 200);
  EXPECT_TRUE(run.exitedNormally) << "ended by a signal";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Mentions(run, out / "shot.png: File too large")) << run.errors;
  EXPECT_TRUE(FolderNames(out.path()).empty());
}

TEST(HeadlessOutputs, OversizedOrUnreadablePastesAreRefusedWithTheirName) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  WriteBytes(out / "huge.txt", std::string(4 * 1024 * 1024, 'A'));
  ASSERT_EQ(mkdir((out / "folder.txt").c_str(), 0755), 0);
  for (const char* name : {"huge.txt", "folder.txt", "missing.txt"}) {
    const Outcome run =
        RunVokemu({"--headless", "--frames", "1", "--paste-file", Q(out / name)}, home.path());
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_TRUE(Mentions(run, (out / name) + ": ")) << run.errors;
  }
  // Within what a file may hold, but longer than a paste may be.
  WriteBytes(out / "long.txt", std::string(48001, 'A'));
  Outcome run =
      RunVokemu({"--headless", "--frames", "1", "--paste-file", Q(out / "long.txt")}, home.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Mentions(run, "48000")) << run.errors;
  run = RunVokemu({"--headless", "--frames", "1", "--paste", Q(std::string(48001, 'A'))},
                  home.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Mentions(run, "48000")) << run.errors;
}

TEST(HeadlessOutputs, EightRunsAtOnceGiveTheSameFiles) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TempDir home, out;
  const std::string game = SharedPath("software/xdev-demolvov.lvt");
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    runs.push_back(StartVokemu({"--headless", "--frames", "120", "--paste", "PRINT 7*6\\r",
                                "--screenshot", Q(out / ("shot" + n + ".png")), "--tty",
                                Q(out / ("tty" + n + ".txt")), Q(game)},
                               home.path()));
  }
  for (auto& run : runs) ASSERT_EQ(Finish(*run).exitCode, 0);
  for (int i = 1; i < 8; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(ReadBytes(out / ("shot" + n + ".png")), ReadBytes(out / "shot0.png")) << i;
    EXPECT_EQ(ReadBytes(out / ("tty" + n + ".txt")), ReadBytes(out / "tty0.txt")) << i;
  }
  // And all of them onto one file: one whole picture, no temporary file left.
  runs.clear();
  for (int i = 0; i < 8; ++i)
    runs.push_back(StartVokemu(
        {"--headless", "--frames", "120", "--screenshot", Q(out / "one.png"), Q(game)}, home.path()));
  for (auto& run : runs) ASSERT_EQ(Finish(*run).exitCode, 0);
  EXPECT_EQ(ReadBytes(out / "one.png"), ReadBytes(out / "shot0.png"));
  EXPECT_EQ(FolderNames(out.path()).size(), 17u);
}

// A stop signal ends the run after its frame with every requested output
// written, and the status of a program ended by that signal (128 + its number).
namespace {
// Waits (up to two minutes) until process pid has the file at path open.
bool HasOpen(pid_t pid, const std::string& path) {
  struct stat wanted {};
  if (stat(path.c_str(), &wanted) != 0) return false;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < 12000; ++i) {
    bool found = false;
    if (DIR* dir = opendir(fds.c_str())) {
      while (dirent* entry = readdir(dir)) {
        struct stat st {};
        const std::string link = fds + "/" + entry->d_name;
        if (stat(link.c_str(), &st) == 0 && st.st_ino == wanted.st_ino &&
            st.st_dev == wanted.st_dev)
          found = true;
      }
      closedir(dir);
    }
    if (found) return true;
    usleep(10000);
  }
  return false;
}
}  // namespace

TEST(HeadlessOutputs, AStopSignalWritesEveryOutputOfTheFramesRunAndExitsWithItsStatus) {
  VOK_SKIP_WITHOUT_ROM();
  // The signals sent one after the other; the status tells which one stopped
  // the run. One ignored when the program started (nohup) stays ignored.
  const struct {
    int ignored;
    std::vector<int> sent;
    int stoppedBy;
  } cases[] = {{0, {SIGTERM}, SIGTERM},
               {0, {SIGINT}, SIGINT},
               {0, {SIGHUP}, SIGHUP},
               {SIGHUP, {SIGHUP, SIGTERM}, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stoppedBy);
    TempDir home, out;
    // The paste comes through a pipe: once the program has opened it, its
    // handlers are in place, so the signal can never come too early. The text
    // waits in the pipe, held open here, until the program has it open too
    // (the program opens without waiting for a writer).
    const std::string pipe = out / "paste";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int writer = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const char text[] = "PRINT 6*7\r";
    ASSERT_EQ(write(writer, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    auto process = StartVokemu({"--headless", "--frames", "100000000", "--paste-file", Q(pipe),
                                "--screenshot", Q(out / "s.png"), "--tty", Q(out / "t.txt"),
                                "--wav", Q(out / "w.wav"), "--record-tape", Q(out / "r.wav")},
                               home.path(), {}, RLIM_INFINITY, c.ignored);
    ASSERT_TRUE(process->waitForStarted());
    ASSERT_TRUE(HasOpen(static_cast<pid_t>(process->processId()), pipe));
    close(writer);
    usleep(300000);  // some frames run; how many does not matter
    for (int number : c.sent) {
      ASSERT_EQ(kill(static_cast<pid_t>(process->processId()), number), 0);
      usleep(100000);
    }
    const Outcome run = Finish(*process);
    EXPECT_TRUE(run.exitedNormally) << run.errors;
    EXPECT_EQ(run.exitCode, 128 + c.stoppedBy) << run.errors;
    EXPECT_EQ(ReadBytes(out / "s.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadBytes(out / "w.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(ReadBytes(out / "r.wav").substr(0, 4), "RIFF");
    EXPECT_TRUE(Exists(out / "t.txt"));
    EXPECT_TRUE(Mentions(run, "wrote " + out / "r.wav")) << run.errors;
  }
}
