/*
 * Turns each frame's speaker changes into samples at the host's rate and hands them over in one of
 * two ways. HostSoundFrame renders into a reused buffer, then either calls the handler or appends
 * to the queue that TakeHostSound drains from the front. At rate 0 it returns at once and leaves
 * the speaker's buffered changes alone.
 */
#include "uHostSound.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "uAudioRenderer.h"

namespace {
uint32_t Rate = 0;
AudioRenderer Renderer;
std::vector<int16_t> Frame;
std::deque<int16_t> Waiting;
HostSoundHandler Handler = nullptr;
void* HandlerUser = nullptr;
}  // namespace

bool SetHostSoundRate(uint32_t rate) {
  // A refused rate leaves the present rate and the waiting samples as they were.
  if (rate != 0 && (rate < HostSoundMinRate || rate > HostSoundMaxRate)) return false;
  Rate = rate;
  Waiting.clear();
  Waiting.shrink_to_fit();
  // From now on; changes already buffered are heard as the level they leave.
  if (rate != 0) StartAudioRenderer(Renderer, static_cast<int>(rate), EmulatedCycles(), SpeakerLevel);
  return true;
}

uint32_t HostSoundRate() { return Rate; }

void SetHostSoundHandler(HostSoundHandler handler, void* user) {
  Handler = handler;
  HandlerUser = user;
}

void HostSoundFrame() {
  if (Rate == 0) return;
  Frame.clear();
  RenderSpeakerFrame(Renderer, Frame);
  // No sample may be due yet, or a restored state has set the clock back.
  if (Frame.empty()) return;
  if (Handler) {
    // The next frame overwrites these samples, so the pointer serves only during the call.
    Handler(Frame.data(), static_cast<uint32_t>(Frame.size()), HandlerUser);
    return;
  }
  Waiting.insert(Waiting.end(), Frame.begin(), Frame.end());
  if (Waiting.size() > HostSoundMaxWaiting)
    Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(Waiting.size() - HostSoundMaxWaiting));
}

size_t TakeHostSound(int16_t* buffer, size_t size) {
  if (!buffer) return Waiting.size();
  const size_t n = std::min(size, Waiting.size());
  std::copy(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  Waiting.erase(Waiting.begin(), Waiting.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}
