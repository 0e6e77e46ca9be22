#include "uFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "core/IoError.h"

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

int OpenForReading(const std::string& path, int* openError = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (openError) *openError = errno;
    return -1;
  }
  struct stat st {};
  // A folder opens on this system but is no file to load.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (openError) *openError = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return -1;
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
    const ssize_t n = ::write(fd, data, block);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError::FromErrno(path);
    }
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

}  // namespace

bool ReadFilePrefix(const std::string& path, void* out, size_t limit, size_t& got,
                    bool* longer, int* openError) {
  got = 0;
  if (longer) *longer = false;
  FileDescriptor fd(OpenForReading(path, openError));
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
  FileDescriptor fd(OpenForReading(path));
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

namespace {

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

}  // namespace

void ReplaceFile(const std::string& path, const void* data, size_t size) {
  const std::string target = ResolvedTarget(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    WriteInPlace(target, data, size);
    return;
  }
  std::string temp = FolderOf(target) + "/.vokemu-save-XXXXXX";
  const int raw = ::mkstemp(temp.data());
  if (raw < 0) throw IoError::FromErrno(path);
  FileDescriptor fd(raw);
  try {
    if (::fchmod(fd.get(), NewFileMode(target)) != 0) throw IoError::FromErrno(path);
    WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
    if (::fsync(fd.get()) != 0) throw IoError::FromErrno(path);
    if (fd.release() != 0) throw IoError::FromErrno(path);
    if (::rename(temp.c_str(), target.c_str()) != 0) throw IoError::FromErrno(path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

void AppendToFile(const std::string& path, const void* data, size_t size) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw IoError::FromErrno(path);
  WriteAll(fd.get(), path, static_cast<const uint8_t*>(data), size);
  if (fd.release() != 0) throw IoError::FromErrno(path);
}
