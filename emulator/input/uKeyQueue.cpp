#include "uKeyQueue.h"

#include <cstring>

#include "core/uRunCycles.h"
#include "uKeyboard.h"

namespace {
struct KeyEvent {
  uint8_t key;
  bool down;
};

KeyEvent Queue[KeyQueueCapacity];  // in arrival order; events leave from anywhere
int Count = 0;

bool Held[256];
uint64_t PressedAt[256];
uint64_t ReleasedAt[256];
bool EverReleased[256];
bool TypingReleased = false;
uint64_t TypingReleasedAt = 0;

constexpr bool IsCursorKey(uint8_t key) { return key >= 0x25 && key <= 0x28; }
// Keys that press nothing in the matrix (Pause, the window's own keys) never wait
// or hold others up.
bool IsTypingKey(uint8_t key) {
  return !IsModifierKey(key) && !IsCursorKey(key) &&
         (LatinKeyTable[key] != NoMatrixKey || CyrillicKeyTable[key] != NoMatrixKey);
}

void Release(uint8_t k) {
  Held[k] = false;
  EverReleased[k] = true;
  ReleasedAt[k] = FrameCounter;
  if (IsTypingKey(k)) {
    TypingReleased = true;
    TypingReleasedAt = FrameCounter;
  }
  KeyUp(k);
}

void Press(uint8_t k) {
  Held[k] = true;
  PressedAt[k] = FrameCounter;
  KeyDown(k);
}

bool PressMayGo(uint8_t k) {
  const uint64_t now = FrameCounter;
  if (EverReleased[k] && now < ReleasedAt[k] + KeyMinHoldFrames) return false;
  if (!IsTypingKey(k)) return true;
  if (TypingReleased && now < TypingReleasedAt + KeyGapFrames) return false;
  if (ModifierReleasePending()) return false;
  for (int j = 0; j < 256; ++j) {
    if (!Held[j] || j == k) continue;
    const uint8_t other = static_cast<uint8_t>(j);
    if (IsModifierKey(other) && now < PressedAt[j] + 1) return false;
    if (IsTypingKey(other) && now < PressedAt[j] + KeyRolloverFrames) return false;
  }
  return true;
}

// True when the event at `index` was passed on (or needs nothing).
bool TryApply(int index) {
  const KeyEvent e = Queue[index];
  const uint8_t k = e.key;
  if (e.down) {
    if (Held[k]) {
      KeyDown(k);  // the host's auto-repeat: harmless
      return true;
    }
    if (!PressMayGo(k)) return false;
    Press(k);
    return true;
  }
  for (int i = 0; i < index; ++i)
    if (Queue[i].down && Queue[i].key == k) return false;  // its press is still waiting
  if (!Held[k]) {
    KeyUp(k);  // a release whose press went before the queue: let go all the same
    return true;
  }
  if (FrameCounter < PressedAt[k] + KeyMinHoldFrames) return false;
  Release(k);
  return true;
}

void Remove(int index) {
  for (int i = index; i + 1 < Count; ++i) Queue[i] = Queue[i + 1];
  --Count;
}

// The oldest event goes through now, whatever it waits for.
void Force() {
  const KeyEvent e = Queue[0];
  Remove(0);
  if (e.down) {
    if (!Held[e.key]) Press(e.key);
  } else if (Held[e.key]) {
    Release(e.key);
  } else {
    KeyUp(e.key);
  }
}

void Push(uint8_t key, bool down) {
  if (Count == KeyQueueCapacity) Force();
  Queue[Count++] = {key, down};
  PumpKeyQueue();
}
}  // namespace

void QueueKeyDown(uint8_t key) { Push(key, true); }
void QueueKeyUp(uint8_t key) { Push(key, false); }

void PumpKeyQueue() {
  // A passed event can free others (a release lets the next press go), so the
  // pass repeats until nothing moves.
  for (bool moved = true; moved;) {
    moved = false;
    bool waiting = false;  // an earlier event waits: presses after it wait too
    for (int i = 0; i < Count;) {
      if (Queue[i].down && waiting) {
        ++i;
        continue;
      }
      if (TryApply(i)) {
        Remove(i);
        moved = true;
      } else {
        waiting = true;
        ++i;
      }
    }
  }
}

void ClearKeyQueue() {
  Count = 0;
  TypingReleased = false;
  for (int k = 0; k < 256; ++k) {
    Held[k] = false;
    EverReleased[k] = false;
  }
}

int KeyQueueLength() { return Count; }

void TakeKeyQueueState(KeyQueueState& state) {
  state.Count = Count;
  for (int i = 0; i < KeyQueueCapacity; ++i)
    state.Events[i] = i < Count ? KeyQueueEvent{Queue[i].key, static_cast<uint8_t>(Queue[i].down ? 1 : 0)}
                                : KeyQueueEvent{0, 0};
  for (int k = 0; k < 256; ++k) {
    state.Held[k] = Held[k] ? 1 : 0;
    state.EverReleased[k] = EverReleased[k] ? 1 : 0;
  }
  std::memcpy(state.PressedAt, PressedAt, sizeof state.PressedAt);
  std::memcpy(state.ReleasedAt, ReleasedAt, sizeof state.ReleasedAt);
  state.TypingReleased = TypingReleased ? 1 : 0;
  state.TypingReleasedAt = TypingReleasedAt;
}

void PutKeyQueueState(const KeyQueueState& state) {
  Count = state.Count < 0 ? 0 : (state.Count > KeyQueueCapacity ? KeyQueueCapacity : state.Count);
  for (int i = 0; i < Count; ++i) Queue[i] = {state.Events[i].Key, state.Events[i].Down != 0};
  for (int k = 0; k < 256; ++k) {
    Held[k] = state.Held[k] != 0;
    EverReleased[k] = state.EverReleased[k] != 0;
  }
  std::memcpy(PressedAt, state.PressedAt, sizeof PressedAt);
  std::memcpy(ReleasedAt, state.ReleasedAt, sizeof ReleasedAt);
  TypingReleased = state.TypingReleased != 0;
  TypingReleasedAt = state.TypingReleasedAt;
}
