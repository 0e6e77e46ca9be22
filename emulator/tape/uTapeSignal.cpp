/*
 * Keeps a two-level signal as flip times, where the parity of the flips passed gives the level.
 */
#include "uTapeSignal.h"

#include <algorithm>

uint8_t TapeLevelAt(const TapeSignal& tape, uint64_t t) {
  // A flip counts from its own cycle on: starting at 0 with edges 10 and 20, cycle 10 reads 1 and
  // cycle 20 reads 0.
  const auto flips = std::upper_bound(tape.Edges.begin(), tape.Edges.end(), t) - tape.Edges.begin();
  return static_cast<uint8_t>(tape.StartLevel ^ (flips & 1));
}

void TapeSignalWriter::Hold(uint8_t level, uint64_t cycles) {
  level &= 1;
  if (tape_.Edges.empty() && tape_.Length == 0) tape_.StartLevel = level;
  if (level != TapeEndLevel(tape_)) tape_.Edges.push_back(tape_.Length);
  tape_.Length += cycles;
}

uint8_t TapeCursor::LevelAt(const TapeSignal& tape, uint64_t t) {
  if (t < last_ || next_ > tape.Edges.size()) {
    next_ = static_cast<size_t>(std::upper_bound(tape.Edges.begin(), tape.Edges.end(), t) -
                                tape.Edges.begin());
  } else {
    while (next_ < tape.Edges.size() && tape.Edges[next_] <= t) ++next_;
  }
  last_ = t;
  return static_cast<uint8_t>(tape.StartLevel ^ (next_ & 1));
}
