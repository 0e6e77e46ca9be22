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

// One run of bytes after a pilot.
struct TapeBlock {
  uint64_t Start = 0;   // cycle of the first byte's start bit
  std::string Bytes;
  bool Broken = false;  // the signal stopped making sense inside a byte
};

std::vector<TapeBlock> FindTapeBlocks(const TapeSignal& tape);

// A header block is ten equal type bytes and a six-byte name.
bool IsTapeHeader(const TapeBlock& block);

struct DecodedTape {
  std::vector<std::string> Images;    // complete .lvt images, in tape order
  std::vector<std::string> Messages;  // what could not be turned into an image
};

// Pairs every header with its data: machine code (0xD0) takes its address
// range, a BASIC program (0xD3) ends where CLOAD stops (three zero bytes) and
// keeps one more zero as the image's last byte; other types take every block
// up to the next header.
DecodedTape DecodeTapeSignal(const TapeSignal& tape);
