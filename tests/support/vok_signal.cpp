/*
 * Turns recorded 16-bit samples into figures a test can compare: pitch, spectrum, edge positions
 * and bursts of sound. CrossingFrequency builds on RisingCrossings. PowerSpectrum's bins go on to
 * OffHarmonicShare or PeakFrequency, which need the same n and rate, since bin k lies at k * rate
 * / n. The edge and burst searches read the samples directly, and no state is kept between calls.
 */
#include "vok_signal.h"

#include <cmath>
#include <complex>
#include <cstdlib>

namespace voktest {

std::vector<double> RisingCrossings(const std::vector<int16_t>& s, size_t from, size_t to,
                                    double threshold) {
  // A crossing counts once the signal has gone from below -threshold to above
  // +threshold; it lies where the signal last passed zero on the way.
  std::vector<double> at;
  bool armed = false;
  double candidate = -1;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i] < -threshold) {
      armed = true;
      candidate = -1;
    }
    // Samples -100 at 9 and 300 at 10 give 9 + 100 / 400 = 9.25. If the signal wavers around zero
    // before it passes the threshold, the later crossing replaces the earlier one.
    if (armed && s[i - 1] < 0 && s[i] >= 0) {
      const double a = s[i - 1], b = s[i];
      candidate = static_cast<double>(i - 1) + (-a) / (b - a);
    }
    if (armed && candidate >= 0 && s[i] > threshold) {
      at.push_back(candidate);
      armed = false;
      candidate = -1;
    }
  }
  return at;
}

double CrossingFrequency(const std::vector<int16_t>& s, size_t from, size_t to, int rate,
                         double threshold) {
  const std::vector<double> at = RisingCrossings(s, from, to, threshold);
  if (at.size() < 2) return 0;
  // N crossings span N - 1 periods: 11 crossings over 1000 samples at 44100 give 441 Hz.
  return static_cast<double>(at.size() - 1) * rate / (at.back() - at.front());
}

// n must be a power of two above 1, for the reordering and the halving passes. Samples past the
// end of s count as zero.
std::vector<double> PowerSpectrum(const std::vector<int16_t>& s, size_t from, size_t n) {
  const double pi = 3.14159265358979323846;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double u = 2 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double window = 0.42 - 0.5 * std::cos(u) + 0.08 * std::cos(2 * u);
    x[i] = from + i < s.size() ? s[from + i] * window : 0.0;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    // j counts with its carry running from the top bit down: for n = 8 it goes 4, 2, 6, 1, 5, 3,
    // 7. Swapping only when i < j keeps a pair from being swapped back.
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 points into one of len, in place.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(x[k]);
  return power;
}

double OffHarmonicShare(const std::vector<double>& spectrum, size_t n, int rate, double f0,
                        double top, double guardHz) {
  double all = 0, off = 0;
  for (size_t k = 0; k < spectrum.size(); ++k) {
    const double f = static_cast<double>(k) * rate / static_cast<double>(n);
    if (f < 20 || f > top) continue;
    all += spectrum[k];
    const double nearest = std::round(f / f0) * f0;
    // Bins below f0 / 2 round to harmonic 0, which is no part of the tone, so they count as off.
    if (std::abs(f - nearest) > guardHz || nearest == 0) off += spectrum[k];
  }
  return all > 0 ? off / all : 0;
}

double PeakFrequency(const std::vector<double>& spectrum, size_t n, int rate, double lo, double hi) {
  size_t best = 0;
  for (size_t k = 1; k + 1 < spectrum.size(); ++k) {
    const double f = static_cast<double>(k) * rate / static_cast<double>(n);
    if (f >= lo && f <= hi && (best == 0 || spectrum[k] > spectrum[best])) best = k;
  }
  if (best == 0) return 0;
  // The vertex of the parabola through the peak and its neighbours.
  const double a = std::log(spectrum[best - 1] + 1e-300), b = std::log(spectrum[best] + 1e-300),
               c = std::log(spectrum[best + 1] + 1e-300);
  // Logarithms 1, 3, 2 give a shift of 1/6 bin towards the stronger neighbour.
  const double shift = (a - c) / (2 * (a - 2 * b + c));
  return (static_cast<double>(best) + shift) * rate / static_cast<double>(n);
}

Edges FindEdges(const std::vector<int16_t>& s, int jump) {
  // An edge is where the slope peaks: steeper than `jump` a sample, and
  // steeper than on both sides.
  Edges edges;
  auto slope = [&](size_t i) { return static_cast<int>(s[i]) - static_cast<int>(s[i - 1]); };
  for (size_t i = 2; i + 1 < s.size(); ++i) {
    const int here = slope(i), before = slope(i - 1), after = slope(i + 1);
    if (here > jump && here >= before && here > after) edges.Rising.push_back(i);
    if (-here > jump && -here >= -before && -here > -after) edges.Falling.push_back(i);
  }
  return edges;
}

std::vector<Burst> FindBursts(const std::vector<int16_t>& s, int threshold, size_t gap) {
  std::vector<Burst> bursts;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(static_cast<int>(s[i])) <= threshold) continue;
    // With a gap of 100 and Last at 500, sample 599 extends the burst and sample 600 starts a new
    // one.
    if (!bursts.empty() && i - bursts.back().Last < gap)
      bursts.back().Last = i;
    else
      bursts.push_back({i, i});
  }
  return bursts;
}

}  // namespace voktest
