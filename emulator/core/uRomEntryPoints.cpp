/*
 * Keeps a constant table of ROM routines and looks them up by address or by name. Lookups given a
 * memory map also compare the routine's first bytes there, so a patched or different ROM yields
 * nullptr. Returned pointers refer to the static table and stay valid.
 */
#include "uRomEntryPoints.h"

#include <cstring>

namespace {
// Sorted by address. Names as the ROM's documentation gives them where it
// names the routine (the tape routines, BEEP and SOUND); the jump table's two
// entries are the stable ones a program should call.
constexpr RomEntryPoint Entries[] = {
    {0xDD31, "BSAVE", {0x3E, 0xD0, 0x32, 0x87}},
    {0xDD94, "BLOAD", {0x3E, 0xD0, 0x32, 0x87}},
    {0xDDD3, "BAUD", {0xE5, 0xFE, 0x30, 0xCA}},
    {0xDE94, "SOUND_BODY", {0x26, 0x00, 0x1E, 0xFF}},
    {0xDEBF, "BEEP_BODY", {0x3E, 0xFF, 0xC3, 0x37}},
    {0xDF68, "PRINT_CHAR", {0x3E, 0x00, 0xD3, 0xC2}},
    {0xE260, "TAPE_DELAY", {0xC5, 0xF5, 0x01, 0x00}},
    {0xE29C, "WR_BIT_FRAME", {0x2A, 0x80, 0xBE, 0xF5}},
    {0xE2E8, "RD_PILOT_BODY", {0x00, 0x00, 0xF3, 0x00}},
    {0xE343, "RD_BYTE_BODY", {0x3A, 0x85, 0xBE, 0x57}},
    {0xE3DC, "BREAK_KEY", {0xAF, 0xD3, 0xD2, 0xDB}},
    {0xE3E4, "WR_HEAD", {0xCD, 0x2B, 0xE4, 0x06}},
    {0xE437, "WR_BYTE", {0xE5, 0xD5, 0xC5, 0xF5}},
    {0xE443, "RD_HEAD", {0x3A, 0x87, 0xBE, 0x4F}},
    {0xE4BE, "RD_BYTE", {0xE5, 0xD5, 0xC5, 0xCD}},
    {0xE4C7, "TAPE_ERROR", {0xCD, 0x6D, 0xE2, 0xCD}},
    {0xE4D0, "RD_PILOT", {0xE5, 0xD5, 0xC5, 0xF5}},
    {0xE50B, "CLOAD", {0xCD, 0xD0, 0xE4, 0x9F}},
    {0xE535, "CSAVE", {0x3E, 0xD3, 0x32, 0x87}},
    {0xF81B, "BEEP", {0xC3, 0xBF, 0xDE, 0xC3}},
    {0xF81E, "SOUND", {0xC3, 0x94, 0xDE, 0xC3}},
};

// `memory` must be the base of the full map, since Address indexes it directly. BSAVE and BLOAD
// share the signature 3E D0 32 87, so the bytes confirm an address but cannot identify a routine
// alone.
bool Holds(const RomEntryPoint& e, const uint8_t* memory) {
  return std::memcmp(memory + e.Address, e.Signature, sizeof e.Signature) == 0;
}
}  // namespace

std::span<const RomEntryPoint> RomEntryPoints() { return Entries; }

// Matches only a routine's first address: F81B gives BEEP, F81C gives nullptr.
const RomEntryPoint* StandardRomEntryAt(uint16_t address) {
  for (const RomEntryPoint& e : Entries) {
    if (e.Address == address) return &e;
  }
  return nullptr;
}

const RomEntryPoint* RomEntryAt(uint16_t address, const uint8_t* memory) {
  const RomEntryPoint* e = StandardRomEntryAt(address);
  // The null test must come first, because Holds dereferences the entry.
  return e && Holds(*e, memory) ? e : nullptr;
}

const RomEntryPoint* FindRomEntry(std::string_view name, const uint8_t* memory) {
  for (const RomEntryPoint& e : Entries) {
    // Names are unique and compared case-sensitively, so a failed signature ends the search.
    if (name == e.Name) return Holds(e, memory) ? &e : nullptr;
  }
  return nullptr;
}
