// The documented entry points of the Lvov's ROM: the routines a program
// calls (print a character, beep, the tape's save and load), with the names
// its documentation gives them. The debugger shows them as labels and the
// listers as comments; a name stands only where the ROM holds that routine.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct RomEntryPoint {
  uint16_t Address;
  const char* Name;
  uint8_t Signature[4];     // the routine's first bytes in the standard ROM
};

std::span<const RomEntryPoint> RomEntryPoints();

// The entry point at `address` when `memory` (the whole 64 KB map, the ROM
// from C000) holds that routine there, else nullptr. A ROM that differs at the
// address (another variant, a user's own image) gets no name.
const RomEntryPoint* RomEntryAt(uint16_t address, const uint8_t* memory);
// The entry point of that name, under the same condition.
const RomEntryPoint* FindRomEntry(std::string_view name, const uint8_t* memory);
// The entry point at `address` in the standard ROM, for code listed away
// from a machine (tape images are written for it).
const RomEntryPoint* StandardRomEntryAt(uint16_t address);
