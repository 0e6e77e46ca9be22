/* Loaded with LD_PRELOAD into a program under test: every write to a file in
   the folder $VOKTEST_FULL_FOLDER fails as on a full disk (ENOSPC), as do
   syncs there; a sync of the folder $VOKTEST_UNSYNCED_FOLDER itself fails as on
   a broken disk (EIO). Everything else goes to the real calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

static int InFullFolder(int fd) {
  const char* folder = getenv("VOKTEST_FULL_FOLDER");
  char path[4096];
  if (!folder || !*folder || !PathOf(fd, path, sizeof path)) return 0;
  const size_t len = strlen(folder);
  return strncmp(path, folder, len) == 0 && path[len] == '/';
}

static int IsUnsyncedFolder(int fd) {
  const char* folder = getenv("VOKTEST_UNSYNCED_FOLDER");
  char path[4096];
  if (!folder || !*folder || !PathOf(fd, path, sizeof path)) return 0;
  return strcmp(path, folder) == 0;
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (InFullFolder(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (InFullFolder(fd)) {
    errno = ENOSPC;
    return -1;
  }
  if (IsUnsyncedFolder(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}
