// libFuzzer target for LoadFromFile: any file either loads or is refused with
// the machine exactly as it was; no read or write leaves its array.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "FuzzSupport.h"
#include "files/uLoadFromFile.h"

namespace {

struct Machine {
  uint8_t main[MainMemorySize], video[VideoMemorySize], ports[256], keyboard[12];
  int32_t regs[9];
  uint16_t pc;
  int32_t carry;
};
Machine Booted, Before;

int32_t* const Cells[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};

void Capture(Machine& m) {
  std::memcpy(m.main, MainMemory, sizeof m.main);
  std::memcpy(m.video, VideoMemory, sizeof m.video);
  std::memcpy(m.ports, Ports, sizeof m.ports);
  std::memcpy(m.keyboard, KeyboardLines, sizeof m.keyboard);
  for (int i = 0; i < 9; ++i) m.regs[i] = *Cells[i];
  m.pc = RgPC;
  m.carry = CycleAccumulator;
}

void Restore(const Machine& m) {
  std::memcpy(MainMemory, m.main, sizeof m.main);
  std::memcpy(VideoMemory, m.video, sizeof m.video);
  std::memcpy(Ports, m.ports, sizeof m.ports);
  std::memcpy(KeyboardLines, m.keyboard, sizeof m.keyboard);
  for (int i = 0; i < 9; ++i) *Cells[i] = m.regs[i];
  RgPC = m.pc;
  CycleAccumulator = m.carry;
}

bool Same(const Machine& a, const Machine& b) {
  return std::memcmp(a.main, b.main, sizeof a.main) == 0 &&
         std::memcmp(a.video, b.video, sizeof a.video) == 0 &&
         std::memcmp(a.ports, b.ports, sizeof a.ports) == 0 &&
         std::memcmp(a.keyboard, b.keyboard, sizeof a.keyboard) == 0 &&
         std::memcmp(a.regs, b.regs, sizeof a.regs) == 0 && a.pc == b.pc && a.carry == b.carry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InputPath();
  ResetMachine();
  RunCycles(11000000);
  KeyboardLines[3] = 0x40;  // a key held: a refused load must keep it too
  Capture(Booted);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size);
  Restore(Booted);
  Capture(Before);
  if (!LoadFromFile(fuzz::InputPath())) {
    Machine after;
    Capture(after);
    if (!Same(after, Before)) __builtin_trap();  // a refused file changed the machine
  }
  return 0;
}
