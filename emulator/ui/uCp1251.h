// Texts inside the system are Windows-1251 bytes; Qt speaks Unicode. This is
// the one place where the two meet (Qt 6 has no 1251 codec of its own).
#pragma once

#include <QString>
#include <string>

QString FromCp1251(const std::string& text1251);

// Characters that 1251 cannot hold become `unmappable` (0 drops them).
std::string ToCp1251(const QString& text, char unmappable = '?');

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);

// A text file that may be in 1251 or UTF-8: UTF-8 when it is well-formed UTF-8
// with a non-ASCII character (or begins with a byte-order mark), else 1251.
std::string TextFileTo1251(const std::string& bytes);
