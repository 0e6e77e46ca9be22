// The speaker's level changes turned into PCM samples: every change is placed
// at its exact time as a band-limited step (a windowed-sinc step, so the edges
// of a square wave do not alias), and a one-pole high-pass takes the DC away as
// the speaker's coupling does. Emulated cycles become time through the cycles
// per second given with each frame, so the pitch follows the machine's speed.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/uSpeaker.h"

constexpr int AudioKernelTaps = 32;       // width of one step's transition, in samples
constexpr int AudioKernelPhases = 256;    // sub-sample positions of a step
constexpr int AudioDeltaRing = 64;        // a power of two above AudioKernelTaps
constexpr int AudioDefaultRate = 48000;
constexpr double AudioHighPassHz = 5.0;   // low enough to keep a 100 Hz tone square
constexpr double AudioAmplitude = 26000;  // a full step; a settled square wave is half of it

struct AudioRenderer {
  int SampleRate = AudioDefaultRate;
  double CyclesPerSecond = 0;  // the speed the anchor was taken at
  uint64_t AnchorCycle = 0;    // this cycle lies at sample time AnchorSample
  double AnchorSample = 0;
  uint64_t EndCycle = 0;       // rendered up to here
  uint64_t SamplesDone = 0;    // samples emitted
  uint8_t Level = 1;
  double Integral = 0;         // the band-limited line, 0..1
  double FilterIn = 0, FilterOut = 0, FilterPole = 0;
  float Delta[AudioDeltaRing] = {};  // step slopes not yet emitted, by sample
};

// Starts at `cycle` with the line at `level`, already settled (no click).
void StartAudioRenderer(AudioRenderer& r, int sampleRate, uint64_t cycle, uint8_t level);

// Appends the samples from r.EndCycle up to `endCycle`: the line is at
// `startLevel`, then changes as `events` (in time order) say. Events outside the
// span are heard at its nearest end.
void RenderSpeaker(AudioRenderer& r, uint8_t startLevel, const SpeakerEvent* events,
                   uint32_t count, uint64_t endCycle, double cyclesPerSecond,
                   std::vector<int16_t>& out);

// Moves on to `cycle` without producing samples (paused, running faster than
// real time, no output wanted); a different level there is heard as one step.
void SkipAudioRenderer(AudioRenderer& r, uint64_t cycle, uint8_t level);

// Renders the speaker's buffered changes up to EmulatedCycles() at the
// machine's speed, then empties the buffer.
void RenderSpeakerFrame(AudioRenderer& r, std::vector<int16_t>& out);
// Empties the buffer and moves the renderer on to now without sound.
void SkipSpeakerFrame(AudioRenderer& r);
