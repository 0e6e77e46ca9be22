// Turbo running: whole frames, counted, and nothing while paused.
#include <gtest/gtest.h>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "vok_test_support.h"

namespace {

class TurboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    voktest::NopMachine();
    RgPC = 0x1000;
    RunMode = 1;
    Paused = 0;
    CyclesPerFrame = 68500;
  }
  void TearDown() override { Paused = 0; }
};

TEST_F(TurboTest, RunsWholeFramesAndCountsThem) {
  const uint64_t frames = FrameCounter, cycles = EmulatedCycles();
  const int ran = RunTurboFrames(0);  // a spent budget still runs one frame
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(FrameCounter, frames + 1);
  // each budget carries the overshoot of its last instruction (at most 18 cycles)
  EXPECT_NEAR(static_cast<double>(EmulatedCycles() - cycles), 68500.0, 18.0);

  const int more = RunTurboFrames(20'000'000);
  EXPECT_GE(more, 1);
  EXPECT_EQ(FrameCounter, frames + 1 + more);
  EXPECT_NEAR(static_cast<double>(EmulatedCycles() - cycles), 68500.0 * (1 + more), 18.0);
}

TEST_F(TurboTest, PausedMachineStaysWhereItIs) {
  Paused = 1;
  const uint64_t cycles = EmulatedCycles();
  RunTurboFrames(0);
  EXPECT_EQ(EmulatedCycles(), cycles);
}

}  // namespace
