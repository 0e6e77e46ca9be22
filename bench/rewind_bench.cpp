// Cost of rewind's recording: one whole-machine state taken every half second.
// core_share is the host time it takes per emulated second (two states), shown
// as a time: 10 ms would be 1 % of a core; it should stay far below that.
// Run: ./build/bench/vokbench --benchmark_filter=Rewind
#include <benchmark/benchmark.h>

#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"

namespace {

void RewindTakeState(benchmark::State& state) {
  ResetMachine();
  ClearRewind();
  for (auto _ : state) {
    FrameCounter += RewindEveryFrames;  // each call is due: a state is copied
    RewindRecordFrame();
  }
  state.counters["states_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
  // 2 states a second at 50 frames a second: share = 2 / (states a second the host manages).
  state.counters["core_share"] = benchmark::Counter(
      2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RewindTakeState);

}  // namespace
