// The CP/M machine of cpm-run, shared with the benchmarks: a program at 0x0100
// with all RAM mapped, BDOS functions 2 and 9 answered at 0xBF00, the end when
// the program jumps to 0x0000. It runs through the fast loop like the ROM does.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/uI8080.h"
#include "core/uI8080Fast.h"

namespace cpm {

constexpr uint16_t BdosEntry = 0xBF00;  // also the top of free memory for the program

// Resets the machine, loads the program and points PC at it; false (with a
// message on standard error) when it cannot be read or does not fit.
inline bool Load(const char* path) {
  ResetMachine();
  std::memset(MainMemory, 0, RomBase);
  Ports[0xC2] = 0xFF;  // all RAM mapped
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "cpm-run: cannot open %s: %s\n", path, std::strerror(errno));
    return false;
  }
  constexpr size_t room = BdosEntry - 0x0100;
  const size_t got = std::fread(MainMemory + 0x0100, 1, room, f);
  const bool tooLong = std::fgetc(f) != EOF;
  std::fclose(f);
  if (got == 0 || tooLong) {
    std::fprintf(stderr, "cpm-run: %s is %s\n", path, got == 0 ? "empty" : "too large");
    return false;
  }
  MainMemory[0x0005] = 0xC3;  // JMP BdosEntry
  MainMemory[0x0006] = BdosEntry & 0xFF;
  MainMemory[0x0007] = BdosEntry >> 8;
  MainMemory[BdosEntry] = 0xC9;  // RET, after the host has answered the call
  RgPC = 0x0100;
  RgSP = BdosEntry;
  return true;
}

// Console output goes to `out` (nothing when null).
inline void Bdos(std::FILE* out) {
  if (!out) return;
  switch (RgC) {
    case 2:
      std::fputc(RgE, out);
      break;
    case 9:
      for (uint16_t a = static_cast<uint16_t>(RgD * 256 + RgE), n = 0; n < 0xFFFF; ++a, ++n) {
        const uint8_t c = ReadMemory(a);
        if (c == '$') break;
        std::fputc(c, out);
      }
      break;
    default:
      break;
  }
}

// Ends the run at 0x0000 and answers the BDOS at its entry.
struct Stops {
  static constexpr bool kCountsTime = false;
  std::FILE* out;
  bool ended = false;
  static VOK_INLINE bool IsStop(uint16_t pc) { return pc == 0x0000 || pc == BdosEntry; }
  bool Stop() {
    if (RgPC == 0x0000) {
      ended = true;
      return true;
    }
    Bdos(out);
    return false;
  }
};

struct Result {
  uint64_t instructions = 0, cycles = 0;
  bool ended = false;
};

// Runs the loaded program for at most `limit` instructions (with the stops of
// policy S, a Stops or one made from it).
template <class S = Stops>
inline Result Run(uint64_t limit, std::FILE* out) {
  Result r;
  S stops{out};
  const uint64_t counterBefore = InstrCounter;
  while (!stops.ended && r.instructions < limit) {
    // Every instruction takes at least 4 cycles, so a budget of 4 n runs at most n.
    const uint64_t n = std::min<uint64_t>(limit - r.instructions, 500'000'000);
    int32_t ran = 0;
    i8080::Run(stops, static_cast<int32_t>(4 * n), &ran);
    r.cycles += static_cast<uint64_t>(ran);
    r.instructions = InstrCounter - counterBefore;
  }
  r.ended = stops.ended;
  return r;
}

}  // namespace cpm
