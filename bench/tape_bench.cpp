// Speed of the cassette deck's signal work: the detector on a long 48 kHz
// recording (x_real: seconds of sound per second of host time; it should stay
// well above 100 for the deck to take a cassette side in a few seconds), the
// decoder, and a ROM load of a 2 KB file through the deck with the machine
// run as fast as fast load runs it (wall_s: host seconds per load).
// Run: ./build/bench/vokbench --benchmark_filter=Tape
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"

namespace {

// A machine-code image of `bytes` data bytes at 0x8000.
std::string Image(size_t bytes) {
  std::string lvt = std::string("LVOV/2.0/\xD0" "BENCH ", 16);
  const unsigned start = 0x8000, end = start + static_cast<unsigned>(bytes) - 1;
  for (unsigned v : {start, end, start}) {
    lvt += static_cast<char>(v & 0xFF);
    lvt += static_cast<char>(v >> 8);
  }
  std::mt19937 random(1);
  for (size_t i = 0; i < bytes; ++i) lvt += static_cast<char>(random());
  return lvt;
}

WavSound NoisyRecording(int rate) {
  TapeSignal tape;
  std::string error;
  AppendTapeImage(Image(2048), tape, error);
  const std::vector<int16_t> square = TapeSignalToSamples(tape, rate);
  WavSound sound;
  sound.SampleRate = rate;
  std::mt19937 random(2);
  std::normal_distribution<float> gauss(0, 0.1f);
  for (size_t n = 0; n < square.size(); ++n)
    sound.Samples.push_back(static_cast<float>(square[n]) / 65536 + gauss(random) +
                            0.2f * static_cast<float>(std::sin(2 * M_PI * 50.0 * static_cast<double>(n) / rate)));
  return sound;
}

void BM_TapeDetector48k(benchmark::State& state) {
  const WavSound sound = NoisyRecording(48000);
  for (auto _ : state) benchmark::DoNotOptimize(TapeSignalFromSound(sound));
  const double seconds = static_cast<double>(sound.Samples.size()) / sound.SampleRate;
  state.counters["x_real"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TapeDetector48k)->Unit(benchmark::kMillisecond);

void BM_TapeDetector48kStereo(benchmark::State& state) {
  WavSound sound = NoisyRecording(48000);
  sound.Left = sound.Samples;
  sound.Right.assign(sound.Samples.size(), 0.0f);
  for (auto _ : state) benchmark::DoNotOptimize(TapeSignalFromSound(sound));
  const double seconds = static_cast<double>(sound.Samples.size()) / sound.SampleRate;
  state.counters["x_real"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TapeDetector48kStereo)->Unit(benchmark::kMillisecond);

// BLOAD of a 2 KB file from the deck, from the command to the ROM's end of load.
void BM_TapeRomLoad2K(benchmark::State& state) {
  TapeSignal tape;
  std::string error;
  const std::string lvt = Image(2048);
  AppendTapeImage(lvt, tape, error);
  for (auto _ : state) {
    state.PauseTiming();
    ResetAndStartRom();
    TapeInsert(tape, "bench");
    IntrBLBSEnabled = 0;
    // BLOAD"" typed as the ROM's own input would hold it is slow to set up;
    // the ROM's loader is entered directly with an empty name.
    for (int i = 0; i < 6; ++i) MainMemory[0xBE8C + i] = ' ';
    state.ResumeTiming();
    RgPC = TrapBload;
    TapePlay();
    while (RgPC != 0xDD61 && RgPC != 0xBEF0 && GetTapeState() == TapeState::Playing) RunCycles(68'500);
    state.PauseTiming();
    if (lvt.compare(22, 2048, reinterpret_cast<const char*>(MainMemory + 0x8000), 2048) != 0) {
      state.SkipWithError("the ROM did not load the file");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TapeRomLoad2K)->Unit(benchmark::kMillisecond);

}  // namespace
