// The speaker: its level follows port C2 bit 0 while port C1 bit 7 enables it,
// and every change is kept with its time in emulated cycles for the sound
// output to turn into samples once a frame. A device on the machine's ports
// (core/uPortDevices.h), wired from the start of every program.
#pragma once

#include <cstdint>

#include "core/uI8080.h"
#include "core/uRunCycles.h"

struct SpeakerEvent {
  uint64_t Cycle;  // EmulatedCycles() of the OUT that changed the level
  uint8_t Level;   // the level from then on: 1 high, 0 low
};

// Room for the changes of one frame: a change takes an OUT and at least one
// more instruction (14 cycles), so this holds frames of well over 200,000
// cycles even when a program does nothing but toggle.
constexpr uint32_t SpeakerEventCapacity = 16384;

extern SpeakerEvent SpeakerEvents[SpeakerEventCapacity];
extern uint32_t SpeakerEventCount;  // changes since the buffer was last emptied
extern uint32_t SpeakerEventsLost;  // changes that found the buffer full
extern uint8_t SpeakerLevel;        // the level recorded last
extern uint8_t SpeakerStartLevel;   // the level when the buffer was last emptied

// The speaker line as the ports drive it now. The gate holds the line high
// (silent) while C1 bit 7 is clear.
inline uint8_t SpeakerOutput() {
  return static_cast<uint8_t>((Ports[0xC2] & 0x01) | ((Ports[0xC1] & 0x80) ? 0 : 1));
}

// Called after a write to port C1 or C2 (the device's function).
inline void SpeakerPortWritten() {
  const uint8_t level = SpeakerOutput();
  if (level == SpeakerLevel) return;
  SpeakerLevel = level;
  if (SpeakerEventCount < SpeakerEventCapacity) {
    SpeakerEvents[SpeakerEventCount++] = {EmulatedCycles(), level};
  } else {
    ++SpeakerEventsLost;
  }
}

// Empties the buffer once its changes are taken. The start level is taken
// from the ports, so a reset or a loaded snapshot is heard from here on.
void ClearSpeakerEvents();

// Puts the speaker on the ports (the machine layer does it once, at start).
void WireSpeaker();
