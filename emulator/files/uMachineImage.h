// The parts of the machine that snapshots and dumps carry, and their register
// block. Readers decode a whole file into a staged image and commit it only
// when it is complete, so a short or broken file changes nothing.
#pragma once

#include <cstdint>

#include "core/uI8080.h"

struct MachineImage {
  uint8_t main[MainMemorySize];
  bool keepRom;  // the file named a known ROM: the ROM area stays as it is
  uint8_t video[VideoMemorySize];
  uint8_t ports[256];
  // B, C, D, E, H, L, A, F in the order of the register block.
  uint8_t regs[8];
  uint16_t sp, pc;
};

constexpr uint32_t RegisterBlockSize = 12;

// The register block in file order: B, C, D, E, H, L, A, F, SP, PC.
void RegisterBlockFromMachine(uint8_t block[RegisterBlockSize]);
void RegisterBlockToImage(const uint8_t block[RegisterBlockSize], MachineImage& image);

// Copies the staged image into the machine.
void CommitMachineImage(const MachineImage& image);
