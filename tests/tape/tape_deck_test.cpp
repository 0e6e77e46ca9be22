// The deck's mechanics at the ports: nothing happens without a running tape,
// bit 4 of port C2 follows the tape in emulated time, bit 0 is recorded, and a
// saved recording gives a WAV file and the tape images found on it.
#include <gtest/gtest.h>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "io/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeEncode.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

class TapeDeck : public testing::Test {
 protected:
  void SetUp() override {
    TapeEject();
    // With the accumulator at 0, emulated time is CycleBase alone, which lets At() set the clock
    // directly.
    CycleAccumulator = 0;
    CycleBase = 1'000'000;
  }
  // The deck is global, so a tape left in it would reach the next test.
  void TearDown() override { TapeEject(); }
  // Moves the clock without running an instruction. The tests start at 1,000,000, so At(1'002'000)
  // is 2000 cycles later.
  static void At(uint64_t cycle) { CycleBase = cycle; }
  static int TapeBit() { return (ReadPort(0xC2) >> 4) & 1; }
};

// The level flips at each edge: 0 up to 1000, 1 up to 3000, 0 up to 3500, then 1 until the end at
// 5000.
TapeSignal Pulses() {
  TapeSignal t;
  t.StartLevel = 0;
  t.Edges = {1000, 3000, 3500};
  t.Length = 5000;
  return t;
}

}  // namespace

TEST_F(TapeDeck, WithoutARunningTapeThePortsAreThePlainLatch) {
  Ports[0xC2] = 0x12;
  EXPECT_EQ(ReadPort(0xC2), 0x12);
  WritePort(0xC2, 0x03);
  EXPECT_EQ(GetTapeState(), TapeState::Empty);
  TapeInsert(Pulses(), "p");
  // A playing tape would be at 2000 here, where its level is 1, and the port would read 0x13
  // instead of 0x03.
  At(1'002'000);
  EXPECT_EQ(ReadPort(0xC2), 0x03) << "inserted but stopped";
  EXPECT_EQ(TapeContents().Edges, Pulses().Edges);
}

TEST_F(TapeDeck, PlayingTapeDrivesBitFourInEmulatedTime) {
  TapeInsert(Pulses(), "p");
  // With all latch bits set, a 0 in bit 4 can only come from the tape.
  Ports[0xC2] = 0xFF;
  TapePlay();
  // Samples each edge and the cycle before it: an edge counts from its own cycle, so 999 still
  // reads 0 and 1000 reads 1.
  const struct {
    uint64_t at;
    int bit;
  } table[] = {{0, 0}, {999, 0}, {1000, 1}, {2999, 1}, {3000, 0}, {3499, 0}, {3500, 1}, {4999, 1}};
  for (const auto& row : table) {
    At(1'000'000 + row.at);
    EXPECT_EQ(TapeBit(), row.bit) << row.at;
    EXPECT_EQ(ReadPort(0xC2) | 0x10, 0xFF) << "the other bits are the latch";
  }
  // Stop, let time pass, play on from where it stopped.
  At(1'002'000);
  TapeStop();
  EXPECT_EQ(TapePosition(), 2000u);
  // Seven million cycles pass while the deck is stopped, and none may count: 1000 cycles after
  // Play the position is 2000 + 1000 = 3000.
  At(9'000'000);
  TapePlay();
  At(9'001'000);
  EXPECT_EQ(TapePosition(), 3000u);
  EXPECT_EQ(TapeBit(), 0);
  // 3000 cycles after Play the tape reaches 2000 + 3000 = 5000, its length.
  At(9'003'000);
  EXPECT_EQ(GetTapeState(), TapeState::Stopped) << "the deck stops at the end of the tape";
  EXPECT_EQ(TapePosition(), 5000u);
  TapeRewind();
  TapePlay();
  At(9'010'000);
  // Its value does not matter; the port read is what takes the deck past the end.
  TapeBit();
  EXPECT_EQ(GetTapeState(), TapeState::Stopped) << "also when the computer reads past the end";
  TapeRewind();
  EXPECT_EQ(TapePosition(), 0u);
}

TEST_F(TapeDeck, RecordingKeepsTheChangesOfBitZero) {
  Ports[0xC2] = 0x02;
  TapeRecord();
  EXPECT_EQ(GetTapeState(), TapeState::Recording);
  // Bit 0 goes 1, 1, 0, 1, 0. The repeated 0x03 at 150 makes no edge, and 0xFD at 700 counts for
  // its bit 0 alone, although other bits change too.
  const struct {
    uint64_t at;
    uint8_t value;
  } writes[] = {{100, 0x03}, {150, 0x03}, {400, 0x02}, {700, 0xFD}, {900, 0x00}};
  for (const auto& w : writes) {
    At(1'000'000 + w.at);
    WritePort(0xC2, w.value);
    WritePort(0xD2, 0x01);  // other ports record nothing
  }
  At(1'001'000);
  TapeStop();
  const TapeSignal& t = TapeContents();
  EXPECT_EQ(t.StartLevel, 0);
  EXPECT_EQ(t.Edges, (std::vector<uint64_t>{100, 400, 700, 900}));
  EXPECT_EQ(t.Length, 1000u);
  // Recording again from the middle replaces the rest.
  TapeRewind();
  // Playing 500 cycles puts the deck at 500. Recording from there keeps the edges at 100 and 400
  // and drops 700 and 900; the write 100 cycles later gives 600, and the stop at 200 gives the
  // length 700.
  TapePlay();
  At(1'001'500);
  TapeStop();
  Ports[0xC2] = 0x02;
  At(2'000'000);
  TapeRecord();
  At(2'000'100);
  WritePort(0xC2, 0x01);
  At(2'000'200);
  TapeStop();
  EXPECT_EQ(TapeContents().Edges, (std::vector<uint64_t>{100, 400, 600}));
  EXPECT_EQ(TapeContents().Length, 700u);
}

TEST_F(TapeDeck, SavedRecordingIsASoundFileAndTheImagesOnIt) {
  VOK_SKIP_WITHOUT_SHARED();
  TapeSignal tape;
  std::string error;
  const std::string a = ReadBytes(SharedPath("software/xdev-asmtest.lvt"));
  const std::string b = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  ASSERT_TRUE(AppendTapeImage(a, tape, error));
  TempDir dir;
  TapeInsert(tape, "one");
  TapeSaveResult one = TapeSaveRecording(dir / "one.wav");
  // A single image takes the WAV file's name; two get -1 and -2 added, in tape order.
  EXPECT_EQ(one.ImagePaths, std::vector<std::string>{dir / "one.lvt"});
  EXPECT_EQ(ReadBytes(dir / "one.lvt"), a);
  ASSERT_TRUE(AppendTapeImage(b, tape, error));
  TapeInsert(tape, "two");
  TapeSaveResult two = TapeSaveRecording(dir / "two.wav");
  EXPECT_EQ(two.ImagePaths, (std::vector<std::string>{dir / "two-1.lvt", dir / "two-2.lvt"}));
  EXPECT_EQ(ReadBytes(dir / "two-2.lvt"), b);
  WavSound sound;
  ASSERT_TRUE(ReadWavFile(dir / "two.wav", sound, error)) << error;
  EXPECT_EQ(sound.SampleRate, 44100);

  // The saved sound plays back as a tape with the same files.
  ASSERT_TRUE(TapeInsertFile(dir / "two.wav", error)) << error;
  EXPECT_EQ(TapeName(), "two.wav");
  // The deck now holds a signal read from sound, so matching images show that the bytes survive
  // the way through the WAV file.
  TapeSaveResult again = TapeSaveRecording(dir / "again.wav");
  EXPECT_TRUE(again.Messages.empty());
  EXPECT_EQ(ReadBytes(dir / "again-1.lvt"), a);
  EXPECT_EQ(ReadBytes(dir / "again-2.lvt"), b);
}

TEST_F(TapeDeck, FilesThatAreNoTapeLeaveTheDeckAsItWas) {
  TempDir dir;
  std::vector<int16_t> samples(22050, 500);
  WriteWavFile(dir / "good.wav", samples, 22050);
  const std::string good = ReadBytes(dir / "good.wav");
  // Thirty bytes end inside the WAV header, before any sample.
  WriteBytes(dir / "cut.wav", good.substr(0, 30));
  WriteBytes(dir / "text.bas", "10 PRINT 1\r\n");
  // The literal is split because \xD0AB would be read as one hex escape. The 12 bytes are fewer
  // than the 16 that come before the data in a tape image.
  WriteBytes(dir / "short.lvt", "LVOV/2.0/\xD0" "AB");
  // Something must be in the deck, or a failed insert would have nothing to disturb.
  TapeInsert(Pulses(), "kept");
  for (const char* name : {"cut.wav", "text.bas", "short.lvt", "missing.wav"}) {
    std::string error;
    EXPECT_FALSE(TapeInsertFile(dir / name, error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(TapeName(), "kept");
    EXPECT_EQ(TapeContents().Edges, Pulses().Edges);
  }
}

TEST_F(TapeDeck, StatusTellsNamePositionLengthAndState) {
  EXPECT_EQ(TapeStatusText(), "Tape: no tape");
  TapeSignal t;
  // The tape needs no edges, as the status uses its length: 65 seconds show as 1:05.
  t.Length = 65ull * TapeCyclesPerSecond;
  TapeInsert(t, "game.wav");
  TapePlay();
  At(1'000'000 + 12ull * TapeCyclesPerSecond);
  EXPECT_EQ(TapeStatusText(), "Tape: game.wav  0:12 / 1:05  playing");
  TapeStop();
  EXPECT_EQ(TapeStatusText(), "Tape: game.wav  0:12 / 1:05  stopped");
}
