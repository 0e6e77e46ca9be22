// libFuzzer target for LoadFromFile: any file either loads or is refused with
// the machine exactly as it was; no read or write leaves its array.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"

namespace {

std::string InputPath;
int InputFd = -1;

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
  const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(shm ? shm : (tmp && *tmp ? tmp : "/tmp")) + "/vokemu-fuzz-XXXXXX";
  InputFd = mkstemp(pattern.data());
  if (InputFd < 0) std::abort();
  InputPath = pattern;
  ResetMachine();
  RunCycles(11000000);
  KeyboardLines[3] = 0x40;  // a key held: a refused load must keep it too
  Capture(Booted);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(InputFd, 0) != 0 || pwrite(InputFd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  Restore(Booted);
  Capture(Before);
  if (!LoadFromFile(InputPath)) {
    Machine after;
    Capture(after);
    if (!Same(after, Before)) __builtin_trap();  // a refused file changed the machine
  }
  return 0;
}
