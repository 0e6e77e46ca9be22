/*
 * Builds a tape image and debugger labels from an assembled program. AsmTapeImage takes one of two
 * paths: a result with a trailer has that header moved to the front, any other result gets a new
 * 22-byte header made from its origin, size and run address. Names on both paths go through
 * TapeNameBytes, whose six bytes exactly fill the field at offset 10.
 */
#include "uAsmOutput.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "input/uCodePage1251.h"
#include "uAsmExpression.h"
#include "texts/uTextCatalogue.h"

namespace {
constexpr char TapeMagic[] = "LVOV/2.0/";
constexpr uint8_t MachineCodeType = 0xD0;
// Header layout: magic at 0, type at 9, six name bytes at 10, then origin, last address and run
// address as words at 16, 18 and 20.
constexpr size_t HeaderSize = 22;

// Low byte first; `b` must already hold at + 2 bytes.
void PutWord(std::vector<uint8_t>& b, size_t at, uint16_t w) {
  b[at] = static_cast<uint8_t>(w);
  b[at + 1] = static_cast<uint8_t>(w >> 8);
}
}  // namespace

std::string TapeNameBytes(const std::string& text) {
  const bool utf8 = IsValidUtf8(text);
  std::string name;
  size_t at = 0;
  while (at < text.size() && name.size() < 6) {
    uint8_t c = static_cast<uint8_t>(text[at]);
    if (c < 0x80) {
      ++at;  // Latin lower case would be Cyrillic in KOI-7
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
    } else {
      try {
        c = TakeQuotedCharacter(text, at, utf8);
      } catch (const AsmFault&) {
        c = '_';
      }
    }
    if (c < 0x20 || c > 0x7E) c = '_';
    name.push_back(static_cast<char>(c));
  }
  name.resize(6, ' ');
  return name;
}

std::optional<std::vector<uint8_t>> AsmTapeImage(const AsmResult& result, const AsmTapeRequest& request,
                                                 std::string& error) {
  const std::vector<uint8_t>& bytes = result.Bytes;
  if (result.Trailer) {
    const AsmTapeTrailer& t = *result.Trailer;
    std::vector<uint8_t> image(bytes.begin() + t.HeaderOffset, bytes.begin() + t.HeaderOffset + t.HeaderSize);
    // The code in front of the header follows it; bytes behind the header are left out of the
    // image.
    image.insert(image.end(), bytes.begin(), bytes.begin() + t.HeaderOffset);
    if (t.HeaderSize >= HeaderSize) {
      if (request.Name) {
        const std::string name = TapeNameBytes(*request.Name);
        std::memcpy(image.data() + 10, name.data(), 6);
      }
      if (request.Run) PutWord(image, 20, *request.Run);
    }
    return image;
  }
  if (bytes.empty()) {
    error = ::Text(TextId::AsmNothingToTape);
    return std::nullopt;
  }
  // The end address is inclusive: origin 0xFF00 with 256 bytes ends at 0xFFFF and fits, one byte
  // more is refused. The empty check above keeps size - 1 from wrapping.
  const uint32_t end = result.Origin + static_cast<uint32_t>(bytes.size()) - 1;
  if (end > 0xFFFF) {
    error = ::Text(TextId::AsmPastTapeEnd);
    return std::nullopt;
  }
  std::vector<uint8_t> image(HeaderSize);
  std::memcpy(image.data(), TapeMagic, 9);
  image[9] = MachineCodeType;
  const std::string name =
      TapeNameBytes(request.Name ? *request.Name : std::filesystem::path(request.SourcePath).stem().string());
  std::memcpy(image.data() + 10, name.data(), 6);
  PutWord(image, 16, static_cast<uint16_t>(result.Origin));
  PutWord(image, 18, static_cast<uint16_t>(end));
  PutWord(image, 20, request.Run ? *request.Run : result.RunAddress ? *result.RunAddress
                                                                      : static_cast<uint16_t>(result.Origin));
  image.insert(image.end(), bytes.begin(), bytes.end());
  return image;
}

std::vector<DebugSymbol> AsmDebugSymbols(const AsmResult& result) {
  std::vector<DebugSymbol> symbols;
  for (const AsmSymbol& s : result.Symbols) symbols.push_back({s.Name, static_cast<uint16_t>(s.Value & 0xFFFF)});
  return symbols;
}
