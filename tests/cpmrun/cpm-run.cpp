// cpm-run FILE.COM: runs a CP/M program on the interpreter with all RAM mapped,
// answering BDOS functions 2 and 9, until the program jumps to 0x0000.
// Prints the program's console output, then
//   instructions=N cycles=N seconds=S
// Exit status 0 when the program ended by jumping to 0; 1 on a bad file or
// when it has not ended within the instruction limit; 2 on bad arguments.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/uI8080.h"
#include "core/uI8080Fast.h"

namespace {

constexpr uint16_t BdosEntry = 0xBF00;  // also the top of free memory for the program
constexpr uint64_t DefaultInstructionLimit = 50'000'000'000ULL;

int Usage() {
  std::fprintf(stderr, "usage: cpm-run [--max-instructions N] FILE.COM\n");
  return 2;
}

// Loads the program at 0x0100 below the BDOS; false when it cannot be read or does not fit.
bool LoadCom(const char* path) {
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
  return true;
}

void Bdos() {
  switch (RgC) {
    case 2:
      std::putchar(RgE);
      break;
    case 9:
      for (uint16_t a = static_cast<uint16_t>(RgD * 256 + RgE), n = 0; n < 0xFFFF; ++a, ++n) {
        const uint8_t c = ReadMemory(a);
        if (c == '$') break;
        std::putchar(c);
      }
      break;
    default:
      break;
  }
}

// Ends the run at 0x0000 and answers the BDOS at its entry.
struct CpmStops {
  static constexpr bool kCountsTime = false;
  bool ended = false;
  static bool IsStop(uint16_t pc) { return pc == 0x0000 || pc == BdosEntry; }
  bool Stop() {
    if (RgPC == 0x0000) {
      ended = true;
      return true;
    }
    Bdos();
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t limit = DefaultInstructionLimit;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--max-instructions") == 0 && i + 1 < argc) {
      limit = std::strtoull(argv[++i], nullptr, 10);
    } else if (!path && argv[i][0] != '-') {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (!path) return Usage();

  ResetMachine();
  std::memset(MainMemory, 0, RomBase);
  Ports[0xC2] = 0xFF;  // all RAM mapped
  if (!LoadCom(path)) return 1;
  MainMemory[0x0005] = 0xC3;  // JMP BdosEntry
  MainMemory[0x0006] = BdosEntry & 0xFF;
  MainMemory[0x0007] = BdosEntry >> 8;
  MainMemory[BdosEntry] = 0xC9;  // RET, after the host has answered the call
  RgPC = 0x0100;
  RgSP = BdosEntry;

  const auto started = std::chrono::steady_clock::now();
  uint64_t instructions = 0, cycles = 0;
  CpmStops stops;
  const uint64_t counterBefore = InstrCounter;
  while (!stops.ended && instructions < limit) {
    // Every instruction takes at least 4 cycles, so a budget of 4 n runs at most n.
    const uint64_t n = std::min<uint64_t>(limit - instructions, 500'000'000);
    int32_t ran = 0;
    i8080::Run(stops, static_cast<int32_t>(4 * n), &ran);
    cycles += static_cast<uint64_t>(ran);
    instructions = InstrCounter - counterBefore;
  }
  const bool ended = stops.ended;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!ended) std::printf("\ncpm-run: no end after %" PRIu64 " instructions\n", instructions);
  std::printf("\ninstructions=%" PRIu64 " cycles=%" PRIu64 " seconds=%.3f\n", instructions,
              cycles, seconds);
  return ended ? 0 : 1;
}
