// A tape image (.lvt) played as the signal the computer's own BSAVE, CSAVE or SAVE
// would have recorded at the default speed (BAUD 0): silence, the long pilot,
// ten type bytes and the name, a pause, the short pilot, the data block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tape/uTapeSignal.h"

// Periods of the ROM's tape writer at BAUD 0, in cycles (low phase, high phase).
struct TapePulse {
  uint32_t Low, High;
};
constexpr TapePulse TapeShortPulse{702, 677};    // pilot and each half of a "1"
constexpr TapePulse TapeLongPulse{1383, 1397};   // a "0" and the start bit
constexpr uint32_t TapeHeaderPilot = 10240;      // short periods
constexpr uint32_t TapeBlockPilot = 2560;
constexpr uint64_t TapeLeadSilence = 1'573'700;  // before the first pilot edge
constexpr uint64_t TapeHeaderGap = 3'146'775;    // header end to body pilot
constexpr uint64_t TapeTrailSilence = 1'573'700;
// After a BASIC program the writer adds seven zero bytes.
constexpr int TapeBasicPadding = 7;
// The program text of SAVE goes in blocks of 256 bytes, each after its own
// short pilot and a pause as long as the ROM's (measured on its writer); the
// last block is filled up with end-of-text marks.
constexpr uint8_t TapeTextType = 0xEA;
constexpr size_t TapeTextBlock = 256;
constexpr char TapeTextFill = 0x1A;
constexpr uint64_t TapeTextGap = 3'327'200;

// One byte in its frame: start bit, eight data bits LSB first, two stop bits.
void AppendTapeByte(TapeSignalWriter& out, uint8_t byte);
void AppendTapePilot(TapeSignalWriter& out, uint32_t periods);

// A tape image is known by the magic text it starts with.
constexpr char TapeImageMagic[] = "LVOV/2.0/";
inline bool IsTapeImage(const std::string& bytes) {
  return bytes.compare(0, sizeof TapeImageMagic - 1, TapeImageMagic) == 0;
}

// The signal of a whole tape image appended to `tape`. False with a message
// when the bytes are no tape image; `tape` is then unchanged.
bool AppendTapeImage(const std::string& lvt, TapeSignal& tape, std::string& error);
