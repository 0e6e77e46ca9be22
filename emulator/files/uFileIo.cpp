#include "uFileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "core/IoError.h"

const char* const TempFilePrefix = ".vokemu-save-";

namespace {

long RealWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }

}  // namespace

FileIoCalls RealFileIoCalls() { return {RealWrite, RealFsync, RealRename}; }
FileIoCalls FileIoSystem = RealFileIoCalls();

namespace {

// Blocks of at most this size per system call, as the transfer areas of the
// file modules hold.
constexpr size_t TransferBlock = 1000000;

// No system error number says this one, so the text is ours.
const char* const NotRegularText = "Not a regular file";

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

IoError NotRegular(const std::string& path) { return IoError(path, NotRegularText, EINVAL); }

// Opening never waits: a pipe or device with no partner would hold the open
// forever. A folder opens on this system but is no file to load.
int OpenForReading(const std::string& path, PathKind kind, int* openError) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    if (kind == PathKind::ProgramOwn) {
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
    if (errno != EINTR) throw IoError::FromErrno(path);
  }
}

void WriteAll(int fd, const std::string& path, const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t block = size < TransferBlock ? size : TransferBlock;
    const long n = FileIoSystem.write(fd, data, block);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError::FromErrno(path);
    }
    if (n == 0) throw IoError(path, "No space left on device", ENOSPC);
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

mode_t NewFileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A device or pipe is written in place; a rename would replace the node itself.
void WriteInPlace(const std::string& path, const void* data, size_t size) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0) throw IoError::FromErrno(path);
  WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
  if (fd.release() != 0) throw IoError::FromErrno(path);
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

// The one way a temporary file comes to be: a new unique name in the target's
// folder, created exclusively, so a planted file or link there is never used
// and two writers of one target never share a temporary file.
int CreateTempBeside(const std::string& target, const std::string& reportedPath,
                     std::string& tempPath) {
  const std::string folder = FolderOf(target) + "/" + TempFilePrefix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + RandomSuffix();
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw IoError::FromErrno(reportedPath);
  }
  throw IoError(reportedPath, "No unused temporary file name", EEXIST);
}

// The rename itself lives in the folder: it is on disk once the folder is.
// File systems that cannot sync a folder say so with EINVAL; that is no failure.
void SyncFolderOf(const std::string& target, const std::string& reportedPath) {
  FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return;
  if (FileIoSystem.fsync(folder.get()) != 0 && errno != EINVAL && errno != EROFS)
    throw IoError::FromErrno(reportedPath);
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

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  FileDescriptor fd(OpenForReading(path, PathKind::UserNamed, nullptr));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  std::string block(TransferBlock, '\0');
  for (;;) {
    const size_t n = ReadSome(fd.get(), path, reinterpret_cast<uint8_t*>(block.data()), block.size());
    if (n == 0) return true;
    out.append(block.data(), n);
  }
}

bool ReadBoundedFile(const std::string& path, std::string& out, size_t limit, PathKind kind) {
  out.clear();
  int openError = 0;
  FileDescriptor fd(OpenForReading(path, kind, &openError));
  if (fd.get() < 0) {
    if (openError == ENOENT) return false;
    errno = openError;
    throw IoError::FromErrno(path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
    throw IoError(path, "File too large (more than " + std::to_string(limit) + " bytes)", EFBIG);
  std::string block(TransferBlock < limit + 1 ? TransferBlock : limit + 1, '\0');
  for (;;) {
    const size_t n = ReadSome(fd.get(), path, reinterpret_cast<uint8_t*>(block.data()), block.size());
    if (n == 0) return true;
    if (n > limit - out.size())
      throw IoError(path, "File too large (more than " + std::to_string(limit) + " bytes)", EFBIG);
    out.append(block.data(), n);
  }
}

void ReplaceFile(const std::string& path, const void* data, size_t size, PathKind kind) {
  std::string target = path;
  struct stat st {};
  if (kind == PathKind::ProgramOwn) {
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) throw IoError(path, "Too many levels of symbolic links", ELOOP);
      if (S_ISDIR(st.st_mode)) throw IoError(path, "Is a directory", EISDIR);
      if (!S_ISREG(st.st_mode)) throw NotRegular(path);
    }
  } else {
    target = ResolvedTarget(path);
    if (::stat(target.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) throw IoError(path, "Is a directory", EISDIR);
      if (!S_ISREG(st.st_mode)) {
        WriteInPlace(target, data, size);
        return;
      }
    }
  }
  std::string temp;
  FileDescriptor fd(CreateTempBeside(target, path, temp));
  try {
    if (::fchmod(fd.get(), NewFileMode(target)) != 0) throw IoError::FromErrno(path);
    WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
    if (FileIoSystem.fsync(fd.get()) != 0) throw IoError::FromErrno(path);
    if (fd.release() != 0) throw IoError::FromErrno(path);
    if (FileIoSystem.rename(temp.c_str(), target.c_str()) != 0) throw IoError::FromErrno(path);
  } catch (...) {
    // The error is already taken; the clean-up cannot change it.
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolderOf(target, path);
}

void AppendToFile(const std::string& path, const void* data, size_t size, PathKind kind) {
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (kind == PathKind::ProgramOwn) flags |= O_NOFOLLOW | O_NONBLOCK;
  FileDescriptor fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) throw IoError::FromErrno(path);
  if (kind == PathKind::ProgramOwn) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw IoError::FromErrno(path);
    if (!S_ISREG(st.st_mode)) throw NotRegular(path);
  }
  WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
  if (fd.release() != 0) throw IoError::FromErrno(path);
}

int RemoveStaleTempFiles(const std::string& folder, int64_t minAgeSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const std::string prefix = TempFilePrefix;
  const std::string oldSuffix = ".vokemu-tmp";  // the temporary files of earlier versions
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const bool ours = name.compare(0, prefix.size(), prefix) == 0 ||
                      (name.size() > oldSuffix.size() &&
                       name.compare(name.size() - oldSuffix.size(), oldSuffix.size(), oldSuffix) == 0);
    if (!ours) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (now - st.st_mtime < minAgeSeconds) continue;  // perhaps a save under way
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
