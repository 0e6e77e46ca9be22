// The window's own texts, Windows-1251 bytes as everywhere inside the system.
#pragma once

namespace Texts {
// "е" of "еmulator" is the Cyrillic letter; four blanks before the version.
inline constexpr const char* RunningTitle =
    "VOK \xE5"
    "mulator for PK-01 Lvov    1.44Beta";
inline constexpr const char* PausedSuffix = " (Pause)";
inline constexpr const char* ChooseGame =
    "(\xE2\xFB\xE1\xE5\xF0\xE8\xF2\xE5 \xE8\xE3\xF0\xF3)";  // (выберите игру)
inline constexpr const char* PlayChoose = "(play choose)";
inline constexpr const char* OpenDialogTitle =  // Открыть файл образа ПК-ЛЬВОВ
    "\xCE\xF2\xEA\xF0\xFB\xF2\xFC \xF4\xE0\xE9\xEB \xEE\xE1\xF0\xE0\xE7\xE0 "
    "\xCF\xCA-\xCB\xDC\xC2\xCE\xC2";
inline constexpr const char* OpenFileError =  // Ошибка открытия файла:
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF \xF4\xE0\xE9\xEB\xE0:";
inline constexpr const char* OpenFilter = "*.lv*;*.sav;*.VokLVE;*.Bas;*.txt";
inline constexpr const char* SaveFilter = "*.VokLVE";
inline constexpr const char* OneFileAtATime = "the emulator opens one file at a time";
inline constexpr const char* AutoSavePaused =
    "Automatic snapshots are paused until a save (Quick Save or Save...) succeeds.";
}  // namespace Texts
