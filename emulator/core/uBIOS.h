// ROM images of the three variants of the computer and their recognition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uI8080.h"

// Normally all three are compiled in, so a ROM number in a snapshot always
// means the same bytes. A build with VOKEMU_EMBED_ROMS=OFF reads them at
// start instead (LoadRomImages).
#ifndef VOKEMU_EMBED_ROMS
#define VOKEMU_EMBED_ROMS 1
#endif
constexpr bool RomsEmbedded = VOKEMU_EMBED_ROMS != 0;

// The image of variant n (1: the main variant, which starts the machine; 2: the
// later one, 75 bytes apart; 3: the early one with its own tape routines), or
// null when this build has it neither compiled in nor loaded.
const uint8_t* RomImage(int n);

// "lvov-v1.rom" .. "lvov-v3.rom".
std::string RomFileName(int n);

// Where a build without embedded ROMs looks, in order: $VOKEMU_ROM_DIR, the
// program folder, the user's data folder (~/.local/share/vokemu/roms/), then
// the installed data's roms/ (<prefix>/share/vokemu/roms/).
std::vector<std::string> RomFolders();

// An image read from a file (files/uRomFiles.h reads them) stands in for a
// variant that is not compiled in; null forgets it.
void SetLoadedRomImage(int n, const uint8_t* image);

// The ROM (1..3) that the last refused snapshot needed and this build lacks,
// 0 otherwise; the refusal's reason reads and clears it.
extern int RefusedRomNumber;

// 1..3 when MainMemory[0xC000..0xFFFF] equals that image, otherwise 0.
uint8_t DetectRomVersion();
