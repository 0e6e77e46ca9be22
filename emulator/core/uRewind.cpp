#include "uRewind.h"

#include <cstring>
#include <memory>

#include "uI8080.h"
#include "uMachineCells.h"
#include "uRunCycles.h"

namespace {
using State = MachineCells;

std::unique_ptr<State[]> Ring;  // RewindDepth states, the oldest at First
int First = 0, Count = 0;
int Position = 0;
uint64_t LastFrame = 0;
bool Recorded = false;

State& At(int index) { return Ring[(First + index) % RewindDepth]; }

void Put(const State& s) {
  PutMachineCells(s);
  std::memset(KeyboardLines, 0, sizeof KeyboardLines);  // the keys held then are not held now
  // The emulated clock runs on: sound and tape time never go back.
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
  TakeMachineCells(At(Count));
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
