#include "uProgramFolder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "uRunCycles.h"

std::string ProgramFolder;
std::string InstalledDataFolder;

namespace {
std::string SettingsFolder;
constexpr const char* SettingsFileName = "Settings.ini";
}  // namespace

std::string SettingsFilePath() {
  return (SettingsFolder.empty() ? ProgramFolder : SettingsFolder) + SettingsFileName;
}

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

std::string ChooseSettingsFolder(const std::string& programFolder, bool perUserCopy,
                                 const char* xdgConfigHome, const char* home) {
  if (!perUserCopy) return WithTrailingSlash(programFolder);
  // As for the data folder, a relative XDG_CONFIG_HOME is ignored.
  if (IsSet(xdgConfigHome) && xdgConfigHome[0] == '/') {
    return WithTrailingSlash(xdgConfigHome) + "vokemu/";
  }
  if (IsSet(home)) return WithTrailingSlash(home) + ".config/vokemu/";
  return WithTrailingSlash(programFolder);
}

void InitProgramFolder(bool createFolder) {
  // Hosted, the library stands in for the executable.
  const std::string exeFolder = RunMode == 2 ? LibraryFolder() : ExecutableFolder();
  std::error_code ec;
  std::string dataFolder = DataFolderOf(exeFolder);
  // An installed library may sit one level deeper (lib/<multiarch triplet>/).
  if (RunMode == 2 && !std::filesystem::exists(dataFolder + InstalledMark, ec))
    dataFolder = DataFolderOf(exeFolder + "../");
  const bool installed = std::filesystem::exists(dataFolder + InstalledMark, ec);
  InstalledDataFolder = installed ? dataFolder : std::string();
  const bool writable = access(exeFolder.c_str(), W_OK) == 0;
  ProgramFolder = ChooseProgramFolder(exeFolder, std::getenv("VOKEMU_HOME"),
                                      std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                      writable, installed);
  const bool perUserCopy =
      ProgramFolder != WithTrailingSlash(exeFolder) && !IsSet(std::getenv("VOKEMU_HOME"));
  SettingsFolder = ChooseSettingsFolder(ProgramFolder, perUserCopy, std::getenv("XDG_CONFIG_HOME"),
                                        std::getenv("HOME"));
  if (!createFolder) return;
  if (ProgramFolder != WithTrailingSlash(exeFolder)) {
    std::filesystem::create_directories(ProgramFolder, ec);  // a failure shows at the first save
  }
  // Earlier versions kept an installed copy's settings with its data: they
  // move once to the settings folder, so no choice is lost.
  const std::string oldSettings = ProgramFolder + SettingsFileName;
  if (SettingsFolder != ProgramFolder && !std::filesystem::exists(SettingsFilePath(), ec) &&
      std::filesystem::is_regular_file(oldSettings, ec)) {
    std::filesystem::create_directories(SettingsFolder, ec);
    std::filesystem::copy_file(oldSettings, SettingsFilePath(), ec);  // a failure keeps the defaults
  }
}
