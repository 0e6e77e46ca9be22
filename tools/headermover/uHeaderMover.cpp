/*
 * Turns a file laid out as body, header, two-byte header length and magic into the header followed
 * by the body. RunHeaderMover settles the paths and reads the input into memory, MoveHeader
 * rearranges the bytes without touching any file, and the result is written only once it is
 * complete in memory.
 */
#include "uHeaderMover.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "uToolFiles.h"

namespace {
constexpr const char* DefaultInput = "_res.KLEMB";
constexpr const char* DefaultOutput = "_res.LVT";
constexpr char Magic[] = "KLEMB";
// The array also holds the closing zero, so 6 - 1 = 5 bytes are compared.
constexpr size_t MagicLength = sizeof Magic - 1;
constexpr size_t TrailerLength = 2 + MagicLength;  // length field and magic

}  // namespace

std::optional<std::vector<uint8_t>> MoveHeader(std::span<const uint8_t> input) {
  const size_t n = input.size();
  if (n < TrailerLength) return std::nullopt;
  if (std::memcmp(input.data() + n - MagicLength, Magic, MagicLength) != 0) return std::nullopt;
  // The length is stored low byte first, so bytes 10 00 mean 16. The size test above keeps n - 7
  // from wrapping.
  const size_t headerLength = input[n - 7] | input[n - 6] << 8;
  const size_t kept = n - TrailerLength;
  // This must precede the subtraction, which would wrap in size_t. A header filling all of the
  // kept bytes is allowed and leaves an empty body.
  if (headerLength > kept) return std::nullopt;
  const size_t bodyLength = kept - headerLength;
  std::vector<uint8_t> output;
  output.reserve(kept);
  // With 100 bytes and a 16-byte header, kept is 93 and bodyLength 77: bytes 77 to 92 go first,
  // then 0 to 76.
  output.insert(output.end(), input.begin() + bodyLength, input.begin() + kept);
  output.insert(output.end(), input.begin(), input.begin() + bodyLength);
  return output;
}

int RunHeaderMover(int argc, char** argv) {
  std::vector<std::string> files;
  if (const int status = ParseToolArguments(argc, argv, "KLEMB",
                       "Usage: KLEMB [IN.KLEMB [OUT.lvt]]\n"
                       "Turns the output of the TASM build of a Lvov program (the tape header\n"
                       "written after the body, marked \"KLEMB\") into a tape image.\n"
                       "Without arguments reads _res.KLEMB; the image goes to OUT.lvt, by\n"
                       "default _res.LVT, which is replaced only once it is complete.\n"
                       "  -h, --help     show this text and exit\n"
                       "  -V, --version  show the version and exit\n"
                       "      --original-texts  give the messages as the original program wrote them\n",
                       files);
      status >= 0) {
    return status;
  }
  const size_t arguments = files.size();
  std::string input = DefaultInput;
  std::string output = DefaultOutput;
  if (arguments == 0) {
    // Only the default input is probed here; a named file that cannot be opened is reported by the
    // read below.
    if (!CanOpenForReadWrite(input)) return Fail(Text(TextId::ToolNoInput, {input}));
  } else {
    input = files[0];
    if (arguments == 2) output = files[1];
  }

  std::vector<uint8_t> file;
  bool openFailed = false;
  if (const int error = ReadFileHead(input, HeaderMoverAreaSize, file, openFailed)) {
    return Fail(IoFailure(openFailed ? TextId::ToolOpenFailed : TextId::ToolReadFailed, input, error));
  }

  const std::optional<std::vector<uint8_t>> moved = MoveHeader(file);
  if (!moved) return Fail(Text(TextId::ToolNotKlemb, {input}));

  if (const int error = WriteFileReplacing(output, moved->data(), moved->size())) {
    return Fail(IoFailure(TextId::ToolWriteFailed, output, error));
  }
  return 0;
}
