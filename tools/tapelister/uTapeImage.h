// A machine-code tape image as the listers see it: the header fields and the
// program placed at its addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The listers read at most this much of the input file.
constexpr size_t TapeImageBufferSize = 100001;

// The 64 KB of the program's addresses and two zero bytes after them, so that
// an operand running past 0xFFFF reads as zero.
using ProgramImageArray = std::array<uint8_t, 65536 + 2>;

struct TapeHeader {
  uint8_t Name[6];
  uint16_t StartAddress;
  uint16_t EndAddress;  // inclusive
  uint16_t RunAddress;
};

// True when the file begins with "LVOV/2.0/" and the machine-code type 0xD0;
// the header is then filled in. A file shorter than the header reads as if
// zeros followed it.
bool ReadTapeHeader(std::span<const uint8_t> file, TapeHeader& header);

// Zero-fills image and copies the program's bytes to their addresses; bytes
// the file does not hold stay zero. Nothing is copied when end < start.
void PlaceProgram(std::span<const uint8_t> file, const TapeHeader& header,
                  ProgramImageArray& image);

inline bool WithinProgram(const TapeHeader& header, int address) {
  return address >= header.StartAddress && address <= header.EndAddress;
}
