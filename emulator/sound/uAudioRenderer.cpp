#include "uAudioRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"

namespace {

constexpr int HalfTaps = AudioKernelTaps / 2;  // the output runs this many samples late
constexpr double Cutoff = 0.42;                // of the sample rate: the stop band starts at half
constexpr double KaiserBeta = 8.0;             // about 80 dB of stop band

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

// Kernel[p][k]: the slope of a step at fraction p / phases past a sample,
// as it reaches the k-th sample from there. Each row sums to one.
struct StepKernel {
  float Taps[AudioKernelPhases + 1][AudioKernelTaps];
  StepKernel() {
    const double pi = 3.14159265358979323846;
    for (int p = 0; p <= AudioKernelPhases; ++p) {
      const double frac = static_cast<double>(p) / AudioKernelPhases;
      double row[AudioKernelTaps];
      double sum = 0;
      for (int k = 0; k < AudioKernelTaps; ++k) {
        const double x = k - HalfTaps - frac + 1;
        const double u = x / (HalfTaps + 1);
        const double window = std::abs(u) >= 1 ? 0 : BesselI0(KaiserBeta * std::sqrt(1 - u * u)) / BesselI0(KaiserBeta);
        const double arg = 2 * Cutoff * x;
        const double sinc = std::abs(arg) < 1e-12 ? 1 : std::sin(pi * arg) / (pi * arg);
        row[k] = 2 * Cutoff * sinc * window;
        sum += row[k];
      }
      for (int k = 0; k < AudioKernelTaps; ++k) Taps[p][k] = static_cast<float>(row[k] / sum);
    }
  }
};

const StepKernel& Kernel() {
  static const StepKernel kernel;
  return kernel;
}

double SampleTime(const AudioRenderer& r, uint64_t cycle) {
  const double cycles = static_cast<double>(cycle) - static_cast<double>(r.AnchorCycle);
  return r.AnchorSample + cycles * r.SampleRate / r.CyclesPerSecond;
}

void EmitUntil(AudioRenderer& r, uint64_t end, std::vector<int16_t>& out) {
  while (r.SamplesDone < end) {
    float& slope = r.Delta[r.SamplesDone & (AudioDeltaRing - 1)];
    r.Integral += slope;
    slope = 0;
    const double y = r.Integral - r.FilterIn + r.FilterPole * r.FilterOut;
    r.FilterIn = r.Integral;
    r.FilterOut = y;
    const double scaled = std::clamp(std::round(y * AudioAmplitude), -32768.0, 32767.0);
    out.push_back(static_cast<int16_t>(scaled));
    ++r.SamplesDone;
  }
}

// A step of the line at sample time t; every sample before t is emitted first.
void AddStep(AudioRenderer& r, double t, double size, std::vector<int16_t>& out) {
  t = std::max(t, static_cast<double>(r.SamplesDone));
  uint64_t first = static_cast<uint64_t>(t);
  EmitUntil(r, first, out);
  // Between two tabulated positions the slopes are interpolated.
  const double position = (t - static_cast<double>(first)) * AudioKernelPhases;
  const int phase = std::min(static_cast<int>(position), AudioKernelPhases - 1);
  const float weight = static_cast<float>(position - phase);
  const float* a = Kernel().Taps[phase];
  const float* b = Kernel().Taps[phase + 1];
  const float s = static_cast<float>(size);
  for (int k = 0; k < AudioKernelTaps; ++k)
    r.Delta[(first + static_cast<uint64_t>(k)) & (AudioDeltaRing - 1)] += s * (a[k] + weight * (b[k] - a[k]));
}

void SetLevel(AudioRenderer& r, uint8_t level, double t, std::vector<int16_t>& out) {
  level = level ? 1 : 0;
  if (level == r.Level) return;
  AddStep(r, t, level ? 1.0 : -1.0, out);
  r.Level = level;
}

}  // namespace

void StartAudioRenderer(AudioRenderer& r, int sampleRate, uint64_t cycle, uint8_t level) {
  r = AudioRenderer{};
  Kernel();
  r.SampleRate = sampleRate > 0 ? sampleRate : AudioDefaultRate;
  r.AnchorCycle = r.EndCycle = cycle;
  r.Level = level ? 1 : 0;
  r.Integral = r.FilterIn = r.Level;
  r.FilterPole = std::exp(-2 * 3.14159265358979323846 * AudioHighPassHz / r.SampleRate);
}

void RenderSpeaker(AudioRenderer& r, uint8_t startLevel, const SpeakerEvent* events,
                   uint32_t count, uint64_t endCycle, double cyclesPerSecond,
                   std::vector<int16_t>& out) {
  if (!(cyclesPerSecond >= 1)) cyclesPerSecond = 1;
  endCycle = std::max(endCycle, r.EndCycle);
  if (cyclesPerSecond != r.CyclesPerSecond) {  // a new speed counts from where the last frame ended
    if (r.CyclesPerSecond > 0) r.AnchorSample = SampleTime(r, r.EndCycle);
    r.AnchorCycle = r.EndCycle;
    r.CyclesPerSecond = cyclesPerSecond;
  }
  SetLevel(r, startLevel, SampleTime(r, r.EndCycle), out);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t cycle = std::clamp(events[i].Cycle, r.EndCycle, endCycle);
    SetLevel(r, events[i].Level, SampleTime(r, cycle), out);
  }
  // Samples before the end are final: later steps land at the end or after it.
  const double end = SampleTime(r, endCycle);
  EmitUntil(r, static_cast<uint64_t>(std::max(end, 0.0)), out);
  r.EndCycle = endCycle;
}

void SkipAudioRenderer(AudioRenderer& r, uint64_t cycle, uint8_t level) {
  // Also back: a machine state put back brings its own, earlier, clock.
  r.AnchorCycle = r.EndCycle = cycle;
  r.AnchorSample = static_cast<double>(r.SamplesDone);
  std::vector<int16_t> none;  // the step lands at the next sample; nothing before it is due
  SetLevel(r, level, r.AnchorSample, none);
}

void RenderSpeakerFrame(AudioRenderer& r, std::vector<int16_t>& out) {
  if (EmulatedCycles() < r.EndCycle) {  // a state put back: sound goes on from its time
    SkipSpeakerFrame(r);
    return;
  }
  RenderSpeaker(r, SpeakerStartLevel, SpeakerEvents, SpeakerEventCount, EmulatedCycles(),
                MachineCyclesPerSecond(), out);
  ClearSpeakerEvents();
}

void SkipSpeakerFrame(AudioRenderer& r) {
  ClearSpeakerEvents();
  SkipAudioRenderer(r, EmulatedCycles(), SpeakerLevel);
}
