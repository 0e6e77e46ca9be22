// The replacing write, the bounded reads and the rules for the program's own
// files, on the real file system in a temporary folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "core/IoError.h"
#include "core/uHooks.h"
#include "io/uFileIo.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {


// Passes the string's length along, so contents with zero bytes are written whole.
void Replace(const std::string& path, const std::string& bytes,
             PathKind kind = PathKind::UserNamed) {
  ReplaceFile(path, bytes.data(), bytes.size(), kind);
}

// The error that a replacing write raises, or none.
IoError ReplaceError(const std::string& path, const std::string& bytes,
                     PathKind kind = PathKind::UserNamed) {
  try {
    Replace(path, bytes, kind);
  } catch (const IoError& e) {
    // Returned by value, so the caller can look at the number and the path after the handler has
    // ended.
    return e;
  }
  // Error number 0 stands for a write that succeeded.
  return IoError("", "no error", 0);
}

// Makes one of the writers' system calls fail as long as it lives.
class InjectedFailure {
 public:
  // The object injects nothing itself: a test assigns FileIoSystem after creating it. The
  // destructor puts the real calls back even when the test is left early.
  InjectedFailure() { FileIoSystem = RealFileIoCalls(); }
  ~InjectedFailure() { FileIoSystem = RealFileIoCalls(); }
};

}  // namespace

TEST(ReplaceFile, APlantedLinkAtAnyTemporaryNameIsNeverWrittenThrough) {
  TempDir dir, outside;
  WriteBytes(outside / "victim", "untouched");
  // The fixed names that earlier versions used, and a name of the new pattern.
  for (const char* planted : {"out.png.vokemu-tmp", ".vokemu-save-XXXXXX", ".vokemu-save-"})
    ASSERT_EQ(symlink((outside / "victim").c_str(), (dir / planted).c_str()), 0);
  Replace(dir / "out.png", "new picture");
  EXPECT_EQ(ReadBytes(dir / "out.png"), "new picture");
  EXPECT_EQ(ReadBytes(outside / "victim"), "untouched");
  // The three planted links and out.png. The links themselves are left in place too.
  EXPECT_EQ(FolderNames(dir.path()).size(), 4u) << "the temporary file is gone";
}

TEST(ReplaceFile, FailuresReachTheCallerAndKeepTheOldFile) {
  struct Case {
    const char* what;
    FileIoCalls calls;
    int error;
  };
  // Starts from the real calls and replaces one, so each case fails at a single step while the
  // others work on the real disk.
  const auto with = [](auto change) {
    FileIoCalls calls = RealFileIoCalls();
    change(calls);
    return calls;
  };
  // In the fakes, the comma expression sets errno and then yields -1, as a failing system call
  // does. A write that returns 0 sets no errno, yet must be reported as ENOSPC and not retried
  // forever.
  const Case cases[] = {
      {"full disk on write",
       with([](FileIoCalls& c) { c.write = [](int, const void*, size_t) -> long { return errno = ENOSPC, -1; }; }),
       ENOSPC},
      {"short writes, then nothing",
       with([](FileIoCalls& c) { c.write = [](int, const void*, size_t) -> long { return 0; }; }), ENOSPC},
      {"broken disk on sync", with([](FileIoCalls& c) { c.fsync = [](int) { return errno = EIO, -1; }; }), EIO},
      {"failed rename",
       with([](FileIoCalls& c) { c.rename = [](const char*, const char*) { return errno = EXDEV, -1; }; }), EXDEV},
      {"no temporary file",
       with([](FileIoCalls& c) { c.open = [](const char*, int, unsigned) { return errno = ENOSPC, -1; }; }),
       ENOSPC},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Replace(dir / "keep.VokLVE", "old contents");
    InjectedFailure restore;
    FileIoSystem = c.calls;
    const IoError e = ReplaceError(dir / "keep.VokLVE", std::string(3000000, 'n'));
    // The real calls return before the checks, so just the one replacing write runs on the
    // injected ones.
    FileIoSystem = RealFileIoCalls();
    EXPECT_EQ(e.errorNumber(), c.error) << c.what;
    // The error has to name the file the caller asked for, not the temporary one.
    EXPECT_EQ(e.path(), dir / "keep.VokLVE") << c.what;
    EXPECT_EQ(ReadBytes(dir / "keep.VokLVE"), "old contents") << c.what;
    // Also proves that the temporary file was cleaned up after the failure.
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"keep.VokLVE"}) << c.what;
  }
}

TEST(ReplaceFile, TargetsThatCannotBeReplacedAreReportedWithTheirName) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  // A file inside shows whether the refused write touched the folder's contents.
  WriteBytes(dir / "folder/inside", "kept");
  for (PathKind kind : {PathKind::UserNamed, PathKind::ProgramOwn}) {
    const IoError e = ReplaceError(dir / "folder", "x", kind);
    EXPECT_EQ(e.errorNumber(), EISDIR);
    EXPECT_NE(std::string(e.what()).find(dir / "folder"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(dir / "folder/inside"), "kept");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"folder"});

  // A folder where nothing can be created, even by the administrator.
  const IoError e = ReplaceError("/proc/self/vokemu-test.png", "x");
  // Just some error is asked for, since the system decides which number it gives here.
  EXPECT_NE(e.errorNumber(), 0);
  EXPECT_EQ(e.path(), "/proc/self/vokemu-test.png");
  // And one that the permissions close (not to the administrator).
  ASSERT_EQ(mkdir((dir / "closed").c_str(), 0555), 0);
  // The superuser is not held back by permission bits, so EACCES can be expected only from an
  // ordinary user.
  if (geteuid() != 0) {
    EXPECT_EQ(ReplaceError(dir / "closed/f", "x").errorNumber(), EACCES);
  }
  EXPECT_TRUE(FolderNames(dir / "closed").empty());
}

TEST(ReplaceFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  Replace(dir / "f", "one");
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a mode that
  // was not carried over would show.
  ASSERT_EQ(chmod((dir / "f").c_str(), 0640), 0);
  Replace(dir / "f", "two");
  struct stat st {};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, WritersOfOneTargetNeverShareATemporaryFile) {
  TempDir dir;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      // Each writer has its own length and letter, which makes any mixture of two writers visible.
      // Writer 3 writes 200,003 times 'd'.
      const std::string mine(200000 + w, static_cast<char>('a' + w));
      for (int i = 0; i < 20; ++i) {
        try {
          // Errors are caught inside the thread, because an exception that left it would end the
          // whole program.
          Replace(dir / "shared", mine);
        } catch (const IoError&) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  const std::string last = ReadBytes(dir / "shared");
  ASSERT_GE(last.size(), 200000u);
  // The length tells who wrote last: 200,003 bytes means writer 3, so every byte must be 'd'. A
  // torn or mixed file fails the comparison that follows.
  const int w = static_cast<int>(last.size() - 200000);
  EXPECT_EQ(last, std::string(200000 + w, static_cast<char>('a' + w))) << "one writer's whole file";
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"shared"});
}

TEST(ProgramOwnFiles, ALinkInTheLastComponentIsRefusedAndNothingOutsideIsTouched) {
  TempDir dir, outside;
  WriteBytes(outside / "victim", "untouched");
  ASSERT_EQ(symlink((outside / "victim").c_str(), (dir / "QuickSave.VokLVE").c_str()), 0);
  // This link's target does not exist. An append that followed it would create the file outside,
  // which the Exists check below would notice.
  ASSERT_EQ(symlink((outside / "new").c_str(), (dir / "TTY.log").c_str()), 0);

  const IoError e = ReplaceError(dir / "QuickSave.VokLVE", "guest", PathKind::ProgramOwn);
  EXPECT_EQ(e.errorNumber(), ELOOP);
  EXPECT_EQ(e.path(), dir / "QuickSave.VokLVE");
  try {
    AppendToFile(dir / "TTY.log", "x", 1, PathKind::ProgramOwn);
    ADD_FAILURE() << "the log was appended through a link";
  } catch (const IoError& a) {
    EXPECT_EQ(a.errorNumber(), ELOOP);
  }
  EXPECT_EQ(ReadBytes(outside / "victim"), "untouched");
  EXPECT_FALSE(Exists(outside / "new"));
  // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"QuickSave.VokLVE", "TTY.log"}));

  // A name the user chose follows the link, as users expect.
  Replace(dir / "QuickSave.VokLVE", "user", PathKind::UserNamed);
  EXPECT_EQ(ReadBytes(outside / "victim"), "user");
}

TEST(ProgramOwnFiles, APipeOrDeviceIsRefusedAtOnceInsteadOfWaitedFor) {
  TempDir dir;
  // A FIFO takes the place of a file that the program would open by a fixed name. Both reads, the
  // replacing write and the append must each throw without blocking.
  ASSERT_EQ(mkfifo((dir / "onPause.VokLVE").c_str(), 0644), 0);
  std::string out;
  char buffer[16];
  size_t got = 0;
  // With no writer at the pipe's other end, an ordinary open would wait forever.
  EXPECT_THROW(ReadBoundedFile(dir / "onPause.VokLVE", out, 100, PathKind::ProgramOwn), IoError);
  EXPECT_THROW(ReadFilePrefix(dir / "onPause.VokLVE", buffer, sizeof buffer, got, nullptr, nullptr,
                              PathKind::ProgramOwn),
               IoError);
  EXPECT_THROW(Replace(dir / "onPause.VokLVE", "x", PathKind::ProgramOwn), IoError);
  EXPECT_THROW(AppendToFile(dir / "onPause.VokLVE", "x", 1, PathKind::ProgramOwn), IoError);
  EXPECT_THROW(ReadBoundedFile("/dev/zero", out, 100, PathKind::ProgramOwn), IoError);
  struct stat st {};
  // Uses lstat so that the entry itself is examined, whatever it has become.
  ASSERT_EQ(lstat((dir / "onPause.VokLVE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
}

TEST(ReadBoundedFile, ReadsWhatCanBeUsedAndNamesTheFileOfEveryRefusal) {
  TempDir dir;
  // The limit is inclusive: 1,000 bytes pass with a limit of 1,000, and 1,001 are refused with
  // EFBIG.
  WriteBytes(dir / "fits", std::string(1000, 'a'));
  WriteBytes(dir / "big", std::string(1001, 'a'));
  ASSERT_EQ(mkdir((dir / "index.ini").c_str(), 0755), 0);
  std::string out;
  EXPECT_TRUE(ReadBoundedFile(dir / "fits", out, 1000));
  EXPECT_EQ(out.size(), 1000u);
  // A missing file is an ordinary answer, false with the output emptied, and not an exception.
  // Files that exist but cannot be used throw.
  EXPECT_FALSE(ReadBoundedFile(dir / "missing", out, 1000));
  EXPECT_TRUE(out.empty());
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{dir / "big", EFBIG}, Case{dir / "index.ini", EISDIR}}) {
    try {
      ReadBoundedFile(c.path, out, 1000);
      ADD_FAILURE() << c.path << " was read";
    } catch (const IoError& e) {
      EXPECT_EQ(e.errorNumber(), c.error);
      // rfind with position 0 can only match at the start, so this checks that the message begins
      // with the path.
      EXPECT_EQ(std::string(e.what()).rfind(c.path + ": ", 0), 0u) << e.what();
    }
  }
  // A device of endless bytes stops at the limit too.
  EXPECT_THROW(ReadBoundedFile("/dev/zero", out, 5000), IoError);
}

// Ours go at once unless a live save holds them; an earlier version's only
// once they are old, for those took no lock.
TEST(StaleTempFiles, OursGoAtOnceUnlessASaveHoldsThem) {
  TempDir dir;
  for (const char* name : {".vokemu-save-abc123", "shot.png.vokemu-tmp", "fresh.vokemu-tmp",
                           ".vokemu-save-held", "QuickSave.VokLVE", "vokemu-save-lookalike"})
    WriteBytes(dir / name, "x");
  // A folder and a link that carry the prefix must survive, as only regular files are removed.
  ASSERT_EQ(mkdir((dir / ".vokemu-save-folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("QuickSave.VokLVE", (dir / ".vokemu-save-link").c_str()), 0);
  // Access and modification time, both an hour back. Only shot.png.vokemu-tmp is aged;
  // fresh.vokemu-tmp has the same ending but is new and must stay.
  const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "shot.png.vokemu-tmp").c_str(), old, 0), 0);
  // A flock belongs to the open file description, so it also conflicts with a second open of the
  // file in this same process. That lets the test play the part of another live save.
  const int held = open((dir / ".vokemu-save-held").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The two are .vokemu-save-abc123, which nobody holds, and the aged shot.png.vokemu-tmp.
  EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 2);
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{".vokemu-save-folder", ".vokemu-save-held", ".vokemu-save-link",
                                      "QuickSave.VokLVE", "fresh.vokemu-tmp", "vokemu-save-lookalike"}));
  close(held);
  // A folder that does not exist counts as nothing to remove.
  EXPECT_EQ(RemoveStaleTempFiles(dir / "missing"), 0);
}

TEST(ReplaceFile, BothWaysOfWritingLeaveOnlyTheTargetWithItsMode) {
  for (bool unnamed : {true, false}) {
    TempDir dir;
    // Selects whether the writer may use a temporary file without a name or must use a named one.
    // The result has to be the same both ways.
    UnnamedTempFiles = unnamed;
    Replace(dir / "new", "first");
    struct stat st {};
    ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to a passing value and put back at once.
    // With a mask of 022 the expected mode is 0644.
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << "a new file gets the umask's mode";
    ASSERT_EQ(chmod((dir / "new").c_str(), 0600), 0);
    Replace(dir / "new", "second");
    ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(dir / "new"), "second");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"new"}) << unnamed;
  }
  // The switch is global and would otherwise carry over into later tests.
  UnnamedTempFiles = true;
}

namespace {
// The names a save leaves in `dir` when it is killed inside its first write,
// or at its rename.
std::vector<std::string> LeftByAKilledSave(const TempDir& dir, bool unnamed, bool atTheRename) {
  // The child changes its own copies of the globals, so the parent's calls stay real and nothing
  // has to be restored.
  const pid_t child = fork();
  if (child == 0) {
    UnnamedTempFiles = unnamed;
    // SIGKILL cannot be caught, so no destructor or other cleanup runs in the child. What lies in
    // the folder afterwards is what a sudden end leaves.
    const auto kill = [](int, const void*, size_t) -> long {
      raise(SIGKILL);
      return -1;
    };
    if (atTheRename)
      FileIoSystem.rename = [](const char*, const char*) { return raise(SIGKILL); };
    else
      FileIoSystem.write = kill;
    Replace(dir / "shot.png", "never complete");
    // Reached only if the save was not killed. _exit keeps the child from running the rest of the
    // tests, and WIFSIGNALED in the parent then reports the mistake.
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  return FolderNames(dir.path());
}
}  // namespace

// A save killed in its write where the file system has unnamed files leaves
// nothing; any other kill leaves one temporary file, which the next start (or
// the next write into the folder) removes at once.
TEST(ReplaceFile, AKilledSaveLeavesNothingOrWhatTheNextStartRemoves) {
  TempDir unnamedDir;
  // A file without a name vanishes when its last descriptor is closed, which the kernel does as
  // the process dies.
  EXPECT_TRUE(LeftByAKilledSave(unnamedDir, true, false).empty());
  // The remaining combinations. An unnamed file must be given a temporary name before it can be
  // renamed over the target, so a kill at the rename leaves one entry in that mode too.
  for (const auto& [unnamed, atTheRename] : {std::pair{false, false}, {true, true}, {false, true}}) {
    TempDir dir;
    const std::vector<std::string> left = LeftByAKilledSave(dir, unnamed, atTheRename);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(TempFilePrefix, 0), 0u) << left[0];
    // The lock ended with the killed process, so the file goes at once without having to grow old.
    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 1);
    EXPECT_TRUE(FolderNames(dir.path()).empty());
  }
  TempDir dir;
  LeftByAKilledSave(dir, false, false);
  // No explicit cleanup here: the write into the folder has to remove the leftover itself.
  Replace(dir / "other.txt", "next write");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"other.txt"});
}

TEST(ReplaceFile, AFolderThatCannotBeSyncedKeepsTheSaveWithAWarning) {
  TempDir dir;
  Replace(dir / "keep.VokLVE", "old");
  // Static, so that the lambda can use it without a capture.
  static std::vector<std::string> warnings;
  warnings.clear();
  CoreHooks.ShowMessage = [](const std::string& text, MessageKind) { warnings.push_back(text); };
  // Fails for folders only. The file's own data still syncs and the rename is done, so at this
  // point the new contents are in place and throwing would wrongly tell the caller that the save
  // had failed.
  FileIoSystem.fsync = [](int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return errno = EIO, -1;
    return fsync(fd);
  };
  EXPECT_NO_THROW(Replace(dir / "keep.VokLVE", "new"));
  EXPECT_TRUE(CreateNewFile(dir / "made.VokLVE", "x", 1));
  FileIoSystem = RealFileIoCalls();
  CoreHooks.ShowMessage = nullptr;
  EXPECT_EQ(ReadBytes(dir / "keep.VokLVE"), "new");
  // One warning from the replacing write and one from CreateNewFile, which still returns true.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], dir / "keep.VokLVE" +
                             ": the file was saved but is not confirmed on disk (Input/output error)");
}

TEST(CreateNewFile, NeverReplacesAnythingThatHasTheName) {
  TempDir dir, outside;
  WriteBytes(outside / "victim", "untouched");
  for (bool unnamed : {true, false}) {
    UnnamedTempFiles = unnamed;
    const std::string name = dir / (unnamed ? "a" : "b");
    EXPECT_TRUE(CreateNewFile(name, "first", 5, PathKind::ProgramOwn));
    // False means that the name is taken. It is not an error, so the caller can go on to try
    // another name.
    EXPECT_FALSE(CreateNewFile(name, "second", 6, PathKind::ProgramOwn));
    EXPECT_EQ(ReadBytes(name), "first");
  }
  UnnamedTempFiles = true;
  ASSERT_EQ(symlink((outside / "victim").c_str(), (dir / "link").c_str()), 0);
  // For the program's own files a link is an error, whereas the dangling link below, under the
  // default kind, merely counts as a name in use.
  EXPECT_THROW(CreateNewFile(dir / "link", "x", 1, PathKind::ProgramOwn), IoError);
  ASSERT_EQ(symlink((outside / "gone").c_str(), (dir / "dangling").c_str()), 0);
  EXPECT_FALSE(CreateNewFile(dir / "dangling", "x", 1));
  EXPECT_FALSE(Exists(outside / "gone"));
  EXPECT_EQ(ReadBytes(outside / "victim"), "untouched");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"a", "b", "dangling", "link"}));
}

TEST(ProgramOwnFiles, AReadRefusesALinkInTheLastComponent) {
  TempDir dir, outside;
  WriteBytes(outside / "secret", "outside the folder");
  ASSERT_EQ(symlink((outside / "secret").c_str(), (dir / "index.ini").c_str()), 0);
  std::string out;
  try {
    ReadBoundedFile(dir / "index.ini", out, 1000, PathKind::ProgramOwn);
    ADD_FAILURE() << "read through the link";
  } catch (const IoError& e) {
    EXPECT_EQ(e.errorNumber(), ELOOP);
  }
  char bytes[16];
  size_t got = 0;
  int error = 0;
  // Given a place for the error number, ReadFilePrefix returns false and stores it there. With a
  // null pointer, as in the pipe test, it throws.
  EXPECT_FALSE(ReadFilePrefix(dir / "index.ini", bytes, sizeof bytes, got, nullptr, &error,
                              PathKind::ProgramOwn));
  EXPECT_EQ(error, ELOOP);
  // A name the user gave follows it, as users expect.
  EXPECT_TRUE(ReadBoundedFile(dir / "index.ini", out, 1000));
  EXPECT_EQ(out, "outside the folder");
}
