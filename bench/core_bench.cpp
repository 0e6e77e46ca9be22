// Speed of the machine core: the real ROM's start-up and idle frames, the 8080
// exerciser through the CP/M harness, a tight instruction mix and the renderer.
// Run: ./build/bench/vokbench
// Counters: instr/s executed instructions per second; emulated_MHz cycles per
// second in millions; x_real how many times faster than the real computer
// (68,500 cycles a frame, 50 frames a second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "CpmHarness.h"
#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "video/uScreen.h"
#include "debug/uWatch.h"
#include "machine/uMachineState.h"

namespace {

constexpr double RealCyclesPerSecond = 68'500.0 * 50;

void ReportSpeed(benchmark::State& state, uint64_t instructions, uint64_t cycles) {
  using benchmark::Counter;
  state.counters["instr/s"] = Counter(static_cast<double>(instructions), Counter::kIsRate);
  state.counters["emulated_MHz"] = Counter(static_cast<double>(cycles) / 1e6, Counter::kIsRate);
  state.counters["x_real"] =
      Counter(static_cast<double>(cycles) / RealCyclesPerSecond, Counter::kIsRate);
}

// The ROM's whole start-up: reset and its start-up run.
void BM_RomBoot(benchmark::State& state) {
  uint64_t instructions = 0, cycles = 0;
  for (auto _ : state) {
    const uint64_t before = InstrCounter;
    ResetAndStartRom();
    instructions += InstrCounter - before;
    cycles += RomStartCycles;
  }
  ReportSpeed(state, instructions, cycles);
}
BENCHMARK(BM_RomBoot)->Unit(benchmark::kMillisecond);

// One frame of the booted ROM waiting in its keyboard loop (68,500 cycles).
void BM_RomIdleFrame(benchmark::State& state) {
  ResetAndStartRom();
  const uint64_t before = InstrCounter;
  for (auto _ : state) RunCycles(68'500);
  ReportSpeed(state, InstrCounter - before, static_cast<uint64_t>(state.iterations()) * 68'500);
}
BENCHMARK(BM_RomIdleFrame)->Unit(benchmark::kMicrosecond);

// The same with a breakpoint the ROM never reaches: the loop then looks at the
// stop map before every instruction.
// The whole machine state saved into a buffer and put back (the library's
// VokSaveState and VokLoadState, a save slot, a rewind step), no file.
void BM_StateRoundTrip(benchmark::State& state) {
  ResetAndStartRom();
  std::vector<uint8_t> buffer(MachineStateSize());
  std::string why;
  for (auto _ : state) {
    const size_t n = SaveMachineState(buffer.data(), buffer.size());
    if (!LoadMachineState(buffer.data(), n, why)) state.SkipWithError(why.c_str());
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_StateRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RomIdleFrameOneBreakpoint(benchmark::State& state) {
  ResetAndStartRom();
  SetStopAddressBits(0x0100, 0x01, true);
  StopBeforeInstruction = [] { return true; };
  const uint64_t before = InstrCounter;
  for (auto _ : state) RunCycles(68'500);
  ReportSpeed(state, InstrCounter - before, static_cast<uint64_t>(state.iterations()) * 68'500);
  SetStopAddressBits(0x0100, 0x01, false);
  StopBeforeInstruction = nullptr;
}
BENCHMARK(BM_RomIdleFrameOneBreakpoint)->Unit(benchmark::kMicrosecond);

// The same with a write watchpoint on a page the ROM's idle loop never
// touches: the loop tests the watched pages before each data access only.
void BM_RomIdleFrameUntouchedWatchpoint(benchmark::State& state) {
  ResetAndStartRom();
  std::string error;
  AddWatchpoint(0x0100, 1, WatchWrite, error);
  const uint64_t before = InstrCounter;
  for (auto _ : state) RunCycles(68'500);
  ReportSpeed(state, InstrCounter - before, static_cast<uint64_t>(state.iterations()) * 68'500);
  ClearWatchpoints();
}
BENCHMARK(BM_RomIdleFrameUntouchedWatchpoint)->Unit(benchmark::kMicrosecond);

// A watchpoint on the idle loop's stack page, on a byte below what the stack
// reaches: every call, return, push and pop there takes the single step.
void BM_RomIdleFrameWatchpointOnTheStackPage(benchmark::State& state) {
  ResetAndStartRom();
  const uint16_t page = static_cast<uint16_t>((RgSP - 16) & 0xFF00);
  std::string error;
  AddWatchpoint(page, 1, WatchReadWrite, error);
  const uint64_t before = InstrCounter;
  for (auto _ : state) RunCycles(68'500);
  if (DebugStopped) state.SkipWithError("the watched byte was touched");
  ReportSpeed(state, InstrCounter - before, static_cast<uint64_t>(state.iterations()) * 68'500);
  ClearWatchpoints();
  DebugStopped = 0;
}
BENCHMARK(BM_RomIdleFrameWatchpointOnTheStackPage)->Unit(benchmark::kMicrosecond);

// A frame of the Real machine preset (45,511 cycles with the RAM's wait
// states, which the loop adds to each instruction's cycles).
void BM_RomIdleFrameRealMachine(benchmark::State& state) {
  ResetAndStartRom();
  SetSpeedPreset(SpeedPreset::RealMachine);
  const uint64_t before = InstrCounter;
  for (auto _ : state) RunCycles(RealMachineFreqPerFrame);
  ReportSpeed(state, InstrCounter - before,
              static_cast<uint64_t>(state.iterations()) * RealMachineFreqPerFrame);
  SetSpeedPreset(SpeedPreset::Default);
}
BENCHMARK(BM_RomIdleFrameRealMachine)->Unit(benchmark::kMicrosecond);

// The CP/M harness's stops found through the stop map, as RunCycles finds the
// traps and breakpoints while one is set.
struct StopsFromTheMap : cpm::Stops {
  static VOK_INLINE bool IsStop(uint16_t pc) { return StopAddresses[pc] != 0; }
  bool Stop() {
    if (RgPC != 0x0000 && RgPC != cpm::BdosEntry) return false;  // a breakpoint's question
    return cpm::Stops::Stop();
  }
};

template <class S>
void RunExm(benchmark::State& state) {
  const std::string path = std::string(VOKEMU_SHARED_DIR) + "/cpu-tests/8080EXM.COM";
  uint64_t instructions = 0, cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!cpm::Load(path.c_str())) {
      state.SkipWithError("8080EXM.COM not found");
      return;
    }
    state.ResumeTiming();
    const cpm::Result r = cpm::Run<S>(200'000'000, nullptr);
    instructions += r.instructions;
    cycles += r.cycles;
  }
  ReportSpeed(state, instructions, cycles);
}

// 8080EXM with one breakpoint it never reaches (0xF000), through the stop map.
void BM_Cpm8080ExmOneBreakpoint(benchmark::State& state) {
  for (uint16_t a : {uint16_t{0x0000}, cpm::BdosEntry, uint16_t{0xF000}})
    SetStopAddressBits(a, 0x01, true);
  RunExm<StopsFromTheMap>(state);
  for (uint16_t a : {uint16_t{0x0000}, cpm::BdosEntry, uint16_t{0xF000}})
    SetStopAddressBits(a, 0x01, false);
}
BENCHMARK(BM_Cpm8080ExmOneBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 8080 exerciser's first 200 million instructions, as cpm-run runs them.
void BM_Cpm8080Exm(benchmark::State& state) { RunExm<cpm::Stops>(state); }
BENCHMARK(BM_Cpm8080Exm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arithmetic, memory and branch instructions in a loop, one single step at a time.
void BM_InstructionMixSingleStep(benchmark::State& state) {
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
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(InstrCounter - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstructionMixSingleStep);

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

// A frame of a game: a sprite of 8 lines of 2 bytes moved, the rest as it was.
void BM_UpdatePictureSprite(benchmark::State& state) {
  BuildColourTable();
  UpdatePicture();
  uint8_t v = 0;
  for (auto _ : state) {
    ++v;
    for (int line = 0; line < 8; ++line) {
      VideoMemory[(100 + line) * 64 + 20] = v;
      VideoMemory[(100 + line) * 64 + 21] = v;
    }
    UpdatePicture();
  }
}
BENCHMARK(BM_UpdatePictureSprite);

// The frame of an idle machine: nothing changed, as in BASIC waiting for a key.
void BM_UpdatePictureUnchanged(benchmark::State& state) {
  BuildColourTable();
  UpdatePicture();
  for (auto _ : state) UpdatePicture();
}
BENCHMARK(BM_UpdatePictureUnchanged);

}  // namespace

BENCHMARK_MAIN();
