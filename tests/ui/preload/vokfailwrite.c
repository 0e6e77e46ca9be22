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

static int InFullFolder(int fd) {
  const char* folder = getenv("VOKTEST_FULL_FOLDER");
  if (!folder || !*folder) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const size_t len = strlen(folder);
  return strncmp(path, folder, len) == 0 && path[len] == '/';
}

static int IsUnsyncedFolder(int fd) {
  const char* folder = getenv("VOKTEST_UNSYNCED_FOLDER");
  if (!folder || !*folder) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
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
