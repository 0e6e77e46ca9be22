// The ROM variants: compiled in, or read from files at start.
#include "uBIOS.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "uProgramFolder.h"

#if VOKEMU_EMBED_ROMS
extern const uint8_t RomImage1[RomSize];
extern const uint8_t RomImage2[RomSize];
extern const uint8_t RomImage3[RomSize];
#endif

namespace {
// Images read from files; they stand in for missing compiled-in ones.
uint8_t LoadedRoms[3][RomSize];
bool Loaded[3] = {false, false, false};
}  // namespace

const uint8_t* RomImage(int n) {
  if (n < 1 || n > 3) return nullptr;
#if VOKEMU_EMBED_ROMS
  const uint8_t* embedded[] = {RomImage1, RomImage2, RomImage3};
  return embedded[n - 1];
#else
  return Loaded[n - 1] ? LoadedRoms[n - 1] : nullptr;
#endif
}

std::string RomFileName(int n) { return "lvov-v" + std::to_string(n) + ".rom"; }

namespace {
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

std::vector<std::string> RomFolders() {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  };
  // A folder the user names wins: a distribution's build keeps no ROM in its
  // tree, and its user (or its test run) puts them anywhere.
  const char* named = std::getenv("VOKEMU_ROM_DIR");
  if (named && *named) add(WithSlash(named));
  add(ProgramFolder);
  // The user's own data folder, whether or not this copy keeps its files there.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/')
    add(WithSlash(xdg) + "vokemu/roms/");
  else if (home && *home)
    add(WithSlash(home) + ".local/share/vokemu/roms/");
  if (!InstalledDataFolder.empty()) add(InstalledDataFolder + "roms/");
#ifdef VOKEMU_INSTALLED_ROM_DIR
  // Where this build installs them, for a copy run outside its installed tree.
  add(VOKEMU_INSTALLED_ROM_DIR "/");
#endif
  return folders;
}

void SetLoadedRomImage(int n, const uint8_t* image) {
  if (n < 1 || n > 3) return;
  Loaded[n - 1] = image != nullptr;
  if (image) std::memcpy(LoadedRoms[n - 1], image, RomSize);
}

int RefusedRomNumber = 0;

uint8_t DetectRomVersion() {
  const uint8_t* rom = MainMemory + RomBase;
  for (int n = 1; n <= 3; ++n) {
    const uint8_t* image = RomImage(n);
    if (image && std::memcmp(rom, image, RomSize) == 0) return static_cast<uint8_t>(n);
  }
  return 0;
}
