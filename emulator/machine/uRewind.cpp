#include "uRewind.h"

#include <string>
#include <vector>

#include "core/uRunCycles.h"
#include "uMachineState.h"

namespace {
using State = std::vector<uint8_t>;

std::vector<State> Ring;  // RewindDepth states, the oldest at First
int First = 0, Count = 0;
int Position = 0;
uint64_t LastFrame = 0;
bool Recorded = false;
bool PausePointOnTop = false;  // the newest state is the pause point, taken by a step back

State& At(int index) { return Ring[static_cast<size_t>((First + index) % RewindDepth)]; }

// A state goes on top; a full ring lets its oldest go.
State& Push() {
  if (Ring.empty()) Ring.resize(RewindDepth);
  if (Count == RewindDepth) {
    First = (First + 1) % RewindDepth;
    --Count;
  }
  return At(Count++);
}

void Put(const State& s) {
  std::string why;
  LoadMachineState(s.data(), s.size(), why);  // a state of our own: always taken
}
}  // namespace

void RewindRecordFrame() {
  PausePointOnTop = false;
  if (Position > 0) {  // running on from a rewound state: the later ones are gone
    Count -= Position;
    Position = 0;
    LastFrame = FrameCounter;
    return;
  }
  if (Recorded && FrameCounter < LastFrame + RewindEveryFrames) return;
  Recorded = true;
  LastFrame = FrameCounter;
  SaveMachineState(Push());
}

bool RewindStepBack() {
  if (Position == 0 && !PausePointOnTop && Count > 0) {
    // The pause point, unless the newest state is that already.
    static State now;
    SaveMachineState(now);
    if (now != At(Count - 1)) {
      Push().swap(now);
      PausePointOnTop = true;
    }
  }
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
  PausePointOnTop = false;
}
