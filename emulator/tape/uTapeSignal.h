// A tape as the deck sees it: a two-level signal in the computer's own cycles,
// kept as the times at which the level flips. Tape time runs at the real
// machine's clock, so a recording made on a real PK-01 and one made here
// measure the same, whatever speed the emulation is paced at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 20 MHz crystal divided by 9 in the clock generator.
constexpr uint32_t TapeCyclesPerSecond = 2'222'222;

struct TapeSignal {
  uint8_t StartLevel = 0;       // level before the first edge (0 or 1)
  std::vector<uint64_t> Edges;  // ascending cycle times of the level flips
  uint64_t Length = 0;          // cycles; at least the last edge
};

// The level at cycle t.
uint8_t TapeLevelAt(const TapeSignal& tape, uint64_t t);

// The level held until the end of the tape.
inline uint8_t TapeEndLevel(const TapeSignal& tape) {
  return static_cast<uint8_t>(tape.StartLevel ^ (tape.Edges.size() & 1));
}

// Builds a signal by holding levels one after another.
class TapeSignalWriter {
 public:
  explicit TapeSignalWriter(TapeSignal& tape) : tape_(tape) {}
  // Holds `level` for `cycles` from the current end of the tape.
  void Hold(uint8_t level, uint64_t cycles);

 private:
  TapeSignal& tape_;
};

// Playing forwards: the level at ever later times in constant time per call;
// a time before the last one asked searches afresh.
class TapeCursor {
 public:
  uint8_t LevelAt(const TapeSignal& tape, uint64_t t);
  void Reset() { next_ = 0; last_ = 0; }
  // Where it stands, for a machine state; Set takes an index past the edges as their end.
  size_t Next() const { return next_; }
  uint64_t Last() const { return last_; }
  void Set(size_t next, uint64_t last) { next_ = next; last_ = last; }

 private:
  size_t next_ = 0;  // index of the first edge after the last time asked
  uint64_t last_ = 0;
};
