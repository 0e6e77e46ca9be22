// Sound recordings and tape signals. Reading a recording finds the levels
// with a detector that forgets any DC offset and switches only when the sound
// passes a threshold on the far side of zero (hysteresis), so hum, noise and
// slow drift below the threshold make no edges; polarity does not matter to
// the computer's reader. Writing gives a square wave that returns to zero
// where the level rests, so silences are silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/uWavFile.h"
#include "tape/uTapeSignal.h"

TapeSignal TapeSignalFromSound(const WavSound& sound);

// For ReadBoundedFile: a stream that starts as neither a tape image nor a
// sound is refused before it is read to its end (a device never ends).
const char* RefuseNonTapeStart(const std::string& start);

constexpr int TapeWavRate = 44100;
constexpr int16_t TapeWavAmplitude = 24000;

// 16-bit samples of the signal at `rate` frames per second.
std::vector<int16_t> TapeSignalToSamples(const TapeSignal& tape, int rate = TapeWavRate);
