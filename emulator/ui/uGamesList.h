// The games list: entries of GAMES/index.ini, chosen from the toolbar, loaded
// after a reset and the ROM's start-up.
#pragma once

#include <cstdint>
#include <string>

constexpr int MaxGames = 300;

// Entries 1..GameCount; entry 0 and GameCount + 1 stay empty.
extern std::string GameNames[MaxGames + 2];  // Windows-1251
extern std::string GameFiles[MaxGames + 2];  // native paths
extern uint16_t GameCount;
extern std::string CurrentGame;

std::string GamesIndexPath();
void LoadGamesIndex();
// Loads the first entry whose name equals `name` in any letter case; returns
// that entry's name, or an empty text when nothing was loaded.
std::string FindAndLoadGame(const std::string& name1251);
