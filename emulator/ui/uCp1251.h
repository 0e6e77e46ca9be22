// Texts inside the system are Windows-1251 bytes; Qt speaks Unicode. These are
// the window's two crossings, over the shared table of input/uCodePage1251.h.
#pragma once

#include <QString>
#include <string>

#include "input/uCodePage1251.h"

QString FromCp1251(const std::string& text1251);

// Characters that 1251 cannot hold become `unmappable` (0 drops them).
std::string ToCp1251(const QString& text, char unmappable = '?');
