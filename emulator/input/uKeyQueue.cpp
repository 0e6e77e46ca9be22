#include "uKeyQueue.h"

#include "core/uRunCycles.h"
#include "uKeyboard.h"

namespace {
struct KeyEvent {
  uint8_t key;
  bool down;
};

KeyEvent Queue[KeyQueueCapacity];
int Head = 0, Count = 0;

bool Held[256];
uint64_t PressedAt[256];
uint64_t ReleasedAt[256];
bool EverReleased[256];

// True when the event was passed on (or needs nothing); false when it must wait.
bool TryApply(const KeyEvent& e, bool force) {
  const uint8_t k = e.key;
  if (e.down) {
    if (!Held[k]) {
      if (!force && EverReleased[k] && FrameCounter < ReleasedAt[k] + KeyMinHoldFrames) return false;
      Held[k] = true;
      PressedAt[k] = FrameCounter;
    }
    KeyDown(k);  // again for a repeat: harmless
    return true;
  }
  if (!Held[k]) {
    KeyUp(k);  // a release whose press went before the queue: let go all the same
    return true;
  }
  if (!force && FrameCounter < PressedAt[k] + KeyMinHoldFrames) return false;
  Held[k] = false;
  EverReleased[k] = true;
  ReleasedAt[k] = FrameCounter;
  KeyUp(k);
  return true;
}

void Push(uint8_t key, bool down) {
  if (Count == KeyQueueCapacity) {  // full: the oldest goes through now
    TryApply(Queue[Head], true);
    Head = (Head + 1) % KeyQueueCapacity;
    --Count;
  }
  Queue[(Head + Count) % KeyQueueCapacity] = {key, down};
  ++Count;
  PumpKeyQueue();
}
}  // namespace

void QueueKeyDown(uint8_t key) { Push(key, true); }
void QueueKeyUp(uint8_t key) { Push(key, false); }

void PumpKeyQueue() {
  while (Count > 0 && TryApply(Queue[Head], false)) {
    Head = (Head + 1) % KeyQueueCapacity;
    --Count;
  }
}

void ClearKeyQueue() {
  Head = Count = 0;
  for (int k = 0; k < 256; ++k) {
    Held[k] = false;
    EverReleased[k] = false;
  }
}

int KeyQueueLength() { return Count; }
