// Rewind on a real game: a state 10 seconds back is the machine as it was
// then, the ring keeps 60 seconds, and running on from a rewound state drops
// the later ones.
#include <gtest/gtest.h>

#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {
void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    RunCycles(68500);
    ++FrameCounter;
    RewindRecordFrame();
  }
}
}  // namespace

TEST(Rewind, TenSecondsBackIsTheMachineAsItWasThen) {
  VOK_SKIP_WITHOUT_SHARED();
  BootMachine();
  ASSERT_TRUE(LoadFromFile(SharedPath("software/aerocobra.sav")));
  StartGameFromTitle();  // the game plays: the picture and memory change all the time
  ClearRewind();
  FrameCounter = 1000;
  Frames(1);  // the first state
  Frames(499);
  Frames(1);  // a state at this frame: 500 frames = 20 steps before the last one below
  const MachineCopy then = CaptureMachine();
  Frames(500);
  ASSERT_NE(CaptureMachine(), then);
  EXPECT_EQ(RewindStates(), 41);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(RewindStepBack()) << i;
  EXPECT_EQ(CaptureMachine(), then) << DescribeDifference(CaptureMachine(), then);
  EXPECT_EQ(RewindPosition(), 20);
  ASSERT_TRUE(RewindStepForward());
  ASSERT_TRUE(RewindStepBack());
  EXPECT_EQ(CaptureMachine(), then);

  // Running on from there: the 20 later states are gone, new ones follow.
  Frames(1);
  EXPECT_EQ(RewindStates(), 21);
  EXPECT_EQ(RewindPosition(), 0);
  while (RewindStepBack()) {
  }
  EXPECT_EQ(RewindPosition(), 21);  // the oldest, behind the pause point kept on top
  while (RewindStepForward()) {
  }
  EXPECT_EQ(RewindPosition(), 0);
}

TEST(Rewind, TheRingHoldsSixtySecondsAndNoMore) {
  NopMachine();
  ClearRewind();
  FrameCounter = 0;
  for (int i = 0; i < 5000; ++i) {  // 100 seconds
    MainMemory[0x8000] = static_cast<uint8_t>(i / RewindEveryFrames);
    ++FrameCounter;
    RewindRecordFrame();
  }
  EXPECT_EQ(RewindStates(), RewindDepth);
  int steps = 0;
  while (RewindStepBack()) ++steps;
  EXPECT_EQ(steps, RewindDepth - 1);
  // The pause point went on top of the full ring and its oldest state went.
  EXPECT_EQ(MainMemory[0x8000], static_cast<uint8_t>(5000 / RewindEveryFrames - RewindDepth + 1));
}
