// ROM variants and their recognition. Only the main image is compiled in; the
// other two are read from the program folder when the user has them.
#include "uBIOS.h"

#include <cstdio>
#include <cstring>

uint8_t RomImage2[RomSize];
uint8_t RomImage3[RomSize];
bool RomImagePresent[4] = {false, true, false, false};

namespace {
bool ReadExactRom(const std::string& path, uint8_t* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  static uint8_t scratch[RomSize + 1];
  const size_t got = std::fread(scratch, 1, sizeof scratch, f);
  std::fclose(f);
  if (got != RomSize) return false;
  std::memcpy(out, scratch, RomSize);
  return true;
}
}  // namespace

void LoadRomVariants(const std::string& folder) {
  RomImagePresent[2] = ReadExactRom(folder + "roms/lvov-v2.rom", RomImage2);
  RomImagePresent[3] = ReadExactRom(folder + "roms/lvov-v3.rom", RomImage3);
}

uint8_t DetectRomVersion() {
  const uint8_t* rom = MainMemory + RomBase;
  if (std::memcmp(rom, RomImage1, RomSize) == 0) return 1;
  // A variant that was not supplied is all zeros and must not match a zeroed ROM area.
  if (RomImagePresent[2] && std::memcmp(rom, RomImage2, RomSize) == 0) return 2;
  if (RomImagePresent[3] && std::memcmp(rom, RomImage3, RomSize) == 0) return 3;
  return 0;
}
