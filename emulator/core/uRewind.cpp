#include "uRewind.h"

#include <cstring>
#include <memory>

#include "uI8080.h"
#include "uRunCycles.h"

namespace {
struct State {
  uint8_t main[MainMemorySize];
  uint8_t video[VideoMemorySize];
  uint8_t ports[256];
  uint8_t keyboard[12];
  int32_t regs[9];
  uint16_t pc;
};

int32_t* const RegisterCells[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};

std::unique_ptr<State[]> Ring;  // RewindDepth states, the oldest at First
int First = 0, Count = 0;
int Position = 0;
uint64_t LastFrame = 0;
bool Recorded = false;

State& At(int index) { return Ring[(First + index) % RewindDepth]; }

void Take(State& s) {
  std::memcpy(s.main, MainMemory, sizeof MainMemory);
  std::memcpy(s.video, VideoMemory, sizeof VideoMemory);
  std::memcpy(s.ports, Ports, sizeof Ports);
  std::memcpy(s.keyboard, KeyboardLines, sizeof KeyboardLines);
  for (int i = 0; i < 9; ++i) s.regs[i] = *RegisterCells[i];
  s.pc = RgPC;
}

void Put(const State& s) {
  std::memcpy(MainMemory, s.main, sizeof MainMemory);
  std::memcpy(VideoMemory, s.video, sizeof VideoMemory);
  std::memcpy(Ports, s.ports, sizeof Ports);
  std::memset(KeyboardLines, 0, sizeof KeyboardLines);  // the keys held then are not held now
  for (int i = 0; i < 9; ++i) *RegisterCells[i] = s.regs[i];
  RgPC = s.pc;  // the emulated clock runs on: sound and tape time never go back
  ++MachineReplacedCount;
}
}  // namespace

void RewindRecordFrame() {
  if (Position > 0) {  // running on from a rewound state: the later ones are gone
    Count -= Position;
    Position = 0;
    LastFrame = FrameCounter;
    return;
  }
  if (Recorded && FrameCounter < LastFrame + RewindEveryFrames) return;
  if (!Ring) Ring = std::make_unique<State[]>(RewindDepth);
  Recorded = true;
  LastFrame = FrameCounter;
  if (Count == RewindDepth) {
    First = (First + 1) % RewindDepth;
    --Count;
  }
  Take(At(Count));
  ++Count;
}

bool RewindStepBack() {
  if (Position + 1 >= Count) return false;
  ++Position;
  Put(At(Count - 1 - Position));
  return true;
}

bool RewindStepForward() {
  if (Position == 0) return false;
  --Position;
  Put(At(Count - 1 - Position));
  return true;
}

int RewindStates() { return Count; }
int RewindPosition() { return Position; }

void ClearRewind() {
  First = Count = Position = 0;
  Recorded = false;
}
