// The key queue: fast press and release pairs reach the matrix in order, each
// key held two frames and up two frames before it is pressed again.
#include <gtest/gtest.h>

#include <string>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"

namespace {

class KeyQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultKeyTables();
    ResetMachine();
    ClearKeyQueue();
  }
  // Which of the test's letters the matrix holds now.
  static std::string Held() {
    std::string held;
    if (KeyboardLines[6] & 0x10) held += 'A';  // line 6 bit 4
    if (KeyboardLines[3] & 0x02) held += 'B';  // line 3 bit 1
    return held.empty() ? "-" : held;
  }
  // The matrix after each of `frames` frames: "A A B B -".
  static std::string Frames(int frames) {
    std::string seen = Held();
    for (int i = 0; i < frames; ++i) {
      ++FrameCounter;
      PumpKeyQueue();
      seen.push_back(' ');
      seen.append(Held());
    }
    return seen;
  }
};

TEST_F(KeyQueueTest, FastPairsArriveInOrderEachHeldTwoFrames) {
  QueueKeyDown('A');
  QueueKeyUp('A');
  QueueKeyDown('B');
  QueueKeyUp('B');
  EXPECT_EQ(Frames(5), "A A B B - -");
  EXPECT_EQ(KeyQueueLength(), 0);
}

TEST_F(KeyQueueTest, TheSameKeyTwiceIsLetGoBetween) {
  for (int i = 0; i < 2; ++i) {
    QueueKeyDown('A');
    QueueKeyUp('A');
  }
  EXPECT_EQ(Frames(7), "A A - - A A - -");
}

TEST_F(KeyQueueTest, SlowKeysPassAtOnceAndHeldKeysStay) {
  QueueKeyDown('A');
  EXPECT_EQ(Held(), "A");  // nothing waits: at once
  Frames(5);
  QueueKeyDown('B');  // a second key while the first is held
  EXPECT_EQ(Held(), "AB");
  QueueKeyDown('A');  // the host's auto-repeat
  QueueKeyUp('A');
  EXPECT_EQ(Held(), "B");
  EXPECT_EQ(Frames(2), "B B B");
  QueueKeyUp('B');
  EXPECT_EQ(Held(), "-");
}

TEST_F(KeyQueueTest, AFullQueuePassesTheOldestOnAndClearingForgetsAll) {
  for (int i = 0; i < KeyQueueCapacity + 10; ++i) {
    QueueKeyDown(i % 2 ? 'A' : 'B');
    QueueKeyUp(i % 2 ? 'A' : 'B');
  }
  EXPECT_EQ(KeyQueueLength(), KeyQueueCapacity);
  ClearKeyQueue();
  ReleaseAllKeys();
  EXPECT_EQ(KeyQueueLength(), 0);
  EXPECT_EQ(Frames(1), "- -");
}

}  // namespace
