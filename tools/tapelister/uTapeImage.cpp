/*
 * Checks and takes apart the tape image, then lays the program out at the addresses its header
 * names. Reads go through ByteAt, which gives zero past the end, so a short file needs no length
 * checks of its own.
 */
#include "uTapeImage.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t MachineCodeType = 0xD0;
constexpr char Magic[] = "LVOV/2.0/";
constexpr size_t MagicLength = sizeof Magic - 1;
// 9 bytes of magic, 1 of type, 6 of name and three 2-byte addresses make 22.
constexpr size_t ProgramOffset = 22;

uint8_t ByteAt(std::span<const uint8_t> file, size_t offset) {
  return offset < file.size() ? file[offset] : 0;
}

// Low byte first: 00 02 reads as 0x0200.
uint16_t WordAt(std::span<const uint8_t> file, size_t offset) {
  return static_cast<uint16_t>(ByteAt(file, offset) | ByteAt(file, offset + 1) << 8);
}
}  // namespace

// On false the header is left untouched.
bool ReadTapeHeader(std::span<const uint8_t> file, TapeHeader& header) {
  for (size_t i = 0; i < MagicLength; ++i) {
    if (ByteAt(file, i) != static_cast<uint8_t>(Magic[i])) return false;
  }
  if (ByteAt(file, MagicLength) != MachineCodeType) return false;
  for (size_t i = 0; i < 6; ++i) header.Name[i] = ByteAt(file, 10 + i);
  header.StartAddress = WordAt(file, 16);
  header.EndAddress = WordAt(file, 18);
  header.RunAddress = WordAt(file, 20);
  return true;
}

void PlaceProgram(std::span<const uint8_t> file, const TapeHeader& header,
                  ProgramImageArray& image) {
  image.fill(0);
  if (header.EndAddress < header.StartAddress) return;
  // The end is inclusive: 0x0200 to 0x02FF is 256 bytes. The most is 65536, which fits the array.
  const size_t wanted = size_t{header.EndAddress} - header.StartAddress + 1;
  const size_t available = file.size() > ProgramOffset ? file.size() - ProgramOffset : 0;
  const size_t count = std::min(wanted, available);
  if (count > 0) {
    std::memcpy(image.data() + header.StartAddress, file.data() + ProgramOffset, count);
  }
}
