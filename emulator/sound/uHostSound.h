// The sound of the frames a host runs, for the host itself: each frame's
// speaker changes become mono 16-bit samples, which wait for the host to take
// them or go to its handler at once. Off until a host asks for it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t HostSoundMinRate = 8000;
constexpr uint32_t HostSoundMaxRate = 192000;
// Samples kept waiting at most: ten minutes at the highest rate; older ones go.
constexpr size_t HostSoundMaxWaiting = size_t{HostSoundMaxRate} * 600;

using HostSoundHandler = void (*)(const int16_t* samples, uint32_t count, void* user);

// Starts at the present emulated time at `rate` samples per second (the waiting
// samples are dropped); 0 stops. False for a rate outside the bounds.
bool SetHostSoundRate(uint32_t rate);
uint32_t HostSoundRate();
void SetHostSoundHandler(HostSoundHandler handler, void* user);

// After every frame a host runs: renders the frame's speaker changes (when on).
void HostSoundFrame();

// Copies up to `size` waiting samples, oldest first, into `buffer` and drops
// them; a null buffer copies nothing. Returns the samples copied, or with a
// null buffer the samples waiting.
size_t TakeHostSound(int16_t* buffer, size_t size);
