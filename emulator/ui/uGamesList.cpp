#include "uGamesList.h"

#include <filesystem>

#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "files/uLoadFromFile.h"
#include "files/uVOKCharStringLV.h"
#include "uCp1251.h"
#include "uFileCommands.h"

std::string GameNames[MaxGames + 2];
std::string GameFiles[MaxGames + 2];
uint16_t GameCount = 0;
std::string CurrentGame = "(play choose)";

namespace {
// The user's own games list, or else the one installed with the program.
std::string GamesFolder() {
  const std::string own = ProgramFolder + "GAMES/";
  std::error_code ec;
  if (InstalledDataFolder.empty() || std::filesystem::exists(own + "index.ini", ec)) return own;
  return InstalledDataFolder + "GAMES/";
}
}  // namespace

std::string GamesIndexPath() { return GamesFolder() + "index.ini"; }

namespace {
// Far more than MaxGames lines of any sensible length; a longer file is refused.
constexpr size_t GamesIndexMaxBytes = 1 << 20;

// The file text of an entry as a path: a text with ":" (a drive letter on the
// index's home system) or an absolute path stays as it is, anything else lies
// in GAMES. Index files written on Windows use "\" between folders.
std::string GamePath(const std::string& folder, const std::string& line,
                     const std::string& fileText1251) {
  const std::string native = NativePath(FromCp1251(fileText1251));
  if (line.find(':') != std::string::npos || (!native.empty() && native[0] == '/')) return native;
  std::string relative = native;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return folder + relative;
}
}  // namespace

void LoadGamesIndex() {
  for (int i = 0; i < MaxGames + 2; ++i) {
    GameNames[i].clear();
    GameFiles[i].clear();
  }
  GameCount = 0;
  const std::string folder = GamesFolder();
  std::string bytes;
  if (!ReadBoundedFile(folder + "index.ini", bytes, GamesIndexMaxBytes, PathKind::ProgramOwn)) return;
  const std::string text = TextFileTo1251(bytes);
  size_t start = 0;
  while (start < text.size() && GameCount < MaxGames) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the line end, not the line
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const int i = GameCount + 1;
    GameNames[i] = line.substr(0, eq);
    GameFiles[i] = GamePath(folder, line, line.substr(eq + 1));
    GameCount = static_cast<uint16_t>(i);
  }
}

std::string FindAndLoadGame(const std::string& name1251) {
  const std::string wanted = StrUpCase(name1251);
  for (int i = 1; i <= GameCount + 1; ++i) {
    if (StrUpCase(GameNames[i]) != wanted) continue;
    if (GameFiles[i].empty()) return {};
    std::error_code ec;
    const bool exists = std::filesystem::exists(GameFiles[i], ec);
    LoadWithReport(GameFiles[i]);  // a missing file is reported too
    return exists ? GameNames[i] : std::string();
  }
  return {};
}
