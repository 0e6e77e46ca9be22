// The ROM images of a build that does not compile them in, read from files.
#pragma once

#include <string>
#include <vector>

// Reads each variant from the first folder that has its file (exactly 16384
// bytes; core/uBIOS.h names the folders). Variant 1 is needed: without it
// returns false with a message that names the file and the folders looked in.
// The others are optional.
bool LoadRomImages(const std::vector<std::string>& folders, std::string& error);
