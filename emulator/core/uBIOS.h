// ROM images of the three variants of the computer and their recognition.
#pragma once

#include <cstdint>

#include "uI8080.h"

// All three are compiled in, so a ROM number in a snapshot always means the same bytes.
extern const uint8_t RomImage1[RomSize];  // the main variant; it starts the machine
extern const uint8_t RomImage2[RomSize];  // the later variant, 75 bytes apart from the first
extern const uint8_t RomImage3[RomSize];  // the early variant with its own tape routines

// 1..3 when MainMemory[0xC000..0xFFFF] equals that image, otherwise 0.
uint8_t DetectRomVersion();
