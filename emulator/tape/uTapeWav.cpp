#include "uTapeWav.h"

#include <algorithm>
#include <cmath>

#include "tape/uTapeEncode.h"

namespace {

// The DC tracker's time constant: far longer than the longest tape period.
constexpr double DcSeconds = 0.02;
// The envelope falls to 1/e in this time after the sound gets quieter.
constexpr double EnvelopeSeconds = 0.05;
// The hysteresis threshold as parts of the local envelope and of the loud end
// of the whole recording (so that the noise of a silence stays below it).
constexpr double LocalPart = 0.3;
constexpr double GlobalPart = 0.08;
// A level held longer than this is a rest: the written sound returns to zero.
constexpr uint64_t RestCycles = TapeCyclesPerSecond / 200;

double LoudLevel(const std::vector<double>& ac) {
  std::vector<double> magnitudes;
  magnitudes.reserve(ac.size());
  for (double v : ac) magnitudes.push_back(std::fabs(v));
  // The 99.5th percentile, so a few clicks do not set the scale.
  const size_t k = magnitudes.size() * 995 / 1000;
  std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<long>(k), magnitudes.end());
  return magnitudes[k];
}

}  // namespace

TapeSignal TapeSignalFromSound(const WavSound& sound) {
  TapeSignal tape;
  const std::vector<float>& x = sound.Samples;
  if (x.empty() || sound.SampleRate <= 0) return tape;
  const double rate = sound.SampleRate;
  const double cyclesPerSample = TapeCyclesPerSecond / rate;
  tape.Length = static_cast<uint64_t>(std::llround(static_cast<double>(x.size()) * cyclesPerSample));

  std::vector<double> ac(x.size());
  const double dcStep = 1.0 - std::exp(-1.0 / (DcSeconds * rate));
  double dc = x[0];
  for (size_t n = 0; n < x.size(); ++n) {
    dc += dcStep * (x[n] - dc);
    ac[n] = x[n] - dc;
  }
  const double floor = std::max(GlobalPart * LoudLevel(ac), 1e-4);
  const double decay = std::exp(-1.0 / (EnvelopeSeconds * rate));

  double envelope = 0;
  int level = -1;  // unknown until the sound first passes a threshold
  for (size_t n = 0; n < ac.size(); ++n) {
    const double v = ac[n];
    envelope = std::max(std::fabs(v), envelope * decay);
    const double threshold = std::max(LocalPart * envelope, floor);
    int now = level;
    if (v > threshold) now = 1;
    if (v < -threshold) now = 0;
    if (now == level) continue;
    if (level < 0) {
      tape.StartLevel = static_cast<uint8_t>(1 - now);
    }
    // Where the sound crossed the threshold between the two samples.
    const double target = now ? threshold : -threshold;
    const double previous = n ? ac[n - 1] : v;
    double fraction = 0;
    if (n && v != previous) fraction = std::clamp((target - previous) / (v - previous), 0.0, 1.0);
    const double at = (static_cast<double>(n) - 1 + fraction) * cyclesPerSample;
    uint64_t cycle = at > 0 ? static_cast<uint64_t>(std::llround(at)) : 0;
    if (!tape.Edges.empty() && cycle <= tape.Edges.back()) cycle = tape.Edges.back() + 1;
    tape.Edges.push_back(cycle);
    level = now;
  }
  if (!tape.Edges.empty()) tape.Length = std::max(tape.Length, tape.Edges.back());
  return tape;
}

std::vector<int16_t> TapeSignalToSamples(const TapeSignal& tape, int rate) {
  std::vector<int16_t> samples;
  if (rate <= 0) return samples;
  const double cyclesPerSample = static_cast<double>(TapeCyclesPerSecond) / rate;
  const auto count = static_cast<size_t>(std::ceil(static_cast<double>(tape.Length) / cyclesPerSample));
  samples.reserve(count);
  // Each sample is the mean of the sound over its interval, which keeps the
  // edges' timing finer than a sample.
  size_t next = 0;  // first edge not yet passed
  for (size_t n = 0; n < count; ++n) {
    const double from = static_cast<double>(n) * cyclesPerSample, to = from + cyclesPerSample;
    double sum = 0, t = from;
    while (t < to) {
      while (next < tape.Edges.size() && static_cast<double>(tape.Edges[next]) <= t) ++next;
      const uint8_t level = static_cast<uint8_t>(tape.StartLevel ^ (next & 1));
      const double edge = next < tape.Edges.size() ? static_cast<double>(tape.Edges[next]) : INFINITY;
      const double until = std::min(to, edge);
      const uint64_t since = next ? tape.Edges[next - 1] : 0;
      const bool resting = t - static_cast<double>(since) >= static_cast<double>(RestCycles);
      if (!resting) sum += (level ? 1.0 : -1.0) * (until - t);
      t = until;
    }
    samples.push_back(static_cast<int16_t>(std::lround(sum / cyclesPerSample * TapeWavAmplitude)));
  }
  return samples;
}

const char* RefuseNonTapeStart(const std::string& start) {
  if (IsTapeImage(start) || LooksLikeSoundStart(start)) return nullptr;
  return "neither a tape image nor a sound file";
}
