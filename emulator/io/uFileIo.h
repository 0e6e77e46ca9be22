// Whole-file transfers shared by the file buffers, the general file module, the
// headless outputs and the tools. A replacing write goes to a new temporary
// file in the target's folder and is renamed over the target only once it is
// complete and on disk, so a failed save leaves the previous file as it was.
// Every failure is an IoError that names the file. A save whose folder cannot
// be synced after the rename stands, and the warning goes to the message hook
// (to standard error where none is installed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Who named the path. A path the user named (a dialog, the command line) is
// taken as users expect: symbolic links are followed and a device or pipe is
// read or written in place. A file of the program's own (a fixed name in the
// program folder, or a name made from guest data) is opened only as a regular
// file, and a write never follows a link in its last component: such a link is
// refused, so no guest name reaches outside the folder; a read refuses such a
// link too. UserNamedFile is a name the user gave to a reader that takes only
// regular files (the loader): links are followed, a pipe or device is refused.
enum class PathKind { UserNamed, ProgramOwn, UserNamedFile };

// Reads at most `limit` bytes from the start of the file into `out`.
// Returns false when the file cannot be opened (missing, no permission, or a
// folder); a read error after a successful open raises IoError, and so does a
// program-own file that is no regular file.
// `longer` (when given) tells whether the file holds more than `limit` bytes;
// `openError` (when given) receives the system's error number of a failed open.
bool ReadFilePrefix(const std::string& path, void* out, size_t limit, size_t& got,
                    bool* longer = nullptr, int* openError = nullptr,
                    PathKind kind = PathKind::UserNamed);

// Reads the whole file of at most `limit` bytes; false when it cannot be opened
// (as above). A longer file raises IoError, a regular one before it is read.
bool ReadWholeFile(const std::string& path, std::string& out, size_t limit);

// Looks at the first StreamStartBytes of a stream (a pipe or device the user
// named, whose size is unknown): nullptr when reading on is worth it, else why not.
using StreamStartCheck = const char* (*)(const std::string& start);
constexpr size_t StreamStartBytes = 65536;

// Reads the whole file of at most `limit` bytes. False only when the file does
// not exist; any other failure (a folder, no permission, not a regular file
// where one is required, longer than `limit`, a stream that `check` refuses)
// raises IoError naming the file.
bool ReadBoundedFile(const std::string& path, std::string& out, size_t limit,
                     PathKind kind = PathKind::UserNamed, StreamStartCheck check = nullptr);

// The most a text read for a host (ReadS, LoadStringFromFile) takes.
constexpr size_t TextFileMaxBytes = size_t{16} << 20;

// Creates or replaces the file with exactly these bytes, atomically.
void ReplaceFile(const std::string& path, const void* data, size_t size,
                 PathKind kind = PathKind::UserNamed);

// A replacing write made in pieces, for files too long to hold in memory: the
// bytes go into a new temporary file beside the target as they come (readable
// and seekable, as a sound file's writer needs), and Commit puts the complete
// file in the target's place as ReplaceFile does. Destroyed uncommitted, it
// leaves the target as it was and nothing of itself behind. A device or pipe
// target gets the bytes copied in place at Commit. Failures raise IoError.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();
  int Descriptor() const { return fd_; }
  void Commit();

 private:
  std::string path_, target_, tempPath_;
  int fd_ = -1;
  bool unnamed_ = false, inPlace_ = false, committed_ = false;
};

// Creates the file with exactly these bytes, complete or not at all, unless
// something (even a link) already has the name: then returns false and nothing
// is written. Two writers of one name never replace each other.
bool CreateNewFile(const std::string& path, const void* data, size_t size,
                   PathKind kind = PathKind::UserNamed);

// Appends these bytes to the file, creating it when it does not exist.
void AppendToFile(const std::string& path, const void* data, size_t size,
                  PathKind kind = PathKind::UserNamed);

// Whether both paths name one existing file (links followed).
bool IsSameFile(const std::string& a, const std::string& b);

// The name pattern of our temporary files: a file whose name starts with this
// lies in a folder only while a save is under way (after its data is complete,
// where the file system has unnamed files), or after a save was killed. A save
// holds a lock on its file, so one that no process holds is left over.
extern const char* const TempFilePrefix;

// Removes the temporary files of our own naming in `folder` that no save
// holds, and those of earlier versions older than StaleTempFileAge; returns
// how many went. Failures are ignored. The program's starts call it on its
// folders.
int RemoveStaleTempFiles(const std::string& folder);
// Older than any save of an earlier version could take.
constexpr int64_t StaleTempFileAge = 10 * 60;

// A file-size limit (ulimit -f) would end the process at the write that
// crosses it; with the signal ignored that write fails with EFBIG instead and
// is reported like any other failed save. Each program calls this at start.
void IgnoreFileSizeSignal();

// The system calls of the writers, replaceable so that tests can make each
// step of a save (the temporary file's creation, a write, the sync, the naming
// of an unnamed file, the final rename) fail as a full or broken disk would.
struct FileIoCalls {
  long (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*open)(const char* path, int flags, unsigned mode);  // the temporary file
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
};
extern FileIoCalls FileIoSystem;
// Whether a save writes an unnamed file first (O_TMPFILE, where the file system
// has it); tests turn it off to see the named way.
extern bool UnnamedTempFiles;
// The real system calls.
FileIoCalls RealFileIoCalls();
