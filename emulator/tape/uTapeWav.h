// Sound recordings and tape signals. Reading a recording finds the levels
// with a detector made for worn cassettes: a band-pass (about 300 Hz to 6 kHz,
// run forwards and backwards so that it shifts no edge) takes away DC, drift,
// mains hum and hiss; a threshold that follows the local loudness, on the far
// side of zero (hysteresis), decides that the level changed, and the edge is
// put where the filtered sound crossed zero, between samples. The detector
// also runs with nothing but the DC taken away and with a narrow band for
// hiss, and of a stereo recording on each channel and on their mix; the
// signal that decodes best is taken. It works in pieces, so a recording of any
// length takes a few seconds of sound in memory.
// Polarity does not matter to the computer's reader. Writing gives a square
// wave that returns to zero where the level rests, so silences are silent.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "io/uWavFile.h"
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
// Narrow: only the band of the tape's two tones and their nearest harmonics,
// for hiss far louder than a band-pass lets through.
enum class TapeFilter : uint8_t { BandPass, DcOnly, Narrow };
TapeSignal TapeSignalFromSamples(const std::vector<float>& samples, int rate,
                                 TapeFilter filter = TapeFilter::BandPass);

// A second-order Butterworth section (the audio cookbook's formulas).
struct TapeBiquad {
  double b0, b1, b2, a1, a2;
  static TapeBiquad Make(double hz, double rate, bool highPass) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    TapeBiquad q{};
    if (highPass) {
      q.b0 = q.b2 = (1 + c) / 2 / a0;
      q.b1 = -(1 + c) / a0;
    } else {
      q.b0 = q.b2 = (1 - c) / 2 / a0;
      q.b1 = (1 - c) / a0;
    }
    q.a1 = -2 * c / a0;
    q.a2 = (1 - alpha) / a0;
    return q;
  }
  // Forwards, then backwards over the result: no phase shift at all.
  void FilterBothWays(std::vector<float>& y) const {
    const auto pass = [this](auto begin, auto end) {
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (auto it = begin; it != end; ++it) {
        const double x0 = *it;
        const double y0 = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
        *it = static_cast<float>(y0);
      }
    };
    pass(y.begin(), y.end());
    pass(y.rbegin(), y.rend());
  }
};


// The detector in pieces: samples in as they are read, edges out (ascending
// cycle times). It keeps a few seconds of sound, whatever the length.
class TapeEdgeDetector {
 public:
  TapeEdgeDetector(int rate, TapeFilter filter);
  void Feed(const float* samples, size_t count, std::vector<uint64_t>& edges);
  void Finish(std::vector<uint64_t>& edges);  // the sound has ended
  uint8_t StartLevel() const { return startLevel_; }
  uint64_t Length() const;  // cycles of the sound fed, at least the last edge

 private:
  int rate_;
  TapeFilter filter_;
  double cyclesPerSample_ = 0;
  std::vector<TapeBiquad> sections_;
  size_t half_ = 1, reach_ = 1, margin_ = 0, block_ = 0;
  std::vector<float> raw_, y_;
  uint64_t rawBase_ = 0, total_ = 0, done_ = 0;
  int level_ = -1;           // unknown until the sound first passes a threshold
  uint64_t lastCross_ = 0;   // the sample after the last edge's zero crossing
  uint64_t lastSwitch_ = 0;  // the sample at which the last edge passed its threshold
  uint64_t lastEdge_ = 0;
  bool hasEdge_ = false;
  uint8_t startLevel_ = 0;
  void Process(uint64_t end, std::vector<uint64_t>& edges);
};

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

// The same in pieces, for a tape of any length.
class TapeSignalSampler {
 public:
  TapeSignalSampler(const TapeSignal& tape, int rate);
  uint64_t Count() const { return count_; }
  // Up to `most` next samples; 0 at the end.
  size_t Next(int16_t* out, size_t most);

 private:
  const TapeSignal& tape_;
  double cyclesPerSample_ = 1;
  uint64_t count_ = 0, n_ = 0;
  size_t next_ = 0;  // first edge not yet passed
};

// Writes the signal as a mono 16-bit WAV in pieces; the file takes its place
// once complete. Failures raise IoError.
void WriteTapeSignalWav(const std::string& path, const TapeSignal& tape, int rate = TapeWavRate);
