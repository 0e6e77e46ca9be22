#include "uProgramFolder.h"

#include <unistd.h>

#include <cstdlib>

std::string ProgramFolder;

namespace {
std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}
}  // namespace

void InitProgramFolder() {
  const char* home = std::getenv("VOKEMU_HOME");
  ProgramFolder = (home && *home) ? WithTrailingSlash(home) : ExecutableFolder();
}
