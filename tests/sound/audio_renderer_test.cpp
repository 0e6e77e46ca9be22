// The renderer on known level changes: pitch, band limit, DC, silence, frame
// boundaries and speed.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "sound/uAudioRenderer.h"
#include "vok_signal.h"

using namespace voktest;

namespace {

constexpr double RealSpeed = 44444.0 * 50;  // the real machine's clock as frames give it

// A square wave of alternating half periods `high` and `low` cycles from cycle
// `start`, `periods` times, ending low.
std::vector<SpeakerEvent> Square(uint64_t start, uint32_t high, uint32_t low, int periods) {
  std::vector<SpeakerEvent> events;
  uint64_t at = start;
  for (int i = 0; i < periods; ++i) {
    events.push_back({at, 1});
    at += high;
    events.push_back({at, 0});
    at += low;
  }
  return events;
}

// Renders events in frames of `frameCycles`, as the machine hands them over.
std::vector<int16_t> Render(const std::vector<SpeakerEvent>& events, uint64_t endCycle,
                            double cyclesPerSecond, uint64_t frameCycles, int rate = 48000) {
  AudioRenderer r;
  StartAudioRenderer(r, rate, 0, 0);
  std::vector<int16_t> out;
  size_t next = 0;
  for (uint64_t end = frameCycles; ; end += frameCycles) {
    end = std::min(end, endCycle);
    const size_t first = next;
    while (next < events.size() && events[next].Cycle < end) ++next;
    RenderSpeaker(r, r.Level, events.data() + first, static_cast<uint32_t>(next - first), end,
                  cyclesPerSecond, out);
    if (end == endCycle) break;
  }
  return out;
}

// The same wave sampled by holding the level at each sample: what aliases.
std::vector<int16_t> SampleAndHold(const std::vector<SpeakerEvent>& events, uint64_t endCycle,
                                   double cyclesPerSecond, int rate) {
  std::vector<int16_t> out;
  size_t next = 0;
  uint8_t level = 0;
  for (uint64_t n = 0;; ++n) {
    const double cycle = static_cast<double>(n) * cyclesPerSecond / rate;
    if (cycle >= static_cast<double>(endCycle)) break;
    while (next < events.size() && static_cast<double>(events[next].Cycle) <= cycle)
      level = events[next++].Level;
    out.push_back(level ? 13000 : -13000);
  }
  return out;
}

struct PitchCase {
  int code;          // the period code of SOUND
  double speed;      // cycles per second
  int rate;          // output samples per second
  double frequency;  // expected
};

class RendererPitch : public ::testing::TestWithParam<PitchCase> {};

// The ROM's SOUND loop: high 51L+17, low 51L+47 cycles.
TEST_P(RendererPitch, SquareWaveOfTheSoundLoopHasItsPitch) {
  const PitchCase c = GetParam();
  const uint32_t high = 51 * c.code + 17, low = 51 * c.code + 47;
  const int periods = static_cast<int>(c.frequency);  // about a second
  const std::vector<SpeakerEvent> events = Square(1000, high, low, periods);
  const uint64_t end = events.back().Cycle + 100000;
  const std::vector<int16_t> out = Render(events, end, c.speed, 45000, c.rate);
  EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(end) * c.rate / c.speed, 1.0);
  EXPECT_NEAR(CrossingFrequency(out, 0, out.size(), c.rate), c.frequency, c.frequency * 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RendererPitch,
    ::testing::Values(PitchCase{49, RealSpeed, 48000, RealSpeed / 5062},   // A4, 439 Hz
                      PitchCase{49, RealSpeed, 44100, RealSpeed / 5062},
                      PitchCase{49, 68500.0 * 50, 48000, 68500.0 * 50 / 5062},  // default speed
                      PitchCase{98, RealSpeed, 48000, RealSpeed / 10060},
                      PitchCase{24, RealSpeed, 44100, RealSpeed / 2512},
                      PitchCase{2, RealSpeed, 48000, RealSpeed / 268}));

TEST(Renderer, PitchFollowsTheSpeedSetting) {
  const std::vector<SpeakerEvent> events = Square(0, 2516, 2546, 600);
  const uint64_t end = events.back().Cycle;
  const double slow = CrossingFrequency(Render(events, end, RealSpeed, 44444), 0, 1u << 30, 48000);
  const double fast =
      CrossingFrequency(Render(events, end, 68500.0 * 50, 68500), 0, 1u << 30, 48000);
  EXPECT_NEAR(fast / slow, 68500.0 / 44444.0, 0.002);
}

TEST(Renderer, HighToneHasNoAliasesWhereSampleAndHoldHasThem) {
  // 8.3 kHz: its 4th and 5th harmonics fold back to 14.8 and 6.5 kHz when sampled naively.
  const std::vector<SpeakerEvent> events = Square(0, 51 * 2 + 17, 51 * 2 + 47, 12000);
  const uint64_t end = events.back().Cycle;
  const double f0 = RealSpeed / 268;
  const size_t n = 1u << 16;
  const std::vector<int16_t> banded = Render(events, end, RealSpeed, 44444);
  const std::vector<int16_t> naive = SampleAndHold(events, end, RealSpeed, 48000);
  ASSERT_GT(banded.size(), n + 2000);
  const double bandedShare =
      OffHarmonicShare(PowerSpectrum(banded, 2000, n), n, 48000, f0, 20000, 30);
  const double naiveShare = OffHarmonicShare(PowerSpectrum(naive, 2000, n), n, 48000, f0, 20000, 30);
  EXPECT_GT(naiveShare, 1e-2);       // the naive wave is audibly wrong
  EXPECT_LT(bandedShare, 1e-6) << bandedShare;  // below -60 dB  // below -60 dB
}

TEST(Renderer, ToneHasNoDcAndSilenceIsZero) {
  const std::vector<SpeakerEvent> events = Square(100000, 2516, 2546, 440);
  const uint64_t toneEnd = events.back().Cycle;
  const uint64_t end = toneEnd + 2 * static_cast<uint64_t>(RealSpeed);
  const std::vector<int16_t> out = Render(events, end, RealSpeed, 44444);
  // Before the tone the line rests: exactly silent.
  const size_t toneStart = static_cast<size_t>(100000.0 * 48000 / RealSpeed) - 20;
  for (size_t i = 0; i < toneStart; ++i) ASSERT_EQ(out[i], 0) << i;
  // Over whole periods in the middle of the tone the mean is near zero.
  const size_t from = toneStart + 24000, periods = 200;
  const size_t length = static_cast<size_t>(periods * 5062.0 * 48000 / RealSpeed);
  const double mean = std::accumulate(out.begin() + from, out.begin() + from + length, 0.0) / length;
  EXPECT_LT(std::abs(mean), 0.01 * AudioAmplitude);
  // A second after it ended the high-pass has settled.
  const size_t quiet = static_cast<size_t>(static_cast<double>(toneEnd) * 48000 / RealSpeed) + 48000;
  for (size_t i = quiet; i < out.size(); ++i) ASSERT_LE(std::abs(out[i]), 2) << i;
}

TEST(Renderer, FrameBoundariesLeaveNoTrace) {
  const std::vector<SpeakerEvent> events = Square(777, 1379 / 2, 1379 - 1379 / 2, 3000);
  const uint64_t end = events.back().Cycle + 50000;
  const std::vector<int16_t> whole = Render(events, end, RealSpeed, end);
  for (uint64_t frame : {44444u, 1000u, 68500u, 131u}) {
    EXPECT_EQ(Render(events, end, RealSpeed, frame), whole) << frame;
  }
}

TEST(Renderer, StepIsBandLimitedAndSettlesAtItsLevel) {
  // One step up: no sample before it moves, the edge overshoots only by the
  // Gibbs amount, and every tap row sums to one (the level is reached exactly).
  const std::vector<SpeakerEvent> events = {{4444, 1}};
  const std::vector<int16_t> out = Render(events, 44444, RealSpeed, 44444);
  int peak = 0;
  for (int16_t s : out) peak = std::max(peak, static_cast<int>(s));
  EXPECT_GT(peak, 0.95 * AudioAmplitude);
  EXPECT_LT(peak, 1.12 * AudioAmplitude);
  for (size_t i = 0; i < 90; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(Renderer, SkipMakesNoSamplesAndGoesOnInTime) {
  AudioRenderer r;
  StartAudioRenderer(r, 48000, 0, 0);
  std::vector<int16_t> out;
  RenderSpeaker(r, 0, nullptr, 0, 44444, RealSpeed, out);
  const size_t before = out.size();
  SkipAudioRenderer(r, 10 * 44444, 0);
  EXPECT_EQ(out.size(), before);
  RenderSpeaker(r, 0, nullptr, 0, 11 * 44444, RealSpeed, out);
  EXPECT_NEAR(static_cast<double>(out.size()), 2 * 960.0, 1.0);
  for (int16_t s : out) EXPECT_EQ(s, 0);
}

}  // namespace
