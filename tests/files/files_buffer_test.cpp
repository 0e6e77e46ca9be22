// The numbered file buffers: the zero-run packing, whole-file transfers, and
// the refusal of any access past a buffer's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/IoError.h"
#include "files/uVOKFilesBuffer.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// Returns the packed stream that lies in buffer 1 up to its position. It relies on PackedSelect to
// start a new stream, so that nothing from an earlier call is included. Without the flush, a run
// of zeros still being counted is missing from the result.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes, bool flush = true) {
  PackedSelect(1);
  for (uint8_t b : bytes) PackedWriteByte(b);
  if (flush) PackedFlush();
  return std::vector<uint8_t>(FileBuffer[1], FileBuffer[1] + Position[1]);
}

// Puts `stream` into buffer 1 as a loaded file and unpacks `count` values.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& stream, size_t count) {
  TempDir dir;
  WriteBytes(dir / "s", std::string(stream.begin(), stream.end()));
  PackedSelect(1);
  BufferLoadFromFile(1, dir / "s");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) out.push_back(PackedReadByte());
  return out;
}

}  // namespace

TEST(ZeroRunPacking, WritesTheDocumentedStreams) {
  // A run of zeros is stored as 00 and a 16-bit count, low byte first, so three zeros become 00 03
  // 00. Other bytes stand for themselves.
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    bool flush;
    std::vector<uint8_t> out;
  } cases[] = {
      {"zero then a byte", {0x00, 0x05}, true, {0x00, 0x01, 0x00, 0x05}},
      {"a byte alone", {0x07}, true, {0x07}},
      {"three zeros", {0, 0, 0}, true, {0x00, 0x03, 0x00}},
      {"flush with nothing pending", {}, true, {}},
      {"a pending run is not written without a flush", {0x09, 0, 0}, false, {0x09}},
  };
  for (const Case& c : cases) EXPECT_EQ(Packed(c.in, c.flush), c.out) << c.what;
}

// 65,535 is the largest count two bytes can hold. One more zero needs a second run, so 65,536
// zeros become FF FF and then a run of 1.
TEST(ZeroRunPacking, SplitsLongRunsAt65535) {
  EXPECT_EQ(Packed(std::vector<uint8_t>(65535, 0), false), (std::vector<uint8_t>{0x00, 0xFF, 0xFF}))
      << "the 65,535th zero emits the run before any flush";
  EXPECT_EQ(Packed(std::vector<uint8_t>(65536, 0)),
            (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00}));
}

// The unpacked bytes are 00 12 56 00 34 00. Each zero stands alone between other values and so
// becomes its own run, 00 01 00; the last one is written only by the flush.
TEST(ZeroRunPacking, WordsAndDWordsGoLowByteFirst) {
  PackedSelect(1);
  PackedWriteWord(0x1200);
  PackedWriteDWord(0x00340056);
  PackedFlush();
  EXPECT_EQ(std::vector<uint8_t>(FileBuffer[1], FileBuffer[1] + Position[1]),
            (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x12, 0x56, 0x00, 0x01, 0x00, 0x34, 0x00,
                                  0x01, 0x00}));
}

TEST(ZeroRunUnpacking, ExpandsRunsAndTakesACountOfZeroAs65536) {
  EXPECT_EQ(Unpacked({0x00, 0x03, 0x00, 0x42}, 4), (std::vector<uint8_t>{0, 0, 0, 0x42}));
  // Here a count of 0 means 65,536, a form the writer does not produce because it closes a run at
  // 65,535. One value more is read to show that the stream continues at the right byte.
  const std::vector<uint8_t> big = Unpacked({0x00, 0x00, 0x00, 0x42}, 65537);
  EXPECT_EQ(std::count(big.begin(), big.end() - 1, 0), 65536);
  EXPECT_EQ(big.back(), 0x42);
}

TEST(ZeroRunUnpacking, RoundTripsMixedData) {
  std::vector<uint8_t> data;
  // Blocks of 97 zeros alternate with 194 patterned bytes. The pattern has zeros of its own
  // wherever i is a multiple of 256, so single zeros and long runs are both covered.
  for (int i = 0; i < 200000; ++i) data.push_back((i / 97) % 3 == 0 ? 0 : static_cast<uint8_t>(i * 7));
  const std::vector<uint8_t> stream = Packed(data);
  EXPECT_LT(stream.size(), data.size());
  EXPECT_EQ(Unpacked(stream, data.size()), data);
}

TEST(ZeroRunUnpacking, BoundedReaderStopsAtTheEndOfTheLoadedFile) {
  // A run whose count is cut off, and a stream that ends after one value.
  for (const std::vector<uint8_t>& stream : {std::vector<uint8_t>{0x00, 0x05},
                                             std::vector<uint8_t>{0x07}}) {
    TempDir dir;
    WriteBytes(dir / "s", std::string(stream.begin(), stream.end()));
    PackedSelect(1);
    // Without a bound, these bytes would pass as data: 00 05 would gain the high count byte 0x99,
    // and the one-byte stream would yield 0x99 as its second value.
    FileBuffer[1][1] = 0x99;  // a stale byte of an earlier file
    FileBuffer[1][2] = 0x99;
    BufferLoadFromFile(1, dir / "s");
    uint8_t b = 0;
    if (stream.size() == 1) {
      ASSERT_TRUE(PackedTryReadByte(b));
      EXPECT_EQ(b, 0x07);
    }
    EXPECT_FALSE(PackedTryReadByte(b)) << "reads past the loaded file";
  }
}

TEST(FileBuffer, LoadSetsEndMarksAndAnEmptyFileFails) {
  TempDir dir;
  WriteBytes(dir / "ten", std::string(10, 'x'));
  WriteBytes(dir / "empty", "");
  BufferReset(3);
  // A position other than zero shows that a successful load rewinds it.
  Position[3] = 5;
  BufferLoadFromFile(3, dir / "ten");
  EXPECT_FALSE(LoadFailed[3]);
  EXPECT_EQ(DataEnd[3], 9u);
  EXPECT_EQ(Position[3], 0u);
  EXPECT_EQ(LoadedSize[3], 10u);

  // A failed load sets only the flag. The end mark of the ten-byte file and this position must
  // both survive it.
  Position[3] = 4;
  BufferLoadFromFile(3, dir / "empty");
  EXPECT_TRUE(LoadFailed[3]);
  EXPECT_EQ(DataEnd[3], 9u);
  EXPECT_EQ(Position[3], 4u);

  BufferReset(3);
  BufferLoadFromFile(3, dir / "missing");
  EXPECT_TRUE(LoadFailed[3]);
  BufferReset(3);
  BufferLoadFromFile(3, dir.path());  // a folder is no file
  EXPECT_TRUE(LoadFailed[3]);
}

TEST(FileBuffer, LittleEndianAccessors) {
  BufferReset(3);
  BufferWriteWord(3, 0x1234);
  BufferWriteDWord(3, 0xA1B2C3D4);
  BufferWriteText(3, "Ok");
  // After writes, DataEnd is the index just past the data: 2 + 4 + 2 = 8. After a load it is the
  // index of the last byte instead, 9 for ten bytes.
  EXPECT_EQ(DataEnd[3], 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(FileBuffer[3]), 8),
            std::string("\x34\x12\xD4\xC3\xB2\xA1Ok", 8));
  Position[3] = 0;
  EXPECT_EQ(BufferReadWord(3), 0x1234);
  EXPECT_EQ(BufferReadDWord(3), 0xA1B2C3D4u);
  EXPECT_EQ(BufferReadByte(3), 'O');
}

TEST(FileBuffer, SaveWritesUpToThePositionAndAppendOfNothingCreatesNoFile) {
  TempDir dir;
  BufferReset(3);
  BufferWriteText(3, "abcdef");
  // Saving goes by the position, not by DataEnd, so only three of the six bytes are written.
  // Appending leaves the position alone, which is why the same three can be added twice.
  Position[3] = 3;
  BufferSaveToFile(3, dir / "saved");
  EXPECT_EQ(ReadBytes(dir / "saved"), "abc");

  BufferAppendToFile(3, dir / "log");
  BufferAppendToFile(3, dir / "log");
  EXPECT_EQ(ReadBytes(dir / "log"), "abcabc");

  BufferReset(3);
  BufferAppendToFile(3, dir / "none");
  EXPECT_FALSE(Exists(dir / "none"));
}

TEST(FileBuffer, AccessAtTheEndIsRefusedNotPerformed) {
  BufferReset(3);
  Position[3] = FileBufferSize - 1;
  BufferWriteByte(3, 0xAB);  // the last byte is still in the buffer
  EXPECT_EQ(FileBuffer[3][FileBufferSize - 1], 0xAB);
  EXPECT_THROW(BufferWriteByte(3, 1), IoError);
  // The refused write has not moved the position, which still stands just past the last byte.
  EXPECT_EQ(Position[3], FileBufferSize);
  EXPECT_THROW(BufferReadByte(3), IoError);
  Position[3] = FileBufferSize - 1;
  EXPECT_THROW(BufferWriteWord(3, 0x0101), IoError) << "the second byte would be past the end";
  // Two bytes are left and four are asked for, so a block that fits only in part is refused.
  Position[3] = FileBufferSize - 2;
  uint8_t four[4] = {};
  EXPECT_THROW(BufferReadBytes(3, four, 4), IoError);
  EXPECT_THROW(BufferWriteBytes(3, four, 4), IoError);
  Position[3] = 0xFFFFFFF0u;
  EXPECT_THROW(BufferReadByte(3), IoError);
}

TEST(FileBuffer, LoadTakesAtMostTheBufferSize) {
  TempDir dir;
  // Ten bytes more than fit: the load keeps the first FileBufferSize bytes and drops the rest, so
  // the last valid index is FileBufferSize - 1.
  WriteBytes(dir / "big", std::string(FileBufferSize + 10, 'z'));
  PackedSelect(1);
  BufferLoadFromFile(1, dir / "big");
  EXPECT_EQ(LoadedSize[1], FileBufferSize);
  EXPECT_EQ(DataEnd[1], FileBufferSize - 1);
}
