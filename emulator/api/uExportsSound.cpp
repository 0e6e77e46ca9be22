// The sound of the frames a host runs, for the host: a rate to capture at,
// the samples waiting, or a handler that gets each frame's samples.
#include <cstdint>
#include <string>

#include "core/uHostBoundary.h"
#include "sound/uHostSound.h"
#include "texts/uTextCatalogue.h"
#include "vokemu.h"

extern "C" {

uint8_t VokSetSoundCapture(uint32_t sampleRate) {
  return HostCall("VokSetSoundCapture", false, uint8_t{0}, [&] {
    if (SetHostSoundRate(sampleRate)) return uint8_t{1};
    HookShowMessage(Text1251(TextId::SoundRateRefused,
                             {"VokSetSoundCapture", std::to_string(sampleRate),
                              std::to_string(HostSoundMinRate), std::to_string(HostSoundMaxRate)}),
                    MessageKind::Error);
    return uint8_t{0};
  });
}

uint32_t VokSoundSamples(int16_t* buffer, uint32_t size) {
  return HostCall("VokSoundSamples", false, uint32_t{0},
                  [&] { return static_cast<uint32_t>(TakeHostSound(buffer, size)); });
}

void VokSetSoundHandler(VokSoundHandler handler, void* user) {
  HostCall("VokSetSoundHandler", false, [&] { SetHostSoundHandler(handler, user); });
}
}
