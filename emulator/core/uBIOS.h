// ROM images of the three variants of the computer and their recognition.
#pragma once

#include <cstdint>
#include <string>

#include "uI8080.h"

extern const uint8_t RomImage1[RomSize];  // the main variant, compiled in; it starts the machine
extern uint8_t RomImage2[RomSize];  // read from roms/lvov-v2.rom when present
extern uint8_t RomImage3[RomSize];  // read from roms/lvov-v3.rom when present
extern bool RomImagePresent[4];     // [2], [3]: that variant was found

// Reads ProgramFolder + "roms/lvov-v2.rom" and "roms/lvov-v3.rom"; a file that is
// missing or not exactly 16,384 bytes is ignored.
void LoadRomVariants(const std::string& folder);

// 1..3 when MainMemory[0xC000..0xFFFF] equals that image, otherwise 0.
uint8_t DetectRomVersion();
