// libFuzzer target for the tape tools: any machine-code tape image, listed by
// either lister, assembled by lvasm's assembler and put back by KLEMB, gives
// the header and the program bytes back exactly.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "uAssembler.h"
#include "uHeaderMover.h"
#include "uListing.h"
#include "uTapeImage.h"
#include "uTracer.h"

namespace {

ProgramImageArray Image;
AddressMarkArray Marks;

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>((at < b.size() ? b[at] : 0) | (at + 1 < b.size() ? b[at + 1] : 0) << 8);
}

// The header and the program's bytes, zeros where the file ends early.
std::vector<uint8_t> HeaderAndProgram(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> expected(file.begin(), file.begin() + std::min<size_t>(22, file.size()));
  expected.resize(22, 0);
  const uint16_t start = Word(file, 16), end = Word(file, 18);
  if (end >= start)
    for (size_t i = 0; i < size_t{end} - start + 1; ++i)
      expected.push_back(22 + i < file.size() ? file[22 + i] : 0);
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input is a machine-code image: the magic is given, the rest is the input.
  static const char Magic[] = "LVOV/2.0/\xD0";
  std::vector<uint8_t> file(Magic, Magic + sizeof Magic - 1);
  file.insert(file.end(), data, data + std::min(size, TapeImageBufferSize - file.size()));
  TapeHeader header{};
  if (!ReadTapeHeader(std::span<const uint8_t>(file), header)) __builtin_trap();
  PlaceProgram(std::span<const uint8_t>(file), header, Image);
  TraceProgram(header, Image, Marks);
  const std::vector<uint8_t> expected = HeaderAndProgram(file);
  for (ListingVariant variant : {ListingVariant::Symbolic, ListingVariant::Numeric}) {
    const std::string listing = BuildListing(variant, "fuzz.lvt", header, Image, Marks);
    const AsmResult assembled = Assemble("fuzz.asm", listing);
    if (!assembled.Ok()) __builtin_trap();  // a listing that does not assemble
    const auto back = MoveHeader(std::span<const uint8_t>(assembled.Bytes));
    if (!back || *back != expected) __builtin_trap();  // the image did not come back
  }
  return 0;
}
