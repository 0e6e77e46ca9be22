/*
 * Carries the CPU registers to and from a 12-byte block and puts a decoded image into the machine;
 * live state changes only in the commit.
 */
#include "uMachineImage.h"

#include <cstring>

void RegisterBlockFromMachine(uint8_t block[RegisterBlockSize]) {
  const int32_t regs[8] = {RgB, RgC, RgD, RgE, RgH, RgL, RgA, RgF};
  for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(regs[i]);
  // Low byte first: an SP of 0xAFC1 is stored as C1, AF.
  block[8] = static_cast<uint8_t>(RgSP);
  block[9] = static_cast<uint8_t>(RgSP >> 8);
  block[10] = static_cast<uint8_t>(RgPC);
  block[11] = static_cast<uint8_t>(RgPC >> 8);
}

void RegisterBlockToImage(const uint8_t block[RegisterBlockSize], MachineImage& image) {
  std::memcpy(image.regs, block, 8);
  image.sp = static_cast<uint16_t>(block[8] | (block[9] << 8));
  image.pc = static_cast<uint16_t>(block[10] | (block[11] << 8));
}

void CommitMachineImage(const MachineImage& image) {
  // With keepRom set, the readers leave image.main from RomBase up unfilled, so copying it would
  // overwrite the ROM with stale bytes.
  std::memcpy(MainMemory, image.main, image.keepRom ? RomBase : MainMemorySize);
  std::memcpy(VideoMemory, image.video, sizeof VideoMemory);
  std::memcpy(Ports, image.ports, sizeof Ports);
  // Must keep the order of the list in RegisterBlockFromMachine, or registers swap on loading.
  int32_t* const regs[8] = {&RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgA, &RgF};
  for (int i = 0; i < 8; ++i) *regs[i] = image.regs[i];
  RgSP = image.sp;
  RgPC = image.pc;
}
