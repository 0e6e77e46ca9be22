// Recognition of the compiled-in ROM variants.
#include "uBIOS.h"

#include <cstring>

uint8_t DetectRomVersion() {
  const uint8_t* rom = MainMemory + RomBase;
  if (std::memcmp(rom, RomImage1, RomSize) == 0) return 1;
  if (std::memcmp(rom, RomImage2, RomSize) == 0) return 2;
  if (std::memcmp(rom, RomImage3, RomSize) == 0) return 3;
  return 0;
}
