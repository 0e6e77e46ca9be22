// The listing is Windows-1251 text; the program's own texts and the file names
// from the command line are UTF-8. One table between the two.
#pragma once

#include <string>
#include <string_view>

// Characters without a 1251 code become '?'; bytes that are not valid UTF-8
// are taken as they are (a name that already is 8-bit text stays unchanged).
std::string Cp1251FromUtf8(std::string_view utf8);
