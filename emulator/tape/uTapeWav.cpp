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
constexpr double NarrowHz = 2400;
constexpr int NarrowSections = 1;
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
// The detector works in pieces of this many samples, with this much sound
// either side for its filters to settle (the slowest, 20 Hz, falls to e^-30).
constexpr size_t BlockSamples = size_t{1} << 18;
constexpr double MarginSeconds = 0.25;
// A level held longer than this is a rest: the written sound returns to zero.
constexpr uint64_t RestCycles = TapeCyclesPerSecond / 200;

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

TapeEdgeDetector::TapeEdgeDetector(int sampleRate, TapeFilter filter)
    : rate_(sampleRate > 0 ? sampleRate : 1), filter_(filter) {
  const double rate = rate_;
  cyclesPerSample_ = TapeCyclesPerSecond / rate;
  if (filter == TapeFilter::BandPass) {
    sections_.push_back(TapeBiquad::Make(HighPassHz, rate, true));
    if (LowPassHz < 0.42 * rate) sections_.push_back(TapeBiquad::Make(LowPassHz, rate, false));
  } else if (filter == TapeFilter::Narrow) {
    sections_.push_back(TapeBiquad::Make(HighPassHz, rate, true));
    if (NarrowHz < 0.42 * rate)
      for (int i = 0; i < NarrowSections; ++i) sections_.push_back(TapeBiquad::Make(NarrowHz, rate, false));
  } else {
    sections_.push_back(TapeBiquad::Make(DcOnlyHz, rate, true));
  }
  half_ = static_cast<size_t>(std::max(1.0, LoudnessSeconds * rate));
  reach_ = static_cast<size_t>(std::max(1L, std::lround(EdgeSeconds * rate)));
  margin_ = static_cast<size_t>(std::max(64.0, MarginSeconds * rate));
  block_ = std::max<size_t>(4 * margin_, BlockSamples);
}

void TapeEdgeDetector::Feed(const float* x, size_t n, std::vector<uint64_t>& out) {
  raw_.insert(raw_.end(), x, x + n);
  total_ += n;
  while (total_ - done_ >= block_ + margin_) Process(done_ + block_, out);
}

void TapeEdgeDetector::Finish(std::vector<uint64_t>& out) {
  if (done_ < total_) Process(total_, out);
}

uint64_t TapeEdgeDetector::Length() const {
  const auto length = static_cast<uint64_t>(std::llround(static_cast<double>(total_) * cyclesPerSample_));
  return std::max(length, lastEdge_);
}

// Samples [done_, end) get their edges. The filters run over the piece and a
// margin either side (whose transients have died away by the piece), forwards
// and backwards, so the result is the whole sound's filtered both ways.
void TapeEdgeDetector::Process(uint64_t end, std::vector<uint64_t>& out) {
  const uint64_t from = done_;
  const uint64_t r0 = from - std::min<uint64_t>(from - rawBase_, margin_);
  const uint64_t r1 = std::min<uint64_t>(total_, end + margin_);
  const float* x = raw_.data() + (r0 - rawBase_);
  const size_t count = static_cast<size_t>(r1 - r0);
  // Digital silence: nothing to find, and nothing to filter.
  bool silent = true;
  for (size_t i = 0; i < count && silent; ++i) silent = x[i] == 0.0f;
  if (!silent) {
    y_.assign(x, x + count);
    for (const TapeBiquad& q : sections_) q.FilterBothWays(y_);
    const std::vector<float> peak = LocalPeak(y_, half_);
    const auto Y = [this, r0](uint64_t n) { return static_cast<double>(y_[static_cast<size_t>(n - r0)]); };
    for (uint64_t n = from; n < end; ++n) {
      const double v = Y(n);
      const double threshold = std::max(ThresholdPart * peak[static_cast<size_t>(n - r0)], SilenceFloor);
      int now = level_;
      if (v > threshold) now = 1;
      if (v < -threshold) now = 0;
      if (now == level_) continue;
      if (level_ < 0) startLevel_ = static_cast<uint8_t>(1 - now);
      // The last zero crossing before the threshold: between samples m - 1 and m.
      uint64_t m = n;
      while (m > lastSwitch_ && m > r0 + 1 && (now ? Y(m - 1) > 0 : Y(m - 1) < 0)) --m;
      double at = static_cast<double>(n);
      if (m > 0 && m > lastSwitch_ && m > r0) {
        const double a = Y(m - 1), b = Y(m);
        at = static_cast<double>(m - 1) + (a != b ? std::clamp(a / (a - b), 0.0, 1.0) : 0.0);
        // Where the sound is flat on either side (no band-pass), finer: the time
        // it spends at the old level within a few samples around the crossing,
        // measured by area between the levels just outside them. A step sampled
        // as the mean of each sample's interval comes back exactly.
        if (filter_ == TapeFilter::DcOnly && m >= reach_ + 1 && m - reach_ - 1 >= lastCross_ &&
            m - reach_ - 1 >= r0 && m + reach_ < r1) {
          const uint64_t lo = m - reach_ - 1, hi = m + reach_;
          const double oldLevel = Y(lo), newLevel = Y(hi);
          if (now ? newLevel - oldLevel > 2 * threshold : oldLevel - newLevel > 2 * threshold) {
            double oldTime = 0;
            for (uint64_t k = lo + 1; k < hi; ++k) oldTime += std::clamp((newLevel - Y(k)) / (newLevel - oldLevel), 0.0, 1.0);
            at = static_cast<double>(lo) + 0.5 + oldTime;
          }
        }
      }
      uint64_t cycle = static_cast<uint64_t>(std::llround(std::max(0.0, at * cyclesPerSample_)));
      if (hasEdge_ && cycle <= lastEdge_) cycle = lastEdge_ + 1;
      out.push_back(cycle);
      lastEdge_ = cycle;
      hasEdge_ = true;
      lastCross_ = m;
      lastSwitch_ = n;
      level_ = now;
    }
  }
  done_ = end;
  // Only the margin before the next piece stays.
  const uint64_t keep = done_ - std::min<uint64_t>(done_, margin_);
  if (keep > rawBase_) {
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(keep - rawBase_));
    rawBase_ = keep;
  }
}

TapeSignal TapeSignalFromSamples(const std::vector<float>& x, int sampleRate, TapeFilter filter) {
  TapeSignal tape;
  if (x.empty() || sampleRate <= 0) return tape;
  TapeEdgeDetector detector(sampleRate, filter);
  detector.Feed(x.data(), x.size(), tape.Edges);
  detector.Finish(tape.Edges);
  tape.StartLevel = detector.StartLevel();
  tape.Length = detector.Length();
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
    for (TapeFilter f : {TapeFilter::DcOnly, TapeFilter::BandPass, TapeFilter::Narrow}) {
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

TapeSignalSampler::TapeSignalSampler(const TapeSignal& tape, int rate) : tape_(tape) {
  if (rate <= 0) return;
  cyclesPerSample_ = static_cast<double>(TapeCyclesPerSecond) / rate;
  count_ = static_cast<uint64_t>(std::ceil(static_cast<double>(tape.Length) / cyclesPerSample_));
}

size_t TapeSignalSampler::Next(int16_t* out, size_t most) {
  size_t made = 0;
  const TapeSignal& tape = tape_;
  // Each sample is the mean of the sound over its interval, which keeps the
  // edges' timing finer than a sample.
  for (; made < most && n_ < count_; ++made, ++n_) {
    // Sample n stands for the instant n / rate: the mean is taken around it.
    const double from = (static_cast<double>(n_) - 0.5) * cyclesPerSample_, to = from + cyclesPerSample_;
    double sum = 0, t = std::max(from, 0.0);
    while (t < to) {
      while (next_ < tape.Edges.size() && static_cast<double>(tape.Edges[next_]) <= t) ++next_;
      const uint8_t level = static_cast<uint8_t>(tape.StartLevel ^ (next_ & 1));
      const double edge = next_ < tape.Edges.size() ? static_cast<double>(tape.Edges[next_]) : INFINITY;
      const double until = std::min(to, edge);
      const uint64_t since = next_ ? tape.Edges[next_ - 1] : 0;
      const bool resting = t - static_cast<double>(since) >= static_cast<double>(RestCycles);
      if (!resting) sum += (level ? 1.0 : -1.0) * (until - t);
      t = until;
    }
    out[made] = static_cast<int16_t>(std::lround(sum / cyclesPerSample_ * TapeWavAmplitude));
  }
  return made;
}

std::vector<int16_t> TapeSignalToSamples(const TapeSignal& tape, int rate) {
  TapeSignalSampler sampler(tape, rate);
  std::vector<int16_t> samples(static_cast<size_t>(sampler.Count()));
  samples.resize(sampler.Next(samples.data(), samples.size()));
  return samples;
}

void WriteTapeSignalWav(const std::string& path, const TapeSignal& tape, int rate) {
  SoundFileWriter file(path, rate);
  TapeSignalSampler sampler(tape, rate);
  std::vector<int16_t> block(size_t{1} << 16);
  while (const size_t n = sampler.Next(block.data(), block.size())) file.Write(block.data(), n);
  file.Commit();
}

const char* RefuseNonTapeStart(const std::string& start) {
  if (IsTapeImage(start) || LooksLikeSoundStart(start)) return nullptr;
  return StaticText(TextId::NotTapeNorSound);
}
