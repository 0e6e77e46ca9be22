// Reading a recorded tape signal back into tape images, by the framing the
// ROM's writer uses: a pilot of short periods, then bytes of one start bit
// (a long period), eight data bits LSB first (a long period is 0, two short
// ones are 1) and two stop bits "1". The pilot tells the period, so any tape
// speed within reason decodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tape/uTapeSignal.h"

// One run of bytes after a pilot. A frame that does not decode is kept as a
// zero byte and noted; the reader finds the next frame by the frames' steady
// rhythm and goes on.
struct TapeBlock {
  uint64_t Start = 0;   // cycle of the first byte's start bit
  uint64_t End = 0;     // cycle after the last byte
  uint64_t LastFrame = 0;  // cycle of the last byte's start bit
  std::string Bytes;
  std::vector<size_t> Damaged;      // offsets in Bytes of frames that did not decode
  std::vector<uint64_t> DamagedAt;  // their start cycles
  std::vector<uint64_t> FrameAt;    // the start cycle of every byte's frame (damaged ones where the rhythm puts them)
  bool Broken = false;  // the signal stopped making sense inside a byte for good
};

std::vector<TapeBlock> FindTapeBlocks(const TapeSignal& tape);

class HalfPeriods;

// The same in pieces: edges fed as they are found, blocks out as soon as they
// end. Only a window of the latest edges is kept, so a tape of any length
// takes little memory.
class TapeBlockFinder {
 public:
  void Feed(const uint64_t* edges, size_t count);  // ascending, after those fed before
  void Finish();                                   // the tape has ended
  std::vector<TapeBlock> Blocks;
  // How much of a tape the signal gives: the bytes of its blocks (broken ones
  // count less), then how steady its pilots are (the sum of the differences
  // of the pilots' last halves, and their count).
  long long QualityBytes = 0;
  double JitterSum = 0;
  size_t JitterCount = 0;

 private:
  static constexpr size_t LookHalves = 256, KeptHalves = 600;
  std::vector<uint64_t> edges_;
  size_t base_ = 0;  // index of edges_[0] among all edges fed
  size_t k_ = 0, runStart_ = 0;
  double runSum_ = 0;
  bool inBlock_ = false;
  TapeBlock block_;
  size_t at_ = 0, good_ = 0;
  double mean_ = 0;
  uint64_t lastGood_ = 0;
  void Run(bool final);
  bool StepFrame(const HalfPeriods& halves);
  void EndBlock();
};

// A header block is ten equal type bytes and a six-byte name.
bool IsTapeHeader(const TapeBlock& block);

// A file found on the tape, whole or damaged.
struct TapeFile {
  std::string Image;      // the .lvt image; damaged bytes are zeros in it
  std::string Name;       // the name as printable text, in quotes
  uint8_t Type = 0;
  uint64_t Start = 0, End = 0;  // cycles: the header's first byte, after the data's last
  uint64_t LastFrame = 0;       // cycle of the last data byte's start bit
  uint64_t HeaderEnd = 0;       // cycle after the header's last byte
  uint64_t DataStart = 0;       // cycle of the data's first byte
  std::vector<size_t> Damaged;      // offsets in Image of bytes that did not decode
  std::vector<uint64_t> DamagedAt;  // the cycles of their frames
};

struct DecodedTape {
  std::vector<std::string> Images;    // complete, undamaged .lvt images, in tape order
  std::vector<std::string> Messages;  // what could not be turned into an image
  std::vector<TapeFile> Files;        // every file with its data, damaged ones too
};

// Pairs every header with its data: machine code (0xD0) takes its address
// range, a BASIC program (0xD3) ends where CLOAD stops (three zero bytes) and
// keeps one more zero as the image's last byte; other types take every block
// up to the next header.
DecodedTape DecodeTapeSignal(const TapeSignal& tape);
DecodedTape DecodeTapeBlocks(const std::vector<TapeBlock>& blocks);
