// Why the loader refused a file, in words for the user (Windows-1251): the
// loader itself only answers yes or no, so the file is looked at again.
#pragma once

#include <string>

namespace LoadRefusalTexts {
// Файл не загружен:
inline constexpr const char* NotLoaded = "\xD4\xE0\xE9\xEB \xED\xE5 \xE7\xE0\xE3\xF0\xF3\xE6\xE5\xED:";
// файла нет
inline constexpr const char* NotFound = "\xF4\xE0\xE9\xEB\xE0 \xED\xE5\xF2";
// файл не читается
inline constexpr const char* NotReadable =
    "\xF4\xE0\xE9\xEB \xED\xE5 \xF7\xE8\xF2\xE0\xE5\xF2\xF1\xFF";
// файл пуст
inline constexpr const char* Empty = "\xF4\xE0\xE9\xEB \xEF\xF3\xF1\xF2";
// файл больше 1000000 байт
inline constexpr const char* TooLarge =
    "\xF4\xE0\xE9\xEB \xE1\xEE\xEB\xFC\xF8\xE5 1000000 \xE1\xE0\xE9\xF2";
// это не образ ленты (LVOV/2.0/), не снимок (VokLVEmu) и не дамп (LVOV/DUMP)
inline constexpr const char* UnknownFormat =
    "\xFD\xF2\xEE \xED\xE5 \xEE\xE1\xF0\xE0\xE7 \xEB\xE5\xED\xF2\xFB (LVOV/2.0/), \xED\xE5 "
    "\xF1\xED\xE8\xEC\xEE\xEA (VokLVEmu) \xE8 \xED\xE5 \xE4\xE0\xEC\xEF (LVOV/DUMP)";
// образ ленты слишком короткий
inline constexpr const char* TapeTooShort =
    "\xEE\xE1\xF0\xE0\xE7 \xEB\xE5\xED\xF2\xFB \xF1\xEB\xE8\xF8\xEA\xEE\xEC "
    "\xEA\xEE\xF0\xEE\xF2\xEA\xE8\xE9";
// программа BASIC выходит за конец памяти
inline constexpr const char* BasicTooLong =
    "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 BASIC \xE2\xFB\xF5\xEE\xE4\xE8\xF2 \xE7\xE0 "
    "\xEA\xEE\xED\xE5\xF6 \xEF\xE0\xEC\xFF\xF2\xE8";
// снимку нужно ПЗУ N (lvov-vN.rom), которого нет в этой сборке; N follows
inline constexpr const char* SnapshotRomMissing =
    "\xF1\xED\xE8\xEC\xEA\xF3 \xED\xF3\xE6\xED\xEE \xCF\xC7\xD3 ";
inline constexpr const char* SnapshotRomMissingEnd =
    ", \xEA\xEE\xF2\xEE\xF0\xEE\xE3\xEE \xED\xE5\xF2 \xE2 \xFD\xF2\xEE\xE9 "
    "\xF1\xE1\xEE\xF0\xEA\xE5";
// неизвестная версия снимка
inline constexpr const char* SnapshotVersion =
    "\xED\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xE2\xE5\xF0\xF1\xE8\xFF "
    "\xF1\xED\xE8\xEC\xEA\xE0";
// снимок повреждён или обрезан
inline constexpr const char* SnapshotDamaged =
    "\xF1\xED\xE8\xEC\xEE\xEA \xEF\xEE\xE2\xF0\xE5\xE6\xE4\xB8\xED \xE8\xEB\xE8 "
    "\xEE\xE1\xF0\xE5\xE7\xE0\xED";
// дамп слишком короткий
inline constexpr const char* DumpTooShort =
    "\xE4\xE0\xEC\xEF \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xEA\xEE\xF0\xEE\xF2\xEA\xE8\xE9";
// A text image (the type SAVE writes) goes in through BASIC's own LOAD:
inline constexpr const char* TextTooLarge = "the text image is larger than the computer's memory";
inline constexpr const char* TextNotRead = "BASIC's LOAD did not finish reading the text image";
inline constexpr const char* TextNoLines = "BASIC's LOAD took no program line from the text image";
}  // namespace LoadRefusalTexts

// One of the texts above for a file that LoadFromFile refused.
std::string LoadRefusalReason(const std::string& path);
