// Windows-1251, the code page of every text inside the system, and Unicode:
// the one table that the window and the command-line tools share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character of a 1251 byte (0x98, unassigned, keeps its C1 code).
char16_t UnicodeFromCp1251(uint8_t byte);

// The 1251 byte of a Unicode character, or -1 when the code page has none.
int Cp1251FromUnicode(char32_t codePoint);

// UTF-8 to 1251. Characters without a 1251 code become `unmappable` (0 drops
// them); bytes that are not well-formed UTF-8 are taken as they are, so a text
// that already is 1251 stays unchanged.
std::string Cp1251FromUtf8(std::string_view utf8, char unmappable = '?');

std::string Utf8FromCp1251(std::string_view text1251);

bool IsValidUtf8(std::string_view bytes);

// A text file that may be in 1251 or UTF-8: UTF-8 when it begins with a
// byte-order mark, or is well-formed UTF-8 with a non-ASCII character; else 1251.
// Characters that 1251 cannot hold are dropped.
std::string TextFileTo1251(std::string_view bytes);
