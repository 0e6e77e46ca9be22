// Speed of the machine core: frames of the real ROM and a tight instruction mix.
// Run: ./build/bench/vokbench
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "video/uScreen.h"

namespace {

void BootedRom() {
  ResetMachine();
  RunCycles(11'000'000);
}

// One frame of the booted ROM waiting in its keyboard loop (68,500 cycles).
void BM_RomIdleFrame(benchmark::State& state) {
  BootedRom();
  for (auto _ : state) RunCycles(68'500);
  state.counters["emulated_x"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 50.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RomIdleFrame);

// The ROM's whole start-up: reset and 11,000,000 cycles.
void BM_RomBoot(benchmark::State& state) {
  for (auto _ : state) BootedRom();
}
BENCHMARK(BM_RomBoot)->Unit(benchmark::kMillisecond);

// Arithmetic, memory and branch instructions in a loop, counted in instructions per second.
void BM_InstructionMix(benchmark::State& state) {
  ResetMachine();
  Ports[0xC2] = 0xFF;
  const uint8_t loop[] = {
      0x21, 0x00, 0x20,  // LXI H,2000
      0x06, 0x00,        // MVI B,0
      0x7E,              // L: MOV A,M
      0x80,              // ADD B
      0x77,              // MOV M,A
      0x23,              // INX H
      0x05,              // DCR B
      0xC2, 0x05, 0x10,  // JNZ L
      0xC3, 0x00, 0x10,  // JMP 1000
  };
  std::memcpy(MainMemory + 0x1000, loop, sizeof loop);
  RgPC = 0x1000;
  const uint64_t before = InstrCounter;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      PrefetchInstruction();
      ExecuteInstruction();
    }
  }
  state.counters["instructions"] = benchmark::Counter(
      static_cast<double>(InstrCounter - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstructionMix);

// Drawing a frame in which a quarter of the video bytes changed.
void BM_UpdatePicturePartial(benchmark::State& state) {
  BuildColourTable();
  uint8_t v = 0;
  for (auto _ : state) {
    ++v;
    for (int a = 0; a < VideoMemorySize; a += 4) VideoMemory[a] = v;
    UpdatePicture();
  }
}
BENCHMARK(BM_UpdatePicturePartial);

}  // namespace

BENCHMARK_MAIN();
