#include "uProgramFolder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "uBIOS.h"
#include "uRunCycles.h"

std::string ProgramFolder;

namespace {
std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string FolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  return FolderOf(std::string(path, static_cast<size_t>(n)));
}

// A hosted emulator keeps its files beside the library, not beside the host's
// executable (which would be /usr/bin for a script's interpreter).
std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InitProgramFolder), &info) == 0 || !info.dli_fname)
    return ExecutableFolder();
  char resolved[4096];
  if (!realpath(info.dli_fname, resolved)) return ExecutableFolder();
  return FolderOf(resolved);
}
}  // namespace

void InitProgramFolder() {
  const char* home = std::getenv("VOKEMU_HOME");
  if (home && *home)
    ProgramFolder = WithTrailingSlash(home);
  else
    ProgramFolder = RunMode == 2 ? LibraryFolder() : ExecutableFolder();
  LoadRomVariants(ProgramFolder);
}
