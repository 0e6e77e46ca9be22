/*
 * Keeps the speaker's change buffer and hooks its recording to port writes.
 */
#include "uSpeaker.h"

#include "core/uPortDevices.h"

SpeakerEvent SpeakerEvents[SpeakerEventCapacity];
uint32_t SpeakerEventCount = 0;
uint32_t SpeakerEventsLost = 0;
uint8_t SpeakerLevel = 1;
uint8_t SpeakerStartLevel = 1;

void ClearSpeakerEvents() {
  SpeakerEventCount = 0;
  SpeakerEventsLost = 0;
  SpeakerLevel = SpeakerOutput();
  // With no changes buffered, the start level and the last level must agree.
  SpeakerStartLevel = SpeakerLevel;
}

namespace {
void SpeakerWritten(void*) { SpeakerPortWritten(); }
}  // namespace

void WireSpeaker() { SpeakerPort = {SpeakerWritten, nullptr}; }
