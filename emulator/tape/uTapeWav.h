// Sound recordings and tape signals. Reading a recording finds the levels
// with a detector made for worn cassettes: a band-pass (about 300 Hz to 6 kHz,
// run forwards and backwards so that it shifts no edge) takes away DC, drift,
// mains hum and hiss; a threshold that follows the local loudness, on the far
// side of zero (hysteresis), decides that the level changed, and the edge is
// put where the filtered sound crossed zero, between samples. The detector
// also runs with nothing but the DC taken away, and of a stereo recording on
// each channel and on their mix; the signal that decodes best is taken.
// Polarity does not matter to the computer's reader. Writing gives a square
// wave that returns to zero where the level rests, so silences are silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/uWavFile.h"
#include "tape/uTapeSignal.h"

enum class TapeChannel : uint8_t { Best, Left, Right, Mix };

// "best", "left", "right", "mix"; false for any other text.
bool ParseTapeChannel(const std::string& text, TapeChannel& channel);
const char* TapeChannelName(TapeChannel channel);

// The signal of one channel, or of the best one (Best). A mono file has only
// its mix. `chosen`, when given, tells which channel was used.
TapeSignal TapeSignalFromSound(const WavSound& sound, TapeChannel channel = TapeChannel::Best,
                               TapeChannel* chosen = nullptr);

// The detector on plain samples (full scale +-1) at `rate` frames per second,
// with the band-pass or with only the DC taken away (best for clean sound).
enum class TapeFilter : uint8_t { BandPass, DcOnly };
TapeSignal TapeSignalFromSamples(const std::vector<float>& samples, int rate,
                                 TapeFilter filter = TapeFilter::BandPass);

// For ReadBoundedFile: a stream that starts as neither a tape image nor a
// sound is refused before it is read to its end (a device never ends).
const char* RefuseNonTapeStart(const std::string& start);

// The loudness of a channel between two tape times, in dB of full scale (RMS
// of a full-scale square wave = 0 dB); -inf for silence.
double TapeSoundLevelDb(const WavSound& sound, TapeChannel channel, uint64_t fromCycle, uint64_t toCycle);

constexpr int TapeWavRate = 44100;
constexpr int16_t TapeWavAmplitude = 24000;

// 16-bit samples of the signal at `rate` frames per second.
std::vector<int16_t> TapeSignalToSamples(const TapeSignal& tape, int rate = TapeWavRate);
