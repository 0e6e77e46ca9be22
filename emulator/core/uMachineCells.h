// The cells a running program can change: both memories, the ports, the key
// matrix, the registers and PC. Rewinding and the program loaders' backup keep
// copies of them.
#pragma once

#include <cstdint>

#include "uI8080.h"

struct MachineCells {
  uint8_t main[MainMemorySize];
  uint8_t video[VideoMemorySize];
  uint8_t ports[256];
  uint8_t keyboard[12];
  int32_t regs[9];  // A, B, C, D, E, H, L, F, SP
  uint16_t pc;
};

void TakeMachineCells(MachineCells& cells);
void PutMachineCells(const MachineCells& cells);
