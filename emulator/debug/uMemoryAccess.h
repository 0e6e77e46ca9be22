// Which bytes of memory an instruction reads and writes (besides fetching
// itself), from the machine as it stands before it: what watchpoints look at.
#pragma once

#include <cstdint>

struct MemoryAccess {
  uint16_t address[2] = {0, 0};  // a byte or a little-endian pair
  uint8_t count = 0;    // 0: the instruction touches no data memory
  bool reads = false;
  bool writes = false;
};

// The data access of the instruction at RgPC (a taken conditional call or
// return counts, one not taken does not).
MemoryAccess InstructionMemoryAccess();
