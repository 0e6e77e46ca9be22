// Random memory, registers and map states for millions of instructions: no
// guest action may reach outside the fixed arrays (run under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"

namespace {

TEST(RandomRun, NoGuestActionLeavesTheArrays) {
  std::mt19937 rng(20261222);
  auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
  CoreHookTable saved = CoreHooks;
  CoreHooks.TtyLogChar = [](uint8_t) {};
  uint64_t total = 0;
  for (int round = 0; round < 100; ++round) {
    ResetMachine();
    for (auto& b : MainMemory) b = byte();
    for (auto& b : VideoMemory) b = byte();
    for (auto& b : Ports) b = byte();
    for (auto& b : KeyboardLines) b = byte();
    for (int32_t* r : {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF}) *r = byte();
    RgSP = static_cast<int32_t>(rng() & 0xFFFF);
    RgPC = static_cast<uint16_t>(rng());
    IntrBLBSEnabled = round & 1;
    const uint64_t before = InstrCounter;
    for (int slice = 0; slice < 50; ++slice) {
      RunCycles(10000);
      Ports[0xC2] = byte();  // flip between both memory maps
      ASSERT_GE(RgA, 0); ASSERT_LE(RgA, 255);
      for (int32_t r : {RgB, RgC, RgD, RgE, RgH, RgL, RgF}) {
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 255);
      }
      ASSERT_GE(RgSP, 0);
      ASSERT_LE(RgSP, 0xFFFF);
    }
    total += InstrCounter - before;
  }
  CoreHooks = saved;
  EXPECT_GT(total, 5'000'000u);
}

}  // namespace
