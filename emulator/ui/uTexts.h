// The window's own texts, Windows-1251 bytes as everywhere inside the system.
#pragma once

namespace Texts {
inline constexpr const char* PlayChoose = "(play choose)";
inline constexpr const char* OpenFilter = "*.lv*;*.sav;*.VokLVE;*.Bas;*.txt";
inline constexpr const char* SaveFilter = "*.VokLVE";
}  // namespace Texts
