// Host key events on their way to the matrix, in order, each held until the
// running program has seen it. The ROM sees a key only when it reads the key's
// line while the key is down, and a key again only after a reading with it up;
// while BASIC prints or scrolls it reads nothing. The rules:
//  - while the ROM reads the keyboard (the last read came from the ROM), a key
//    changes in the matrix only once the ROM has read the line of the last
//    change since it was made: a press stays until its line was read with the
//    key down, a release until it was read with the key up, however long the
//    ROM is busy. While a program of its own reads the keyboard (a game), a key
//    is held at least KeyMinHoldFrames frames and stays up as long before it is
//    pressed again;
//  - presses pass in the order they were typed: a press waits behind every
//    earlier event that waits; a release may go ahead of other keys' presses;
//  - a typing key (any but Shift, Ctrl, Alt and the cursor keys) pressed while
//    another typing key went down less than KeyRolloverFrames ago waits for
//    that one's release, and every typing key's press waits for the last
//    typing key's release to be seen (KeyGapFrames for a game): the ROM,
//    seeing two typing keys down at once, types both again;
//  - a typing key waits for Shift, Ctrl or Alt to be seen down, and while one
//    of them is let go by the host but still held for a key pressed under it
//    (uKeyboard);
//  - a typed character (QueueKeyChar) is one unit: the alphabet switch key if
//    the ROM is in the other alphabet, Shift as the character needs, its key
//    down and up, each step seen before the next; Shift goes back to the
//    host's when no character follows.
// Keys held longer than the rollover time (a game's direction and fire) still
// combine freely.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t KeyMinHoldFrames = 2;
constexpr uint64_t KeyGapFrames = 2;
constexpr uint64_t KeyRolloverFrames = 10;
constexpr int KeyQueueCapacity = 1024;

// Adds the event and passes on at once whatever need not wait.
void QueueKeyDown(uint8_t key);
void QueueKeyUp(uint8_t key);
// A Windows-1251 character typed as the Lvov types it (see FindNaturalKey);
// one it has no key for is dropped.
void QueueKeyChar(uint8_t ch1251);

// Passes on the events whose time has come; the frame tick calls it after
// each frame runs.
void PumpKeyQueue();

// Forgets the waiting events and lets go of a character's keys (pause
// releases every key anyway).
void ClearKeyQueue();

// Events still waiting, a character in progress and a last change the ROM
// has not read yet included: 0 once all typed has reached the program.
int KeyQueueLength();

// True while the ROM reads the keyboard (its last read came from the ROM, or
// nothing has read it yet); false while a program reads it by itself.
bool RomReadsKeyboard();

// The queue as a machine state carries it: the waiting events in order (Down 2:
// a typed character, Key its Windows-1251 code) and, per host key, whether it
// is held and the frames of its last press and release. Whether the ROM has
// read a change yet is not carried: after a load every change counts as read.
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
// What the ROM has read of the changes made, the reads it made and a character
// in progress, as the machine state's own bytes (after PutKeyQueueState); the
// put returns false, changing nothing, on bytes out of range.
constexpr size_t KeyQueueTypingSize = 258 * 18 + 8 + 1 + 12 * 4 + 2 + 2 + 2;
void TakeKeyQueueTyping(uint8_t* bytes);
bool PutKeyQueueTyping(const uint8_t* bytes);
void PutKeyQueueState(const KeyQueueState& state);
