/*
 * Takes a tape image from file to finished assembler source. RunTapeLister settles options and
 * names, reads the input, has MakeListing build the whole text in memory and writes it last, so an
 * earlier failure leaves the output file alone. Within MakeListing the order is fixed: the header
 * gives the address range, the program must be placed before it can be traced, and the listing
 * needs both the bytes and the marks.
 */
#include "uTapeLister.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "uToolFiles.h"

namespace {
constexpr const char* DefaultInput = "_res.LVT";
constexpr const char* DefaultOutput = "Project.asm";

// The image and the marks (three bytes for each of 65536 addresses) come to 262,146 bytes, which
// is why MakeListing puts this on the heap and not on the stack.
struct Workspace {
  TapeHeader Header;
  ProgramImageArray ProgramImage;
  AddressMarkArray AddressMarks;
};

}  // namespace

std::optional<std::string> MakeListing(ListingVariant variant, std::string_view inputName,
                                       std::span<const uint8_t> tapeFile, bool romNames) {
  // RunTapeLister already reads no more than this; the cut gives callers with their own buffer the
  // same result.
  if (tapeFile.size() > TapeImageBufferSize) tapeFile = tapeFile.first(TapeImageBufferSize);
  auto work = std::make_unique<Workspace>();
  if (!ReadTapeHeader(tapeFile, work->Header)) return std::nullopt;
  PlaceProgram(tapeFile, work->Header, work->ProgramImage);
  TraceProgram(work->Header, work->ProgramImage, work->AddressMarks);
  return BuildListing(variant, inputName, work->Header, work->ProgramImage, work->AddressMarks, romNames);
}

int RunTapeLister(ListingVariant variant, int argc, char** argv) {
  const bool numeric = variant == ListingVariant::Numeric;
  const char* program = numeric ? "tapedasm0" : "tapedasm";
  const std::string usage =
      std::string("Usage: ") + program + " [TAPE.lvt [OUT.asm]]\n"
      "Disassembles the machine code of a PK-01 Lvov tape image into TASM source.\n" +
      (numeric ? "Operands are written as numbers.\n" : "Operands that are addresses get labels.\n") +
      "Without arguments reads _res.LVT; the listing goes to OUT.asm, by default Project.asm,\n"
      "which is replaced only once it is complete.\n"
      "  -h, --help     show this text and exit\n"
      "  -V, --version  show the version and exit\n"
      "      --no-rom-names    no comments naming the ROM routines called\n"
      "      --original-texts  give the messages and the listing as the original program wrote them\n";
  std::vector<std::string> files;
  bool romNames = true;
  // The null pointer means there is no --force here. Status 0 also ends the program, after help or
  // version, so only a negative status goes on.
  if (const int status = ParseToolArguments(argc, argv, program, usage, files, nullptr, &romNames);
      status >= 0) {
    return status;
  }
  const size_t arguments = files.size();
  std::string input = DefaultInput;
  std::string output = DefaultOutput;
  if (arguments == 0) {
    // Only the default input is tested in advance, and for writing as well as reading, so a
    // read-only _res.LVT is refused here. A named file is first opened by the read below.
    if (!CanOpenForReadWrite(input)) return Fail(Text(TextId::ToolNoInput, {input}));
  } else if (arguments <= 2) {
    input = files[0];
    if (arguments == 2) output = files[1];
  }

  std::vector<uint8_t> file;
  bool openFailed = false;
  // Zero is success; any other value is the error number, and openFailed picks the message.
  if (const int error = ReadFileHead(input, TapeImageBufferSize, file, openFailed)) {
    return Fail(IoFailure(openFailed ? TextId::ToolOpenFailed : TextId::ToolReadFailed, input, error));
  }

  const std::optional<std::string> listing = MakeListing(variant, input, file, romNames);
  if (!listing) return Fail(Text(TextId::ToolNotMachineCode, {input}));

  if (const int error = WriteFileReplacing(output, listing->data(), listing->size())) {
    return Fail(IoFailure(TextId::ToolWriteFailed, output, error));
  }
  return 0;
}
