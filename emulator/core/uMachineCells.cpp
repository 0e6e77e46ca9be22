/*
 * Copies the machine's changeable cells to and from a snapshot; cycle counters are left out, so
 * restoring never turns emulated time back.
 */
#include "uMachineCells.h"

#include <cstring>

namespace {
// Both directions walk this one table, so its order must match MachineCells::regs. PC is 16 bits
// wide and is copied apart.
int32_t* const RegisterCells[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};
}

void TakeMachineCells(MachineCells& cells) {
  std::memcpy(cells.main, MainMemory, sizeof MainMemory);
  std::memcpy(cells.video, VideoMemory, sizeof VideoMemory);
  std::memcpy(cells.ports, Ports, sizeof Ports);
  std::memcpy(cells.keyboard, KeyboardLines, sizeof KeyboardLines);
  for (int i = 0; i < 9; ++i) cells.regs[i] = *RegisterCells[i];
  cells.pc = RgPC;
}

// MachineReplacedCount is not raised here; that is left to the caller, as the rewind does.
void PutMachineCells(const MachineCells& cells) {
  std::memcpy(MainMemory, cells.main, sizeof MainMemory);
  std::memcpy(VideoMemory, cells.video, sizeof VideoMemory);
  std::memcpy(Ports, cells.ports, sizeof Ports);
  std::memcpy(KeyboardLines, cells.keyboard, sizeof KeyboardLines);
  for (int i = 0; i < 9; ++i) *RegisterCells[i] = cells.regs[i];
  RgPC = cells.pc;
}
