#include "uTracer.h"

#include "uMnemonicTable.h"

namespace {
class Tracer {
 public:
  Tracer(const TapeHeader& header, const ProgramImageArray& image, AddressMarkArray& marks)
      : header_(header), image_(image), marks_(marks), lowestCandidate_(header.StartAddress) {}

  void Run() {
    MarkCode(header_.RunAddress);
    for (;;) {
      const int from = NextStartingPoint();
      if (from < 0) return;
      Walk(from);
    }
  }

 private:
  // The lowest address within the program marked as code but not yet traced,
  // or -1. Marks only ever appear, so the scan resumes where it last stopped
  // unless MarkCode has put a new candidate below that point.
  int NextStartingPoint() {
    for (int a = lowestCandidate_; a <= header_.EndAddress; ++a) {
      if (marks_[a].IsCode && !marks_[a].IsTraced) {
        lowestCandidate_ = a;
        return a;
      }
    }
    lowestCandidate_ = header_.EndAddress + 1;
    return -1;
  }

  void MarkCode(uint16_t address) {
    marks_[address].IsCode = 1;
    if (address >= header_.StartAddress && address < lowestCandidate_) lowestCandidate_ = address;
  }

  void MarkLabel(uint16_t address) {
    if (WithinProgram(header_, address)) marks_[address].IsLabel = 1;
  }

  // Decodes linearly from the starting point until an unconditional jump or
  // return, or past the end address. A walk that reaches an address some
  // earlier walk decoded stops there: from that point on it would repeat
  // exactly the same instructions and marks.
  void Walk(int p) {
    const int from = p;
    while (p <= header_.EndAddress) {
      if (p != from && marks_[p].IsTraced) return;
      marks_[p].IsCode = 1;
      marks_[p].IsTraced = 1;
      const uint8_t opcode = image_[p];
      switch (ClassOf(opcode)) {
        case OpcodeClass::Jump:
        case OpcodeClass::Call:
          MarkCode(OperandWord(image_, p));
          MarkLabel(OperandWord(image_, p));
          break;
        case OpcodeClass::DataReference:
          MarkLabel(OperandWord(image_, p));
          break;
        case OpcodeClass::ByteOperand:
        case OpcodeClass::Plain:
          break;
      }
      p += InstructionLength(opcode);
      if (EndsLinearCode(opcode)) return;
    }
  }

  const TapeHeader& header_;
  const ProgramImageArray& image_;
  AddressMarkArray& marks_;
  int lowestCandidate_;
};
}  // namespace

void TraceProgram(const TapeHeader& header, const ProgramImageArray& image,
                  AddressMarkArray& marks) {
  marks.fill(AddressMark{});
  Tracer(header, image, marks).Run();
}
