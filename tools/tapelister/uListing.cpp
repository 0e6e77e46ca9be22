#include "uListing.h"

#include <algorithm>
#include <cstdio>

#include "core/uRomEntryPoints.h"
#include "input/uCodePage1251.h"
#include "texts/uTextCatalogue.h"
#include "uMnemonicTable.h"

namespace {
constexpr std::string_view Indent = "                    ";   // 20 blanks
constexpr std::string_view EquColumn = "               ";     // 15 blanks after a 5-letter name
constexpr size_t LongestPiece = 255;

std::string H4(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string H2(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

// Lines are written as UTF-8 here and stored as 1251, each cut to the longest
// piece the listing text takes at once.
class ListingText {
 public:
  void Line(std::string_view utf8) {
    std::string line = Cp1251FromUtf8(utf8);
    if (line.size() > LongestPiece) line.resize(LongestPiece);
    text_ += line;
    text_ += "\r\n";
  }
  void Blank() { text_ += "\r\n"; }
  void Append(const ListingText& other) { text_ += other.text_; }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// What each ROM routine does, in the user's language, by its name.
TextId RomRoutineText(std::string_view name) {
  static constexpr struct {
    const char* name;
    TextId text;
  } Texts[] = {
    {"BSAVE", TextId::RomRoutineBsave},
    {"BLOAD", TextId::RomRoutineBload},
    {"BAUD", TextId::RomRoutineBaud},
    {"SOUND_BODY", TextId::RomRoutineSoundBody},
    {"BEEP_BODY", TextId::RomRoutineBeepBody},
    {"PRINT_CHAR", TextId::RomRoutinePrintChar},
    {"TAPE_DELAY", TextId::RomRoutineTapeDelay},
    {"WR_BIT_FRAME", TextId::RomRoutineWrBitFrame},
    {"RD_PILOT_BODY", TextId::RomRoutineRdPilotBody},
    {"RD_BYTE_BODY", TextId::RomRoutineRdByteBody},
    {"BREAK_KEY", TextId::RomRoutineBreakKey},
    {"WR_HEAD", TextId::RomRoutineWrHead},
    {"WR_BYTE", TextId::RomRoutineWrByte},
    {"RD_HEAD", TextId::RomRoutineRdHead},
    {"RD_BYTE", TextId::RomRoutineRdByte},
    {"TAPE_ERROR", TextId::RomRoutineTapeError},
    {"RD_PILOT", TextId::RomRoutineRdPilot},
    {"CLOAD", TextId::RomRoutineCload},
    {"CSAVE", TextId::RomRoutineCsave},
    {"BEEP", TextId::RomRoutineBeep},
    {"SOUND", TextId::RomRoutineSound},
  };
  for (const auto& t : Texts)
    if (name == t.name) return t.text;
  return TextId::RomRoutinePrintChar;  // every entry point has its row above
}

class BodyWriter {
 public:
  BodyWriter(ListingVariant variant, const TapeHeader& header, const ProgramImageArray& image,
             const AddressMarkArray& marks, bool romNames)
      : symbolic_(variant == ListingVariant::Symbolic),
        romNames_(romNames),
        header_(header),
        image_(image),
        marks_(marks) {}

  // An empty address range lists no item: the image holds no byte for it.
  void Write() {
    const int end = header_.EndAddress;
    for (int i = header_.StartAddress; i <= end;) {
      if (i == header_.RunAddress) {
        out_.Line("Start:");
        startWritten_ = true;
      }
      if (marks_[i].IsLabel) {
        out_.Blank();
        out_.Line(Cat({symbolic_ ? "L" : " ; L", H4(i), ":"}));
      }
      const uint8_t opcode = image_[i];
      const int length = InstructionLength(opcode);
      // An instruction whose operand lies past the end address is listed as
      // data, so the assembled program stays as long as the image.
      if (marks_[i].IsCode && i + length - 1 <= end) {
        Instruction(i);
        i += length;
      } else {
        DataByte(opcode);
        ++i;
      }
    }
  }

  bool StartWritten() const { return startWritten_; }
  const ListingText& Text() const { return out_; }

 private:
  bool IsLabel(int address) const { return marks_[address].IsLabel != 0; }

  void DataByte(uint8_t value) { out_.Line(Cat({Indent, ".db 0", H2(value), "h"})); }

  void OpcodeAsData(uint8_t opcode) {
    out_.Blank();
    out_.Line(Cat({Indent, ".db 0", H2(opcode), "h   ;   ", MnemonicTable[opcode]}));
  }

  void InnerLabel(int address, std::string_view which) {
    out_.Line(Cat({symbolic_ ? "L" : " ; L", H4(address), ": ; (", which, ") "}));
  }

  void Instruction(int p) {
    const uint8_t opcode = image_[p];
    const std::string_view t = MnemonicTable[opcode];
    switch (InstructionLength(opcode)) {
      case 1:
        out_.Line(Cat({Indent, t}));
        break;
      case 2:
        TwoByteInstruction(p, opcode, t);
        break;
      default:
        ThreeByteInstruction(p, opcode, t);
        break;
    }
  }

  void TwoByteInstruction(int p, uint8_t opcode, std::string_view t) {
    const uint8_t operand = image_[p + 1];
    if (IsLabel(p + 1) && symbolic_) {
      OpcodeAsData(opcode);
      InnerLabel(p + 1, "Labelp1");
      DataByte(operand);
      return;
    }
    if (IsLabel(p + 1)) InnerLabel(p + 1, "Labelp1");
    out_.Line(Cat({Indent, t, " 0", H2(operand), "h"}));
  }

  void ThreeByteInstruction(int p, uint8_t opcode, std::string_view t) {
    const uint16_t w = OperandWord(image_, p);
    const bool label1 = IsLabel(p + 1);
    const bool label2 = IsLabel(p + 2);
    if (!symbolic_) {
      if (label1) InnerLabel(p + 1, "Labelp1");
      if (label2) InnerLabel(p + 2, "Labelp2");
      out_.Line(Cat({Indent, t, " 0", H4(w), "h", RomComment(opcode, w)}));
      return;
    }
    if (IsLabel(w)) {
      // Labels inside an instruction with a symbolic operand are defined
      // relative to the instruction, which stays one line.
      if (label1 || label2) out_.Blank();
      if (label1) out_.Line(Cat({"L", H4(p + 1), EquColumn, ".equ\t$+1 ; (Labelp1)"}));
      if (label2) out_.Line(Cat({"L", H4(p + 2), EquColumn, ".equ\t$+2 ; (Labelp2)"}));
      out_.Line(Cat({Indent, t, " L", H4(w)}));
      return;
    }
    if (!label1 && !label2) {
      out_.Line(Cat({Indent, t, " 0", H4(w), "h", RomComment(opcode, w)}));
      return;
    }
    OpcodeAsData(opcode);
    if (label1) {
      InnerLabel(p + 1, "Labelp1");
      if (label2) {
        DataByte(image_[p + 1]);
        InnerLabel(p + 2, "Labelp2");
        DataByte(image_[p + 2]);
      } else {
        out_.Line(Cat({Indent, ".dw 0", H4(w), "h"}));
      }
      return;
    }
    DataByte(image_[p + 1]);
    InnerLabel(p + 2, "Labelp2");
    DataByte(image_[p + 2]);
  }

  // The comment that names a ROM routine an instruction calls or jumps to.
  std::string RomComment(uint8_t opcode, uint16_t target) const {
    if (!romNames_ || target < 0xC000) return {};
    // CALL, Ccc, JMP and Jcc: the opcodes 11xxx010, 11xxx100, 11000011, 11001101.
    const bool transfer = (opcode & 0xC7) == 0xC2 || (opcode & 0xC7) == 0xC4 || opcode == 0xC3 || opcode == 0xCD;
    if (!transfer) return {};
    const RomEntryPoint* e = StandardRomEntryAt(target);
    return e ? Cat({" ; ", e->Name, ": ", ::Text(RomRoutineText(e->Name))}) : std::string();
  }

  const bool symbolic_;
  const bool romNames_;
  const TapeHeader& header_;
  const ProgramImageArray& image_;
  const AddressMarkArray& marks_;
  ListingText out_;
  bool startWritten_ = false;
};

void WriteHeader(ListingText& out, ListingVariant variant, std::string_view inputName,
                 const TapeHeader& header, bool defineStart) {
  const TextId title = variant == ListingVariant::Symbolic ? TextId::ListingTitleSymbolic
                                                           : TextId::ListingTitleNumeric;
  // The name stands in a comment line; a line break in it would turn the rest
  // of the name into source lines.
  std::string name(inputName);
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
  out.Line(Text(title, {name}));
  out.Line(Text(TextId::ListingFormat));
  const auto address = [&](TextId caption, uint16_t value) {
    out.Line(Text(caption, {H4(value), std::to_string(value)}));
  };
  address(TextId::ListingStartAddress, header.StartAddress);
  address(TextId::ListingEndAddress, header.EndAddress);
  address(TextId::ListingRunAddress, header.RunAddress);
  out.Blank();
  out.Line(Cat({"Begin", EquColumn, ".equ\t0", H4(header.StartAddress), "h"}));
  // The trailer names Start; when no line of the body carries that label
  // (the run address lies outside the program or inside an instruction), it
  // is defined here.
  if (defineStart) out.Line(Cat({"Start", EquColumn, ".equ\t0", H4(header.RunAddress), "h"}));
  out.Line(Cat({Indent, ".org\tBegin"}));
  out.Blank();
}

void WriteTrailer(ListingText& out, const TapeHeader& header) {
  out.Line(Text(TextId::ListingCodeEnd));
  out.Blank();
  out.Blank();
  out.Line(Text(TextId::ListingNoteLast));
  out.Line(Text(TextId::ListingNoteSize));
  out.Line(Text(TextId::ListingNoteThatIs));
  out.Line(Text(TextId::ListingNoteKlemb));
  out.Line(Text(TextId::ListingNoteNowhere));
  out.Line(Text(TextId::ListingHeaderBegin));
  out.Line(Text(TextId::ListingHeaderStart));
  out.Line(Cat({Indent, ".db \"LVOV/2.0/\""}));
  out.Line(Cat({Indent, ".db 0D0h"}));
  out.Line(Text(TextId::ListingNameInKoi));
  for (uint8_t b : header.Name) out.Line(Cat({Indent, ".db 0", H2(b), "h"}));
  out.Blank();
  // With an empty address range End-1 would be start - 1, not the header's
  // end address; the header's value is then written as it is.
  if (header.EndAddress < header.StartAddress) {
    out.Line(Cat({Indent, ".dw Begin,0", H4(header.EndAddress), "h,Start"}));
  } else {
    out.Line(Cat({Indent, ".dw Begin,End-1,Start"}));
  }
  out.Line("HatOfFileEND:");
  out.Line(Text(TextId::ListingHeaderEnd));
  out.Line(Cat({Indent, ".dw HatOfFileEND-HatOfFileBEGIN"}));
  out.Line(Cat({Indent, ".db \"KLEMB\""}));
  out.Line(Cat({Indent, ".end"}));
}
}  // namespace

std::string BuildListing(ListingVariant variant, std::string_view inputName,
                         const TapeHeader& header, const ProgramImageArray& image,
                         const AddressMarkArray& marks, bool romNames) {
  BodyWriter body(variant, header, image, marks, romNames);
  body.Write();

  ListingText listing;
  WriteHeader(listing, variant, inputName, header, !body.StartWritten());
  listing.Append(body.Text());
  WriteTrailer(listing, header);
  return std::move(listing.Text());
}
