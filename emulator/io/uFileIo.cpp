#include "uFileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/IoError.h"
#include "core/uHooks.h"
#include "texts/uIoErrorText.h"
#include "texts/uTextCatalogue.h"

const char* const TempFilePrefix = ".vokemu-save-";

namespace {

long RealWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealOpen(const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); }
int RealLinkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return ::linkat(fromFolder, from, toFolder, to, flags);
}

}  // namespace

FileIoCalls RealFileIoCalls() { return {RealWrite, RealFsync, RealRename, RealOpen, RealLinkat}; }
FileIoCalls FileIoSystem = RealFileIoCalls();
bool UnnamedTempFiles = true;

namespace {

// Blocks of at most this size per system call, as the transfer areas of the
// file modules hold.
constexpr size_t TransferBlock = 1000000;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failing close can be reported.
  int release() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

IoError NotRegular(const std::string& path) { return NotRegularFileError(path); }

// Opening never waits: a pipe or device with no partner would hold the open
// forever. A folder opens on this system but is no file to load.
// A file of the program's own is read, as it is written, never through a link
// in its last component.
int OpenForReading(const std::string& path, PathKind kind, int* openError) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (kind == PathKind::ProgramOwn) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    if (openError) *openError = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (openError) *openError = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (kind != PathKind::UserNamed) {
      ::close(fd);
      throw NotRegular(path);
    }
    // A pipe the user named is read as it comes.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

size_t ReadSome(int fd, const std::string& path, uint8_t* into, size_t want) {
  for (;;) {
    const ssize_t n = ::read(fd, into, want);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw IoErrorFromErrno(path);
  }
}

void WriteAll(int fd, const std::string& path, const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t block = size < TransferBlock ? size : TransferBlock;
    const long n = FileIoSystem.write(fd, data, block);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoErrorFromErrno(path);
    }
    if (n == 0) throw IoError(path, IoErrorText(ENOSPC), ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A replaced file keeps its mode. A new one gets what the kernel gave the
// temporary file created with 0666 (the process's umask applied), so the mask
// is never changed, not even for a moment, under the other threads.
bool ExistingMode(const std::string& path, mode_t& mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  mode = st.st_mode & 07777;
  return true;
}

// A device or pipe is written in place; a rename would replace the node itself.
void WriteInPlace(const std::string& path, const void* data, size_t size) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0) throw IoErrorFromErrno(path);
  WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
  if (fd.release() != 0) throw IoErrorFromErrno(path);
}

// The file that a symbolic link names is the one replaced; the link stays.
std::string ResolvedTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string RandomSuffix() {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t bytes[12];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy source: the clock and the process still make clashes rare,
    // and O_EXCL below makes a clash a retry, never a shared file.
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    uint64_t x = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                 static_cast<uint64_t>(t.tv_sec);
    for (uint8_t& b : bytes) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<uint8_t>(x >> 56);
    }
  }
  std::string s;
  for (uint8_t b : bytes) s += Letters[b % (sizeof Letters - 1)];
  return s;
}

// A temporary file is locked for as long as its save runs, so that the
// clean-up at a start can tell a live save's file from one a kill left behind.
bool LockTemp(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool SameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The named way a temporary file comes to be: a new unique name in the
// target's folder, created exclusively, so a planted file or link there is
// never used and two writers of one target never share a temporary file.
// A start's clean-up may take the name between the creation and the lock;
// then another name is tried.
int CreateTempBeside(const std::string& target, const std::string& reportedPath,
                     std::string& tempPath) {
  const std::string folder = FolderOf(target) + "/" + TempFilePrefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + RandomSuffix();
    const int fd = FileIoSystem.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     0666);
    if (fd >= 0) {
      if (LockTemp(fd) && SameFile(fd, tempPath)) return fd;
      ::close(fd);
      continue;
    }
    if (errno != EEXIST) throw IoErrorFromErrno(reportedPath);
  }
  throw IoError(reportedPath, Text(TextId::SysNoTempName), EEXIST);
}

// Gives a complete unnamed file a unique temporary name. False when it cannot
// be linked (no /proc, a refusing file system): the caller writes a named one.
bool LinkUnnamed(int fd, const std::string& target, std::string& tempPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const std::string folder = FolderOf(target) + "/" + TempFilePrefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + RandomSuffix();
    if (FileIoSystem.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST) break;
  }
  tempPath.clear();
  return false;
}

void FillAndSync(int fd, const std::string& reportedPath, const void* data, size_t size,
                 const mode_t* keptMode) {
  if (keptMode && ::fchmod(fd, *keptMode) != 0) throw IoErrorFromErrno(reportedPath);
  WriteAll(fd, reportedPath, static_cast<const uint8_t*>(data), size);
  if (FileIoSystem.fsync(fd) != 0) throw IoErrorFromErrno(reportedPath);
}

// A complete temporary file beside its target: its name, and a descriptor that
// holds its lock until the file has taken the target's place.
struct TempFile {
  std::string path;
  int lockFd = -1;
  bool unnamed = false;  // the file began unnamed and its descriptor is kept
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (lockFd >= 0) ::close(lockFd);
  }
};

// The closing of the written descriptor is checked (a network file system says
// its failures there); a duplicate keeps the lock meanwhile.
void CloseKeepingLock(FileDescriptor& fd, const std::string& reportedPath, TempFile& temp) {
  temp.lockFd = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  if (fd.release() != 0) throw IoErrorFromErrno(reportedPath);
}

// Writes the bytes into a new file in the target's folder, on disk, ready to
// take the target's place. Where the file system has unnamed files (O_TMPFILE)
// the file gets its temporary name only when complete, for the moment until
// the rename, so a kill during the write leaves nothing behind (and one in
// that moment a file the next start removes); elsewhere it is a unique named
// file from the start.
void WriteTempBeside(const std::string& target, const std::string& reportedPath, const void* data,
                     size_t size, TempFile& temp) {
  RemoveStaleTempFiles(FolderOf(target));
  mode_t mode = 0;
  const mode_t* keptMode = ExistingMode(target, mode) ? &mode : nullptr;
  if (UnnamedTempFiles) {
    FileDescriptor fd(FileIoSystem.open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() >= 0) {
      LockTemp(fd.get());
      FillAndSync(fd.get(), reportedPath, data, size, keptMode);
      if (LinkUnnamed(fd.get(), target, temp.path)) {
        temp.unnamed = true;
        try {
          CloseKeepingLock(fd, reportedPath, temp);
        } catch (...) {
          ::unlink(temp.path.c_str());
          throw;
        }
        return;
      }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      // Unsupported file systems and kernels say one of those; anything else
      // (no permission, a full disk, no folder) is the save's failure.
      throw IoErrorFromErrno(reportedPath);
    }
  }
  FileDescriptor fd(CreateTempBeside(target, reportedPath, temp.path));
  try {
    FillAndSync(fd.get(), reportedPath, data, size, keptMode);
    CloseKeepingLock(fd, reportedPath, temp);
  } catch (...) {
    // The error is already taken; the clean-up cannot change it.
    ::unlink(temp.path.c_str());
    throw;
  }
}

// Puts the temporary file in the target's place. A start's clean-up in another
// process never takes a locked file, but should its name be gone all the same,
// the unnamed file is still held and is named again.
void RenameIntoPlace(TempFile& temp, const std::string& target, const std::string& reportedPath) {
  for (int attempt = 0;; ++attempt) {
    if (FileIoSystem.rename(temp.path.c_str(), target.c_str()) == 0) return;
    const IoError e = IoErrorFromErrno(reportedPath);
    if (e.errorNumber() == ENOENT && temp.unnamed && temp.lockFd >= 0 && attempt < 3 &&
        LinkUnnamed(temp.lockFd, target, temp.path))
      continue;
    ::unlink(temp.path.c_str());
    throw e;
  }
}

// The file is in place; only the folder's record of it may not be on disk yet.
// That is no lost file, so it is said as a warning and the save stands.
void WarnUnconfirmed(const std::string& reportedPath, int error) {
  const std::string text = Text(TextId::SavedNotConfirmed, {reportedPath, IoErrorText(error)});
  if (CoreHooks.ShowMessage)
    HookShowMessage(text, MessageKind::Warning);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

// The rename itself lives in the folder: it is on disk once the folder is.
// File systems that cannot sync a folder say so with EINVAL; that is no failure.
void SyncFolderOf(const std::string& target, const std::string& reportedPath) {
  FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  if (FileIoSystem.fsync(folder.get()) != 0 && errno != EINVAL && errno != EROFS)
    WarnUnconfirmed(reportedPath, errno);
}

// Checks a program-own target before it is written: no link, folder or device.
void CheckProgramOwnTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) throw IoError(path, IoErrorText(ELOOP), ELOOP);
  if (S_ISDIR(st.st_mode)) throw IoError(path, IoErrorText(EISDIR), EISDIR);
  if (!S_ISREG(st.st_mode)) throw NotRegular(path);
}

IoError TooLarge(const std::string& path, size_t limit) {
  return FileTooLargeError(path, limit);
}

// A regular file's size is checked before anything is read; a stream (a pipe,
// a device) is refused as soon as it passes the limit, or as soon as its start
// shows it is nothing the reader can use.
void ReadAllBounded(int fd, const std::string& path, std::string& out, size_t limit,
                    StreamStartCheck check) {
  struct stat st {};
  bool stream = true;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > limit) throw TooLarge(path, limit);
    out.reserve(static_cast<size_t>(st.st_size));
    stream = false;
  }
  std::string block(TransferBlock < limit + 1 ? TransferBlock : limit + 1, '\0');
  bool startChecked = !stream || !check;
  for (;;) {
    const size_t n = ReadSome(fd, path, reinterpret_cast<uint8_t*>(block.data()), block.size());
    if (n == 0) return;
    if (n > limit - out.size()) throw TooLarge(path, limit);
    out.append(block.data(), n);
    if (!startChecked && out.size() >= StreamStartBytes) {
      startChecked = true;
      if (const char* why = check(out)) throw IoError(path, why, EINVAL);
    }
  }
}

}  // namespace

bool ReadFilePrefix(const std::string& path, void* out, size_t limit, size_t& got, bool* longer,
                    int* openError, PathKind kind) {
  got = 0;
  if (longer) *longer = false;
  FileDescriptor fd(OpenForReading(path, kind, openError));
  if (fd.get() < 0) return false;
  auto* into = static_cast<uint8_t*>(out);
  while (got < limit) {
    const size_t n = ReadSome(fd.get(), path, into + got, limit - got);
    if (n == 0) return true;
    got += n;
  }
  if (longer) {
    uint8_t probe;
    *longer = ReadSome(fd.get(), path, &probe, 1) != 0;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  FileDescriptor fd(OpenForReading(path, PathKind::UserNamed, nullptr));
  if (fd.get() < 0) return false;
  ReadAllBounded(fd.get(), path, out, limit, nullptr);
  return true;
}

bool ReadBoundedFile(const std::string& path, std::string& out, size_t limit, PathKind kind,
                     StreamStartCheck check) {
  out.clear();
  int openError = 0;
  FileDescriptor fd(OpenForReading(path, kind, &openError));
  if (fd.get() < 0) {
    if (openError == ENOENT) return false;
    errno = openError;
    throw IoErrorFromErrno(path);
  }
  ReadAllBounded(fd.get(), path, out, limit, check);
  return true;
}

void ReplaceFile(const std::string& path, const void* data, size_t size, PathKind kind) {
  std::string target = path;
  if (kind == PathKind::ProgramOwn) {
    CheckProgramOwnTarget(path);
  } else {
    target = ResolvedTarget(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw IoError(path, IoErrorText(EISDIR), EISDIR);
      if (!S_ISREG(st.st_mode)) {
        WriteInPlace(target, data, size);
        return;
      }
    }
  }
  TempFile temp;
  WriteTempBeside(target, path, data, size, temp);
  RenameIntoPlace(temp, target, path);
  SyncFolderOf(target, path);
}

ReplacingFile::ReplacingFile(const std::string& path) : path_(path), target_(ResolvedTarget(path)) {
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw IoError(path, "Is a directory", EISDIR);
    inPlace_ = !S_ISREG(st.st_mode);
  }
  // A device's copy waits in the system's temporary folder; a file's beside it.
  const std::string folder = inPlace_ ? std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")
                                      : FolderOf(target_);
  if (!inPlace_) RemoveStaleTempFiles(folder);
  if (UnnamedTempFiles || inPlace_) {
    fd_ = FileIoSystem.open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      LockTemp(fd_);
      unnamed_ = true;
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw IoError::FromErrno(path);
  }
  const std::string where = inPlace_ ? folder + "/x" : target_;
  const int named = CreateTempBeside(where, path, tempPath_);
  // Reopened for reading too: the named way creates it write-only.
  fd_ = ::open(tempPath_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0) LockTemp(fd_);
  ::close(named);
  if (fd_ < 0) {
    ::unlink(tempPath_.c_str());
    errno = error;
    throw IoError::FromErrno(path);
  }
}

ReplacingFile::~ReplacingFile() {
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void ReplacingFile::Commit() {
  if (committed_) return;
  if (inPlace_) {
    FileDescriptor out(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0) throw IoError::FromErrno(path_);
    std::string block(TransferBlock, '\0');
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, block.data(), block.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw IoError::FromErrno(path_);
      if (n == 0) break;
      WriteAll(out.get(), path_, reinterpret_cast<const uint8_t*>(block.data()), static_cast<size_t>(n));
      at += n;
    }
    if (out.release() != 0) throw IoError::FromErrno(path_);
    committed_ = true;
    return;
  }
  mode_t mode = 0;
  if (ExistingMode(target_, mode) && ::fchmod(fd_, mode) != 0) throw IoError::FromErrno(path_);
  if (FileIoSystem.fsync(fd_) != 0) throw IoError::FromErrno(path_);
  TempFile temp;
  temp.lockFd = fd_;
  fd_ = -1;
  if (unnamed_) {
    if (!LinkUnnamed(temp.lockFd, target_, temp.path)) throw IoError(path_, "cannot name the new file", EIO);
    temp.unnamed = true;
  } else {
    temp.path = tempPath_;
  }
  tempPath_.clear();
  RenameIntoPlace(temp, target_, path_);
  committed_ = true;
  SyncFolderOf(target_, path_);
}

bool CreateNewFile(const std::string& path, const void* data, size_t size, PathKind kind) {
  if (kind == PathKind::ProgramOwn) CheckProgramOwnTarget(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return false;
  TempFile temp;
  WriteTempBeside(path, path, data, size, temp);
  // A link never replaces a name; file systems without hard links have the
  // rename that refuses to.
  int linked = ::link(temp.path.c_str(), path.c_str());
  if (linked != 0 && errno != EEXIST)
    linked = ::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  const int error = errno;
  ::unlink(temp.path.c_str());
  if (linked != 0) {
    if (error == EEXIST) return false;
    throw IoError(path, IoErrorText(error), error);
  }
  SyncFolderOf(path, path);
  return true;
}

void AppendToFile(const std::string& path, const void* data, size_t size, PathKind kind) {
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (kind == PathKind::ProgramOwn) flags |= O_NOFOLLOW | O_NONBLOCK;
  FileDescriptor fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) throw IoErrorFromErrno(path);
  if (kind == PathKind::ProgramOwn) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw IoErrorFromErrno(path);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path);
  }
  WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
  if (fd.release() != 0) throw IoErrorFromErrno(path);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int RemoveStaleTempFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const std::string prefix = TempFilePrefix;
  const std::string oldSuffix = ".vokemu-tmp";  // the temporary files of earlier versions
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const bool ours = name.compare(0, prefix.size(), prefix) == 0;
    const bool older = name.size() > oldSuffix.size() &&
                       name.compare(name.size() - oldSuffix.size(), oldSuffix.size(), oldSuffix) == 0;
    if (!ours && !older) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (older) {
      // Earlier versions took no lock: only an age tells their saves are over.
      if (now - st.st_mtime >= StaleTempFileAge && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
        ++removed;
      continue;
    }
    // A live save holds its file's lock; a killed one's went with its process.
    FileDescriptor fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || !LockTemp(fd.get())) continue;
    struct stat held {};
    if (::fstat(fd.get(), &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
