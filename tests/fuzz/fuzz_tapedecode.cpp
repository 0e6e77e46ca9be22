// libFuzzer target for the tape decoder, fed three ways: a tape image (the
// input after the magic, when it starts with a type byte) played as its signal
// and shaken by the input's own bytes; a sound file; or any other input as the
// spacing of the level's edges. Whatever comes, every file found is a tape
// image the deck takes again.
#include <cstdint>
#include <string>

#include "io/uWavFile.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeSignal.h"
#include "tape/uTapeWav.h"

namespace {

TapeSignal FromImage(const uint8_t* data, size_t size) {
  TapeSignal tape;
  std::string error;
  const std::string image = std::string(TapeImageMagic) + std::string(reinterpret_cast<const char*>(data), size);
  if (!AppendTapeImage(image, tape, error)) return TapeSignal{};
  // Each edge moves by up to `shake` cycles, the amounts taken from the input.
  const uint64_t shake = data[size - 1] & 0x3F;
  if (shake == 0) return tape;
  uint64_t last = 0;
  for (size_t i = 0; i < tape.Edges.size(); ++i) {
    const uint64_t by = data[i % size] % (2 * shake + 1);
    uint64_t t = tape.Edges[i] + by > shake ? tape.Edges[i] + by - shake : 0;
    if (t <= last && i > 0) t = last + 1;
    tape.Edges[i] = last = t;
  }
  if (tape.Length < last) tape.Length = last;
  return tape;
}

// Each byte a gap between edges, around the pulse lengths; 0 a long silence.
TapeSignal FromGaps(const uint8_t* data, size_t size) {
  TapeSignal tape;
  uint64_t t = 0;
  for (size_t i = 0; i < size; ++i) {
    t += data[i] == 0 ? 2'000'000 : 1 + uint64_t{data[i]} * 12;
    tape.Edges.push_back(t);
  }
  tape.Length = t;
  return tape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TapeSignal tape;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WavSound sound;
  std::string error;
  if (data[0] >= 0x80) {
    tape = FromImage(data, size);
  } else if (LooksLikeSoundStart(bytes)) {
    if (!ReadWavBytes(bytes, "input", sound, error)) return 0;
    tape = TapeSignalFromSound(sound);
  } else {
    tape = FromGaps(data, size);
  }
  const DecodedTape decoded = DecodeTapeSignal(tape);
  for (const std::string& image : decoded.Images) {
    TapeSignal again;
    if (!IsTapeImage(image) || !AppendTapeImage(image, again, error)) __builtin_trap();
  }
  return 0;
}
