#include "uTapeWav.h"

#include <algorithm>
#include <cmath>

#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "texts/uTextCatalogue.h"

namespace {

// The pass band: below it DC, drift and hum; above it hiss. The highest tone
// of a tape is near 2.8 kHz.
constexpr double HighPassHz = 300;
constexpr double LowPassHz = 6000;
// A clean recording decodes best with nothing but its DC taken away: the
// edges of a square wave sampled cleanly lie exactly where the samples cross
// zero, and every filter moves them a little.
constexpr double DcOnlyHz = 20;
// The loudness is the peak of the filtered sound within this time either side,
// several periods of the slowest tone; the threshold is a part of it.
constexpr double LoudnessSeconds = 0.0025;
constexpr double ThresholdPart = 0.3;
// An edge's time is measured within this time either side of its zero crossing.
constexpr double EdgeSeconds = 0.000045;
// Digital silence stays silent.
constexpr double SilenceFloor = 1e-4;
// A level held longer than this is a rest: the written sound returns to zero.
constexpr uint64_t RestCycles = TapeCyclesPerSecond / 200;

// A second-order Butterworth section (the audio cookbook's formulas).
struct Biquad {
  double b0, b1, b2, a1, a2;
  static Biquad Make(double hz, double rate, bool highPass) {
    const double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad q{};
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

// The peak of |y| within `half` samples either side of every sample.
std::vector<float> LocalPeak(const std::vector<float>& y, size_t half) {
  std::vector<float> peak(y.size());
  std::vector<size_t> window;  // a monotone queue of candidates for the maximum
  window.reserve(2 * half + 2);
  size_t head = 0;
  const size_t n = y.size();
  for (size_t i = 0; i < n + half; ++i) {
    if (i < n) {
      const float v = std::fabs(y[i]);
      while (window.size() > head && std::fabs(y[window.back()]) <= v) window.pop_back();
      window.push_back(i);
    }
    if (i < half) continue;
    const size_t centre = i - half;
    while (window[head] + half < centre) ++head;
    peak[centre] = std::fabs(y[window[head]]);
    if (head > 4096) {  // keep the queue's storage small
      window.erase(window.begin(), window.begin() + static_cast<long>(head));
      head = 0;
    }
  }
  return peak;
}

// How much of a tape a signal gives: first the bytes of its blocks (broken
// ones count less), then how steady its pilots are (the ROM's reader at the
// fast speed has little room for uneven edges).
struct Quality {
  long long bytes = 0;
  double jitter = 0;
  bool operator>(const Quality& o) const { return bytes != o.bytes ? bytes > o.bytes : jitter < o.jitter; }
};

Quality Measure(const TapeSignal& tape) {
  Quality q;
  double sum = 0;
  size_t count = 0;
  for (const TapeBlock& b : FindTapeBlocks(tape)) {
    q.bytes += static_cast<long long>(b.Bytes.size()) - (b.Broken ? 64 : 0);
    // The pilot's last halves: each against the one a period earlier.
    const size_t end = static_cast<size_t>(std::lower_bound(tape.Edges.begin(), tape.Edges.end(), b.Start) - tape.Edges.begin());
    for (size_t k = end >= 512 ? end - 512 : 2; k + 1 < end; ++k) {
      const double h = static_cast<double>(tape.Edges[k + 1] - tape.Edges[k]);
      const double before = static_cast<double>(tape.Edges[k - 1] - tape.Edges[k - 2]);
      sum += std::fabs(h - before);
      ++count;
    }
  }
  q.jitter = count ? sum / static_cast<double>(count) : 0;
  return q;
}

}  // namespace

bool ParseTapeChannel(const std::string& text, TapeChannel& channel) {
  for (TapeChannel c : {TapeChannel::Best, TapeChannel::Left, TapeChannel::Right, TapeChannel::Mix})
    if (text == TapeChannelName(c)) {
      channel = c;
      return true;
    }
  return false;
}

const char* TapeChannelName(TapeChannel channel) {
  switch (channel) {
    case TapeChannel::Left:
      return "left";
    case TapeChannel::Right:
      return "right";
    case TapeChannel::Mix:
      return "mix";
    default:
      return "best";
  }
}

TapeSignal TapeSignalFromSamples(const std::vector<float>& x, int sampleRate, TapeFilter filter) {
  TapeSignal tape;
  if (x.empty() || sampleRate <= 0) return tape;
  const double rate = sampleRate;
  const double cyclesPerSample = TapeCyclesPerSecond / rate;
  tape.Length = static_cast<uint64_t>(std::llround(static_cast<double>(x.size()) * cyclesPerSample));

  std::vector<float> y = x;
  if (filter == TapeFilter::BandPass) {
    Biquad::Make(HighPassHz, rate, true).FilterBothWays(y);
    if (LowPassHz < 0.42 * rate) Biquad::Make(LowPassHz, rate, false).FilterBothWays(y);
  } else {
    Biquad::Make(DcOnlyHz, rate, true).FilterBothWays(y);
  }
  const auto half = static_cast<size_t>(std::max(1.0, LoudnessSeconds * rate));
  const std::vector<float> peak = LocalPeak(y, half);

  const auto reach = static_cast<size_t>(std::max(1L, std::lround(EdgeSeconds * rate)));
  int level = -1;        // unknown until the sound first passes a threshold
  size_t lastCross = 0;  // the sample after the last edge's zero crossing
  size_t lastSwitch = 0; // the sample at which the last edge passed its threshold
  for (size_t n = 0; n < y.size(); ++n) {
    const double v = y[n];
    const double threshold = std::max(ThresholdPart * peak[n], SilenceFloor);
    int now = level;
    if (v > threshold) now = 1;
    if (v < -threshold) now = 0;
    if (now == level) continue;
    if (level < 0) tape.StartLevel = static_cast<uint8_t>(1 - now);
    // The last zero crossing before the threshold: between samples m - 1 and m.
    size_t m = n;
    while (m > lastSwitch && m > 0 && (now ? y[m - 1] > 0 : y[m - 1] < 0)) --m;
    double at = static_cast<double>(n);
    if (m > 0 && m > lastSwitch) {
      const double a = y[m - 1], b = y[m];
      at = static_cast<double>(m - 1) + (a != b ? std::clamp(a / (a - b), 0.0, 1.0) : 0.0);
      // Where the sound is flat on either side (no band-pass), finer: the time
      // it spends at the old level within a few samples around the crossing,
      // measured by area between the levels just outside them. A step sampled
      // as the mean of each sample's interval comes back exactly.
      if (filter == TapeFilter::DcOnly && m >= reach + 1 && m - reach - 1 >= lastCross && m + reach < y.size()) {
        const size_t lo = m - reach - 1, hi = m + reach;
        const double oldLevel = y[lo], newLevel = y[hi];
        if (now ? newLevel - oldLevel > 2 * threshold : oldLevel - newLevel > 2 * threshold) {
          double oldTime = 0;
          for (size_t k = lo + 1; k < hi; ++k) oldTime += std::clamp((newLevel - y[k]) / (newLevel - oldLevel), 0.0, 1.0);
          at = static_cast<double>(lo) + 0.5 + oldTime;
        }
      }
    }
    uint64_t cycle = static_cast<uint64_t>(std::llround(std::max(0.0, at * cyclesPerSample)));
    if (!tape.Edges.empty() && cycle <= tape.Edges.back()) cycle = tape.Edges.back() + 1;
    tape.Edges.push_back(cycle);
    lastCross = m;
    lastSwitch = n;
    level = now;
  }
  if (!tape.Edges.empty()) tape.Length = std::max(tape.Length, tape.Edges.back());
  return tape;
}

TapeSignal TapeSignalFromSound(const WavSound& sound, TapeChannel channel, TapeChannel* chosen) {
  const bool stereo = !sound.Left.empty() && sound.Left.size() == sound.Right.size();
  std::vector<TapeChannel> channels;
  if (!stereo || channel == TapeChannel::Mix || channel == TapeChannel::Best) channels.push_back(TapeChannel::Mix);
  if (stereo && (channel == TapeChannel::Left || channel == TapeChannel::Best)) channels.push_back(TapeChannel::Left);
  if (stereo && (channel == TapeChannel::Right || channel == TapeChannel::Best)) channels.push_back(TapeChannel::Right);
  // Every candidate channel, plain and band-passed; the first of the best wins.
  TapeSignal best;
  Quality bestQuality;
  TapeChannel bestChannel = channels.front();
  bool first = true;
  for (TapeChannel c : channels) {
    const std::vector<float>& samples =
        c == TapeChannel::Left ? sound.Left : c == TapeChannel::Right ? sound.Right : sound.Samples;
    for (TapeFilter f : {TapeFilter::DcOnly, TapeFilter::BandPass}) {
      TapeSignal t = TapeSignalFromSamples(samples, sound.SampleRate, f);
      const Quality quality = Measure(t);
      if (first || quality > bestQuality) {
        best = std::move(t);
        bestQuality = quality;
        bestChannel = c;
        first = false;
      }
    }
  }
  if (chosen) *chosen = bestChannel;
  return best;
}

double TapeSoundLevelDb(const WavSound& sound, TapeChannel channel, uint64_t fromCycle, uint64_t toCycle) {
  const std::vector<float>& x = channel == TapeChannel::Left && !sound.Left.empty()     ? sound.Left
                                : channel == TapeChannel::Right && !sound.Right.empty() ? sound.Right
                                                                                        : sound.Samples;
  const double perCycle = static_cast<double>(sound.SampleRate) / TapeCyclesPerSecond;
  const auto from = std::min(x.size(), static_cast<size_t>(static_cast<double>(fromCycle) * perCycle));
  const auto to = std::min(x.size(), static_cast<size_t>(static_cast<double>(toCycle) * perCycle));
  double sum = 0, mean = 0;
  for (size_t n = from; n < to; ++n) mean += x[n];
  if (to > from) mean /= static_cast<double>(to - from);
  for (size_t n = from; n < to; ++n) sum += (x[n] - mean) * (x[n] - mean);
  if (to <= from || sum <= 0) return -INFINITY;
  return 10 * std::log10(sum / static_cast<double>(to - from));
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
    // Sample n stands for the instant n / rate: the mean is taken around it.
    const double from = (static_cast<double>(n) - 0.5) * cyclesPerSample, to = from + cyclesPerSample;
    double sum = 0, t = std::max(from, 0.0);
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
  return CatalogueText(TextLanguage(), TextId::NotTapeNorSound);
}
