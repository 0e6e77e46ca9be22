// Sound recordings and tape signals. Reading a recording finds the levels
// with a detector that forgets any DC offset and switches only when the sound
// passes a threshold on the far side of zero (hysteresis), so hum, noise and
// slow drift below the threshold make no edges; polarity does not matter to
// the computer's reader. Writing gives a square wave that returns to zero
// where the level rests, so silences are silent.
#pragma once

#include <cstdint>
#include <vector>

#include "files/uWavFile.h"
#include "tape/uTapeSignal.h"

TapeSignal TapeSignalFromSound(const WavSound& sound);

constexpr int TapeWavRate = 44100;
constexpr int16_t TapeWavAmplitude = 24000;

// 16-bit samples of the signal at `rate` frames per second.
std::vector<int16_t> TapeSignalToSamples(const TapeSignal& tape, int rate = TapeWavRate);
