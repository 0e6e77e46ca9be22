// Measuring sound in tests: tone pitch from zero crossings, a small FFT for
// the energy that lies off a tone's harmonics, and bursts of sound in a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voktest {

// Rising zero crossings (linearly interpolated, in samples) in [from, to).
// A crossing needs the signal to have gone below -threshold since the last one.
std::vector<double> RisingCrossings(const std::vector<int16_t>& s, size_t from, size_t to,
                                    double threshold);

// The mean frequency between the first and the last rising crossing of [from, to);
// 0 with fewer than two crossings.
double CrossingFrequency(const std::vector<int16_t>& s, size_t from, size_t to, int rate,
                         double threshold = 5000);

// Power spectrum of the first 2^k samples (Blackman window), bins 0..n/2.
std::vector<double> PowerSpectrum(const std::vector<int16_t>& s, size_t from, size_t n);

// The share of the energy between 20 Hz and `top` Hz that lies more than
// `guardHz` from every harmonic of f0.
double OffHarmonicShare(const std::vector<double>& spectrum, size_t n, int rate, double f0,
                        double top, double guardHz);

// The frequency of the strongest bin between lo and hi Hz.
double PeakFrequency(const std::vector<double>& spectrum, size_t n, int rate, double lo, double hi);

// Sample positions of a square wave's edges: where the signal's slope peaks
// above `jump` a sample; rising edges and falling edges apart.
struct Edges {
  std::vector<size_t> Rising, Falling;
};
Edges FindEdges(const std::vector<int16_t>& s, int jump);

struct Burst {
  size_t First, Last;  // first and last sample above the threshold
};
// Stretches of sound separated by at least `gap` samples within +-threshold.
std::vector<Burst> FindBursts(const std::vector<int16_t>& s, int threshold, size_t gap);

}  // namespace voktest
