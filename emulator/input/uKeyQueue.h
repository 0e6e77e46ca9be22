// Host key events on their way to the matrix, in order, with a minimum hold:
// the ROM sees a key only when it scans the keyboard while the key is down, so
// a press and release closer together than its scan (fast typing, a key sent
// by a program) would be lost. The rules that keep fast typing exact:
//  - each key is held at least KeyMinHoldFrames frames and stays up as long
//    before it is pressed again;
//  - presses pass in the order they were typed: a press waits behind every
//    earlier event that waits; a release may go ahead of other keys' presses;
//  - a typing key (any but Shift, Ctrl, Alt and the cursor keys) pressed while
//    another typing key went down less than KeyRolloverFrames ago waits for
//    that one's release, and every typing key's press comes KeyGapFrames after
//    the last typing key's release: the ROM, seeing one key go up and the next
//    go down in the same scan, may take the first again;
//  - a typing key waits one frame after Shift, Ctrl or Alt went down, and
//    while one of them is let go by the host but still held for a key pressed
//    under it (uKeyboard).
// Keys held longer than the rollover time (a game's direction and fire) still
// combine freely.
#pragma once

#include <cstdint>

constexpr uint64_t KeyMinHoldFrames = 2;
constexpr uint64_t KeyGapFrames = 2;
constexpr uint64_t KeyRolloverFrames = 10;
constexpr int KeyQueueCapacity = 256;

// Adds the event and passes on at once whatever need not wait.
void QueueKeyDown(uint8_t key);
void QueueKeyUp(uint8_t key);

// Passes on the events whose time has come (by FrameCounter); the frame tick
// calls it before each frame runs.
void PumpKeyQueue();

// Forgets the waiting events (pause releases every key anyway).
void ClearKeyQueue();

// Events still waiting.
int KeyQueueLength();

// The queue as a machine state carries it: the waiting events in order and,
// per host key, whether it is held and the frames of its last press and release.
struct KeyQueueEvent {
  uint8_t Key;
  uint8_t Down;  // 1 press, 0 release
};
struct KeyQueueState {
  int Count;  // 0..KeyQueueCapacity
  KeyQueueEvent Events[KeyQueueCapacity];
  uint8_t Held[256];
  uint8_t EverReleased[256];
  uint64_t PressedAt[256];
  uint64_t ReleasedAt[256];
  uint8_t TypingReleased;
  uint64_t TypingReleasedAt;
};
void TakeKeyQueueState(KeyQueueState& state);
void PutKeyQueueState(const KeyQueueState& state);
