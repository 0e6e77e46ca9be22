#include "uProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "uBIOS.h"

std::string ProgramFolder;
std::string InstalledDataFolder;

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

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// The install puts this file beside the sample programs; a copy run from its
// installed tree keeps its user's files out of that tree even when it could
// write there (root, or a prefix in the home folder).
constexpr const char* InstalledMark = "vokemu-installed";

std::string DataFolderOf(const std::string& executableFolder) {
  return executableFolder + "../share/vokemu/";
}
}  // namespace

std::string ChooseProgramFolder(const std::string& executableFolder, const char* vokemuHome,
                                const char* xdgDataHome, const char* home, bool folderWritable,
                                bool installedTree) {
  if (IsSet(vokemuHome)) return WithTrailingSlash(vokemuHome);
  if (folderWritable && !installedTree) return WithTrailingSlash(executableFolder);
  // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
  if (IsSet(xdgDataHome) && xdgDataHome[0] == '/') {
    return WithTrailingSlash(xdgDataHome) + "vokemu/";
  }
  if (IsSet(home)) return WithTrailingSlash(home) + ".local/share/vokemu/";
  // No home at all (a bare service account): the executable's folder is the
  // only place left, as before.
  return WithTrailingSlash(executableFolder);
}

void InitProgramFolder() {
  const std::string exeFolder = ExecutableFolder();
  std::error_code ec;
  const bool installed =
      std::filesystem::exists(DataFolderOf(exeFolder) + InstalledMark, ec);
  InstalledDataFolder = installed ? DataFolderOf(exeFolder) : std::string();
  const bool writable = access(exeFolder.c_str(), W_OK) == 0;
  ProgramFolder = ChooseProgramFolder(exeFolder, std::getenv("VOKEMU_HOME"),
                                      std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                      writable, installed);
  if (ProgramFolder != WithTrailingSlash(exeFolder)) {
    std::filesystem::create_directories(ProgramFolder, ec);  // a failure shows at the first save
  }
  LoadRomVariants(ProgramFolder);
}
