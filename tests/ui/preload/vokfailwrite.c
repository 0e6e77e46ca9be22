/* Loaded with LD_PRELOAD into a program under test, it makes the system calls
   of a save fail as a full or broken disk would:
   - every write to a file in the folder $VOKTEST_FULL_FOLDER fails with ENOSPC,
     as do syncs there; a sync of the folder $VOKTEST_UNSYNCED_FOLDER itself
     fails with EIO;
   - with $VOKTEST_FAIL_CALL (open, write, fsync, linkat or rename) and
     $VOKTEST_FAIL_FOLDER, the $VOKTEST_FAIL_NTH-th call of that kind (1 when
     unset) that concerns a file in that folder fails with the error number
     $VOKTEST_FAIL_ERRNO (EIO when unset), and the line "vokfailwrite: failed"
     goes to standard error so that the test knows the call was reached;
     $VOKTEST_FAIL_ERRNO=kill ends the process there with SIGKILL instead.
   Everything else goes to the real calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* The path of an open descriptor into path (of size n); 0 when it has none. */
static int PathOf(int fd, char* path, size_t n) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = readlink(link, path, n - 1);
  if (got <= 0) return 0;
  path[got] = '\0';
  return 1;
}

/* Whether path lies in folder (an unnamed file of O_TMPFILE shows as
   "folder/#123 (deleted)"); `orFolder`: the folder itself counts too. */
static int PathIn(const char* path, const char* folder, int orFolder) {
  if (!folder || !*folder || !path) return 0;
  const size_t len = strlen(folder);
  if (strncmp(path, folder, len) != 0) return 0;
  return path[len] == '/' || (orFolder && path[len] == '\0');
}

static int InFullFolder(int fd) {
  char path[4096];
  return PathOf(fd, path, sizeof path) && PathIn(path, getenv("VOKTEST_FULL_FOLDER"), 0);
}

static int IsUnsyncedFolder(int fd) {
  const char* folder = getenv("VOKTEST_UNSYNCED_FOLDER");
  char path[4096];
  if (!folder || !*folder || !PathOf(fd, path, sizeof path)) return 0;
  return strcmp(path, folder) == 0;
}

/* True when this call is the one to fail; errno is then set. */
static int FailNow(const char* call, const char* path, int orFolder) {
  static int seen;
  const char* which = getenv("VOKTEST_FAIL_CALL");
  if (!which || strcmp(which, call) != 0 || !PathIn(path, getenv("VOKTEST_FAIL_FOLDER"), orFolder)) return 0;
  const char* nth = getenv("VOKTEST_FAIL_NTH");
  if (++seen != (nth ? atoi(nth) : 1)) return 0;
  const char* error = getenv("VOKTEST_FAIL_ERRNO");
  static const char Said[] = "vokfailwrite: failed\n";
  ssize_t (*realWrite)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (realWrite(2, Said, sizeof Said - 1) < 0) return 0;
  if (error && strcmp(error, "kill") == 0) raise(SIGKILL);
  errno = error ? atoi(error) : EIO;
  return 1;
}

static int FdFailNow(const char* call, int fd) {
  char path[4096];
  return PathOf(fd, path, sizeof path) && FailNow(call, path, 0);
}

/* A write or sync to the full folder fails as a full disk does. */
static int FullFolderFails(int fd) {
  if (!InFullFolder(fd)) return 0;
  errno = ENOSPC;
  return 1;
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (FullFolderFails(fd) || FdFailNow("write", fd)) return -1;
  return real(fd, data, size);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (FullFolderFails(fd)) return -1;
  if (IsUnsyncedFolder(fd)) {
    errno = EIO;
    return -1;
  }
  if (FdFailNow("fsync", fd)) return -1;
  return real(fd);
}

static int CreatesFile(int flags) { return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE; }

typedef int (*OpenCall)(const char*, int, ...);

/* open and open64 alike: only the opens that create a file (a save's
   temporary file) are failed. */
static int OpenThrough(OpenCall* real, const char* name, const char* path, int flags, mode_t mode) {
  if (!*real) *real = (OpenCall)dlsym(RTLD_NEXT, name);
  if (CreatesFile(flags) && FailNow("open", path, 1)) return -1;
  return (*real)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  static OpenCall real;
  va_list args;
  va_start(args, flags);
  const mode_t mode = CreatesFile(flags) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenThrough(&real, "open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static OpenCall real;
  va_list args;
  va_start(args, flags);
  const mode_t mode = CreatesFile(flags) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return OpenThrough(&real, "open64", path, flags, mode);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  if (!real) real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
  if (FailNow("linkat", to, 0)) return -1;
  return real(fromFolder, from, toFolder, to, flags);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  if (FailNow("rename", to, 0)) return -1;
  return real(from, to);
}
