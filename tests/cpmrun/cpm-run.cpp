// cpm-run FILE.COM: runs a CP/M program on the interpreter with all RAM mapped,
// answering BDOS functions 2 and 9, until the program jumps to 0x0000.
// Prints the program's console output, then
//   instructions=N cycles=N seconds=S
// Exit status 0 when the program ended by jumping to 0; 1 on a bad file or
// when it has not ended within the instruction limit; 2 on bad arguments.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CpmHarness.h"

namespace {

constexpr uint64_t DefaultInstructionLimit = 50'000'000'000ULL;

int Usage() {
  std::fprintf(stderr, "usage: cpm-run [--max-instructions N] FILE.COM\n");
  return 2;
}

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
  if (!cpm::Load(path)) return 1;

  const auto started = std::chrono::steady_clock::now();
  const cpm::Result r = cpm::Run(limit, stdout);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!r.ended) std::printf("\ncpm-run: no end after %" PRIu64 " instructions\n", r.instructions);
  std::printf("\ninstructions=%" PRIu64 " cycles=%" PRIu64 " seconds=%.3f\n", r.instructions,
              r.cycles, seconds);
  return r.ended ? 0 : 1;
}
