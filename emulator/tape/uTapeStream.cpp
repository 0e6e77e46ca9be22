/*
 * Decodes sound in pieces by running several candidates, each a channel and filter pair with its
 * own edge detector and block finder, over the same samples. Feed splits the interleaved frames
 * into channels, passes them to every candidate and adds them to loudness bins; Finish then
 * flushes the candidates and picks the best. The results are read from that winner, so they count
 * only after Finish. The functions at the end drive this from a file, from bytes or from an open
 * reader, in one pass for blocks or two for a signal.
 */
#include "uTapeStream.h"

#include <cmath>

#include "io/uWavFile.h"

namespace {
// Frames read at a time.
constexpr size_t ReadFrames = size_t{1} << 15;
// The loudness is kept per tenth of a second.
constexpr int LoudnessBinsPerSecond = 10;
}  // namespace

struct TapeSoundDecoder::Candidate {
  TapeChannel channel;
  TapeFilter filter;
  TapeEdgeDetector detector;
  TapeBlockFinder finder;
  std::vector<uint64_t> edges;  // found and not yet handed to the finder
  bool keep;
  TapeSignal kept;
  Candidate(int rate, TapeChannel c, TapeFilter f, bool keepEdges)
      : channel(c), filter(f), detector(rate, f), keep(keepEdges) {}
  void Feed(const float* x, size_t n) {
    detector.Feed(x, n, edges);
    Hand();
  }
  // The order matters: the detector may still give up its last edges, which must reach the finder
  // before the finder closes an open block.
  void Finish() {
    detector.Finish(edges);
    Hand();
    finder.Finish();
    kept.StartLevel = detector.StartLevel();
    kept.Length = detector.Length();
  }
  // Clearing the edges after each hand-over stops them from being fed twice and keeps the buffer
  // small; only `keep` lets a copy grow with the tape.
  void Hand() {
    if (edges.empty()) return;
    finder.Feed(edges.data(), edges.size());
    if (keep) kept.Edges.insert(kept.Edges.end(), edges.begin(), edges.end());
    edges.clear();
  }
  // The first of the best wins: more bytes, then steadier pilots.
  bool Beats(const Candidate& o) const {
    // A broken block costs 64 bytes, so 1050 bytes ending in a break score 986 and lose to 1000
    // whole ones.
    if (finder.QualityBytes != o.finder.QualityBytes) return finder.QualityBytes > o.finder.QualityBytes;
    const double a = finder.JitterCount ? finder.JitterSum / static_cast<double>(finder.JitterCount) : 0;
    const double b = o.finder.JitterCount ? o.finder.JitterSum / static_cast<double>(o.finder.JitterCount) : 0;
    return a < b;
  }
};

// Keeps sums and sums of squares per bin instead of samples, so the level of any span can be
// worked out later without the sound.
struct TapeSoundDecoder::Loudness {
  int binFrames;
  std::vector<double> sum, squares;
  std::vector<uint32_t> count;
  // At least one frame per bin, since Add divides by this width.
  explicit Loudness(int rate) : binFrames(std::max(1, rate / LoudnessBinsPerSecond)) {}
  void Add(uint64_t at, const float* x, size_t n) {
    const auto width = static_cast<uint64_t>(binFrames);
    for (size_t i = 0; i < n;) {
      const auto bin = static_cast<size_t>((at + i) / width);
      if (bin >= sum.size()) {
        sum.resize(bin + 1, 0);
        squares.resize(bin + 1, 0);
        count.resize(bin + 1, 0);
      }
      // Takes only what fits in the current bin. With bins of 4410 frames, 1000 frames starting at
      // frame 4000 put 410 into bin 0 and 590 into bin 1.
      const size_t run = std::min<size_t>(n - i, static_cast<size_t>((bin + 1) * width - (at + i)));
      double s = 0, q = 0;
      for (size_t j = i; j < i + run; ++j) {
        s += x[j];
        q += static_cast<double>(x[j]) * x[j];
      }
      sum[bin] += s;
      squares[bin] += q;
      count[bin] += static_cast<uint32_t>(run);
      i += run;
    }
  }
};

TapeSoundDecoder::TapeSoundDecoder(int rate, int channels, TapeChannel channel, TapeFilter onlyFilter,
                                   bool oneFilter, bool keepEdges)
    : rate_(rate), channels_(channels) {
  const bool stereo = channels >= 2;
  std::vector<TapeChannel> list;
  // Ties go to the earlier candidate, so this order is also a preference: the mix before left and
  // right, and within each channel DcOnly first. A mono sound has just the mix, whatever channel
  // was asked for.
  if (!stereo || channel == TapeChannel::Mix || channel == TapeChannel::Best) list.push_back(TapeChannel::Mix);
  if (stereo && (channel == TapeChannel::Left || channel == TapeChannel::Best)) list.push_back(TapeChannel::Left);
  if (stereo && (channel == TapeChannel::Right || channel == TapeChannel::Best)) list.push_back(TapeChannel::Right);
  for (TapeChannel c : list)
    for (TapeFilter f : {TapeFilter::DcOnly, TapeFilter::BandPass, TapeFilter::Narrow})
      if (!oneFilter || f == onlyFilter) candidates_.push_back(std::make_unique<Candidate>(rate, c, f, keepEdges));
  for (int i = 0; i < (stereo ? 3 : 1); ++i) loudness_.push_back(std::make_unique<Loudness>(rate));
}

// Defined here because the header only declares Candidate and Loudness, and their unique_ptrs need
// the full types to delete them.
TapeSoundDecoder::~TapeSoundDecoder() = default;

void TapeSoundDecoder::Feed(const float* x, size_t frames) {
  const auto channels = static_cast<size_t>(channels_);
  mix_.resize(frames);
  if (channels >= 2) {
    left_.resize(frames);
    right_.resize(frames);
  }
  for (size_t i = 0; i < frames; ++i) {
    // The mix averages all channels, even beyond two; left and right are the first two.
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += x[i * channels + c];
    mix_[i] = sum / static_cast<float>(channels);
    if (channels >= 2) {
      left_[i] = x[i * channels];
      right_[i] = x[i * channels + 1];
    }
  }
  for (auto& c : candidates_) {
    const std::vector<float>& s = c->channel == TapeChannel::Left ? left_ : c->channel == TapeChannel::Right ? right_ : mix_;
    c->Feed(s.data(), frames);
  }
  // frames_ still holds the count before this piece, which is the position of its first frame, so
  // it may advance only after the loudness is added.
  loudness_[0]->Add(frames_, mix_.data(), frames);
  if (channels >= 2) {
    loudness_[1]->Add(frames_, left_.data(), frames);
    loudness_[2]->Add(frames_, right_.data(), frames);
  }
  frames_ += frames;
}

void TapeSoundDecoder::Finish() {
  // A second call would flush the detectors and finders again.
  if (finished_) return;
  finished_ = true;
  for (auto& c : candidates_) c->Finish();
  best_ = 0;
  for (size_t i = 1; i < candidates_.size(); ++i)
    if (candidates_[i]->Beats(*candidates_[best_])) best_ = i;
}

TapeChannel TapeSoundDecoder::Chosen() const { return candidates_[best_]->channel; }
TapeFilter TapeSoundDecoder::ChosenFilter() const { return candidates_[best_]->filter; }
const std::vector<TapeBlock>& TapeSoundDecoder::Blocks() const { return candidates_[best_]->finder.Blocks; }
// Moves the edges out, so it is good for one call, after Finish has set the start level and
// length.
TapeSignal TapeSoundDecoder::TakeSignal() { return std::move(candidates_[best_]->kept); }

double TapeSoundDecoder::LevelDb(uint64_t fromCycle, uint64_t toCycle) const {
  const TapeChannel c = Chosen();
  const Loudness& l = *loudness_[c == TapeChannel::Left && loudness_.size() > 1    ? 1
                                 : c == TapeChannel::Right && loudness_.size() > 2 ? 2
                                                                                   : 0];
  const double perCycle = static_cast<double>(rate_) / TapeCyclesPerSecond;
  // Tape cycles to sound frames to bins: at 44100 Hz, cycle 5,000,000 is about frame 99225, which
  // lies in bin 22.
  const auto bin = [&](uint64_t cycle) {
    return static_cast<size_t>(static_cast<double>(cycle) * perCycle / l.binFrames);
  };
  // The bin holding toCycle is included, and both ends are clamped to the bins recorded; a span
  // past the end of the sound has no frames and gives minus infinity.
  const size_t from = std::min(l.sum.size(), bin(fromCycle)), to = std::min(l.sum.size(), bin(toCycle) + 1);
  double sum = 0, squares = 0, count = 0;
  for (size_t b = from; b < to; ++b) {
    sum += l.sum[b];
    squares += l.squares[b];
    count += l.count[b];
  }
  if (count <= 0) return -INFINITY;
  // Subtracting the squared mean removes a constant offset: a mean of 0.1 and a mean square of
  // 0.26 leave 0.25, about -6 dB. A constant signal leaves no power to take a logarithm of.
  const double mean = sum / count, power = squares / count - mean * mean;
  return power > 0 ? 10 * std::log10(power) : -INFINITY;
}

namespace {
// Feeds the decoder until a read returns no frames, then finishes it, even when nothing was read;
// false means there was not one frame.
bool ReadThrough(SoundFileReader& reader, TapeSoundDecoder& decoder, const TapeProgress& progress) {
  std::vector<float> block(ReadFrames * static_cast<size_t>(reader.Channels()));
  uint64_t done = 0;
  for (;;) {
    const size_t got = reader.Read(block.data(), ReadFrames);
    if (got == 0) break;
    decoder.Feed(block.data(), got);
    done += got;
    if (progress) progress(done, reader.AnnouncedFrames());
  }
  decoder.Finish();
  return done > 0;
}
}  // namespace

namespace {
bool DecodeFromReader(SoundFileReader& reader, const std::string& path, TapeChannel channel, TapeSoundFile& out,
                      std::string& error, const TapeProgress& progress) {
  out.Decoder = std::make_unique<TapeSoundDecoder>(reader.SampleRate(), reader.Channels(), channel);
  if (!ReadThrough(reader, *out.Decoder, progress)) {
    error = path + ": the sound file holds no samples";
    return false;
  }
  // The blocks are copied, as the decoder stays in `out` to answer LevelDb.
  out.Blocks = out.Decoder->Blocks();
  out.Chosen = out.Decoder->Chosen();
  return true;
}
}  // namespace

bool DecodeSoundFile(const std::string& path, TapeChannel channel, TapeSoundFile& out, std::string& error,
                     const TapeProgress& progress) {
  SoundFileReader reader;
  return reader.Open(path, error) && DecodeFromReader(reader, path, channel, out, error, progress);
}

bool DecodeSoundBytes(std::string bytes, const std::string& name, TapeChannel channel, TapeSoundFile& out,
                      std::string& error, const TapeProgress& progress) {
  SoundFileReader reader;
  return reader.OpenBytes(std::move(bytes), name, error) &&
         DecodeFromReader(reader, name, channel, out, error, progress);
}

bool TapeSignalFromSoundFile(const std::string& path, TapeChannel channel, TapeSignal& tape, std::string& error) {
  SoundFileReader reader;
  if (!reader.Open(path, error)) return false;
  return TapeSignalFromSoundReader(reader, path, channel, tape, error);
}

bool TapeSignalFromSoundReader(SoundFileReader& reader, const std::string& path, TapeChannel channel,
                               TapeSignal& tape, std::string& error) {
  // The survey keeps no edges, because with up to nine candidates they would grow with the tape's
  // length.
  TapeSoundDecoder survey(reader.SampleRate(), reader.Channels(), channel);
  if (!ReadThrough(reader, survey, nullptr)) {
    error = path + ": the sound file holds no samples";
    return false;
  }
  if (!reader.Rewind()) {
    error = path + ": the sound file cannot be read again";
    return false;
  }
  // Chosen gives a definite channel, never Best, so with a single filter this decoder has exactly
  // one candidate, and only its edges are held in memory.
  TapeSoundDecoder chosen(reader.SampleRate(), reader.Channels(), survey.Chosen(), survey.ChosenFilter(), true, true);
  ReadThrough(reader, chosen, nullptr);
  tape = chosen.TakeSignal();
  return true;
}
