// Host key events on their way to the matrix, in order, with a minimum hold:
// the ROM sees a key only when it scans the keyboard while the key is down, so
// a press and release closer together than its scan (fast typing, a key sent
// by a program) would be lost. Each key is held at least KeyMinHoldFrames
// frames and stays up as long before it is pressed again; later events wait
// behind one that waits, so the keys arrive in the order they were typed.
#pragma once

#include <cstdint>

constexpr uint64_t KeyMinHoldFrames = 2;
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
