// The key queue and the keyboard's modifier hold: keys typed at any pace reach
// the ROM once each and in order. The matrix rules are checked frame by frame;
// the timings people and programs type with are checked on the real ROM by
// what it echoes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uI8080.h"
#include "input/uKeyboardReads.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "input/uKeyScript.h"
#include "input/uKeyboard.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

constexpr uint8_t Shift = 0x10;

class KeyQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultKeyTables();
    ResetMachine();
    ClearKeyQueue();
    ReleaseAllKeys();
    // A game of its own reads the keyboard: the keys go by frames.
    KeyboardEverRead = true;
    KeyboardReaderPC = 0x4000;
  }
  // Which of the test's letters the matrix holds now.
  static std::string Held() {
    std::string held;
    if (KeyboardLines[6] & 0x10) held += 'A';  // line 6 bit 4
    if (KeyboardLines[3] & 0x02) held += 'B';  // line 3 bit 1
    return held.empty() ? "-" : held;
  }
  // The matrix after each of `frames` frames: "A A - - B B".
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

TEST_F(KeyQueueTest, FastPairsArriveInOrderHeldTwoFramesWithTwoFramesBetween) {
  QueueKeyDown('A');
  QueueKeyUp('A');
  QueueKeyDown('B');
  QueueKeyUp('B');
  EXPECT_EQ(Frames(7), "A A - - B B - -");
  EXPECT_EQ(KeyQueueLength(), 0);
}

TEST_F(KeyQueueTest, TheSameKeyTwiceIsLetGoBetween) {
  for (int i = 0; i < 2; ++i) {
    QueueKeyDown('A');
    QueueKeyUp('A');
  }
  EXPECT_EQ(Frames(7), "A A - - A A - -");
}

TEST_F(KeyQueueTest, AnOverlappingPressWaitsForTheReleaseButKeysHeldLongCombine) {
  QueueKeyDown('A');
  QueueKeyDown('B');  // rolled over while A is just down
  EXPECT_EQ(Held(), "A");
  QueueKeyUp('A');  // the release goes ahead of the waiting press
  QueueKeyUp('B');
  EXPECT_EQ(Frames(7), "A A - - B B - -");

  QueueKeyDown('A');
  Frames(static_cast<int>(KeyGapFrames + KeyRolloverFrames));
  QueueKeyDown('B');  // a second key while the first is held long: both
  EXPECT_EQ(Held(), "AB");
  QueueKeyDown('A');  // the host's auto-repeat
  QueueKeyUp('A');
  EXPECT_EQ(Held(), "B");
  EXPECT_EQ(Frames(2), "B B B");
  QueueKeyUp('B');
  EXPECT_EQ(Held(), "-");
}

TEST_F(KeyQueueTest, ShiftStaysDownUntilTheKeyPressedUnderItIsReleased) {
  const auto shiftHeld = [] { return (KeyboardLines[7] & 0x01) != 0; };
  KeyDown(Shift);
  KeyDown('A');
  KeyUp(Shift);
  EXPECT_TRUE(shiftHeld());
  EXPECT_TRUE(ModifierReleasePending());
  KeyUp('A');
  EXPECT_FALSE(shiftHeld());
  EXPECT_FALSE(ModifierReleasePending());
  // A key pressed before Shift does not hold it.
  KeyDown('A');
  KeyDown(Shift);
  KeyUp(Shift);
  EXPECT_FALSE(shiftHeld());
  KeyUp('A');
  // Shift pressed again while its release waits is simply down.
  KeyDown(Shift);
  KeyDown('B');
  KeyUp(Shift);
  KeyDown(Shift);
  KeyUp('B');
  EXPECT_TRUE(shiftHeld());
  KeyUp(Shift);
  EXPECT_FALSE(shiftHeld());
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

// ---- on the ROM: what it echoes at the BASIC prompt

struct TimedKey {
  int ms;  // since the start, at 50 frames a second
  uint8_t key;
  bool down;
};

// Runs the booted ROM through the events, each queued in the frame its time
// falls in, and returns what the ROM printed.
std::string TypedThroughQueue(const std::vector<TimedKey>& events) {
  SetDefaultKeyTables();
  BootMachine();
  ClearKeyQueue();
  ReleaseAllKeys();
  StartRecordingOutput();
  size_t next = 0;
  const int lastMs = events.empty() ? 0 : events.back().ms;
  for (int frame = 0; frame * 20 <= lastMs + 1000 || next < events.size() || KeyQueueLength() > 0;
       ++frame) {
    while (next < events.size() && events[next].ms < (frame + 1) * 20) {
      const TimedKey& e = events[next++];
      if (e.down)
        QueueKeyDown(e.key);
      else
        QueueKeyUp(e.key);
    }
    PumpKeyQueue();
    RunCycles(68500);
    ++FrameCounter;
  }
  StopRecordingOutput();
  return RecordedOutput();
}

// Each character pressed and released, `step` ms between all events.
std::vector<TimedKey> Typed(const std::string& text, int step, int start = 0) {
  std::vector<TimedKey> events;
  int t = start;
  for (char c : text) {
    const uint8_t key = c == ' ' ? 0x20 : static_cast<uint8_t>(c);
    events.push_back({t, key, true});
    events.push_back({t += step, key, false});
    t += step;
  }
  return events;
}

TEST(KeyTimingsOnTheRom, EveryTimingTypesEachCharacterOnceInOrder) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    const char* name;
    std::vector<TimedKey> events;
    const char* echo;
  };
  std::vector<Case> cases = {
      {"Shift let go 25 ms before the key",
       {{0, Shift, true}, {80, '2', true}, {180, Shift, false}, {205, '2', false}},
       "\""},
      {"Shift let go 50 ms before the key",
       {{0, Shift, true}, {80, '2', true}, {180, Shift, false}, {230, '2', false}},
       "\""},
      {"a program's Shift+2, key released first",
       {{0, Shift, true}, {1, '2', true}, {2, '2', false}, {3, Shift, false}},
       "\""},
      {"a program's Shift+2, Shift released first",
       {{0, Shift, true}, {1, '2', true}, {2, Shift, false}, {3, '2', false}},
       "\""},
      {"fast typing, 5 ms between events",
       Typed("PRINT 1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ", 5), "PRINT 1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"two keys overlapping",
       {{0, 'X', true}, {30, 'Y', true}, {60, 'X', false}, {90, 'Y', false}},
       "XY"},
  };
  // One key's release and the next one's press in the same frame, at each
  // place within the frame.
  for (int offset = 0; offset < 20; offset += 4) {
    std::vector<TimedKey> events;
    int t = offset;
    for (char c : std::string("XYZ")) {
      events.push_back({t, static_cast<uint8_t>(c), true});
      t += 40;
      events.push_back({t, static_cast<uint8_t>(c), false});
    }
    cases.push_back({"release and press in one frame", events, "XYZ"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypedThroughQueue(c.events), c.echo);
  }
}

TEST(KeyTimingsOnTheRom, AScriptedShiftLetGoBeforeItsKeyTypesTheShiftedCharacter) {
  VOK_SKIP_WITHOUT_ROM();
  // shift@10+5 with 2 pressed four frames later and held past Shift's release.
  for (long hold : {2L, 3L, 5L}) {
    SCOPED_TRACE(hold);
    std::vector<ScriptedKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("shift@10+5 2@14+" + std::to_string(hold), keys, error)) << error;
    SetDefaultKeyTables();
    BootMachine();
    ReleaseAllKeys();
    StartRecordingOutput();
    for (long frame = 0; frame < 100; ++frame) {
      ApplyKeyScript(keys, frame);
      RunCycles(68500);
    }
    StopRecordingOutput();
    EXPECT_EQ(RecordedOutput(), "\"");
  }
}

}  // namespace
