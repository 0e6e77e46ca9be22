// tapedasm and tapedasm0: the listing lines of small programs in both
// variants, the whole header and trailer, every opcode's text, and the
// messages and exit statuses of the command line.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "texts/uTextCatalogue.h"
#include "uTapeLister.h"

namespace {

// The listings are compared with the original program's, line for line: the
// lister writes its comments in the original texts here, and the programs run
// below are given --original-texts. Only for the listing: the other tools'
// tests in this program read English.
template <class... Args>
auto MakeListing(Args&&... args) {
  // The text language is state outside this function that ::MakeListing reads, so the value found
  // here is kept and put back below. Without that, tests run later in the same program would get
  // the original texts too.
  const Language before = TextLanguage();
  SetTextLanguage(Language::Original);
  // The leading :: names the lister's own function; unqualified, this wrapper would be a candidate
  // for its own call. The result is held in a local so that the language can be restored before
  // returning.
  auto listing = ::MakeListing(std::forward<Args>(args)...);
  SetTextLanguage(before);
  return listing;
}

using namespace tooltest;

// Fifteen spaces after a five-character name such as Begin, Start or L8001, so that .equ begins
// after 20 characters. The comparisons are exact, so a different width here fails each test that
// expects an .equ line.
const std::string EquColumn(15, ' ');

// A fatal ASSERT cannot be used in a function that returns a value, so a refused image is recorded
// with ADD_FAILURE and comes back as an empty vector. Callers that index the result must check its
// size first.
std::vector<std::string> Listing(ListingVariant variant, const Bytes& image,
                                 const std::string& name = "prog.lvt") {
  const auto listing = MakeListing(variant, name, image);
  if (!listing) {
    ADD_FAILURE() << "not listed";
    return {};
  }
  return ListingLines(*listing);
}

// Leaves just the program's own lines: those after the .org block and before the End label. An
// image whose end lies below its start therefore gives an empty vector.
std::vector<std::string> Body(ListingVariant variant, const Bytes& image) {
  return BodyLines(Listing(variant, image));
}

// The opcode table of the listing, row by row.
const std::array<std::string_view, 256> ExpectedMnemonics = {
    // 00
    "Nop", "Lxi B,", "Stax B", "Inx B", "Inr B", "Dcr B", "Mvi B,", "rlc",
    "Nop08", "Dad B", "Ldax B", "Dcx B", "Inr C", "Dcr C", "Mvi C,", "rrc",
    // 10
    "Nop10", "Lxi D,", "Stax D", "Inx D", "Inr D", "Dcr D", "Mvi D,", "ral",
    "Nop18", "Dad D", "Ldax D", "Dcx D", "Inr E", "Dcr E", "Mvi E,", "rar",
    // 20
    "Nop20", "Lxi H,", "Shld", "Inx H", "Inr H", "Dcr H", "Mvi H,", "daa",
    "Nop28", "Dad H", "Lhld", "Dcx H", "Inr L", "Dcr L", "Mvi L,", "cma",
    // 30
    "Nop30", "Lxi SP,", "Sta", "Inx SP", "Inr M", "Dcr M", "Mvi M,", "stc",
    "Nop38", "Dad SP", "Lda", "Dcx SP", "Inr A", "Dcr A", "Mvi A,", "cmc",
    // 40
    "Mov B,B", "Mov B,C", "Mov B,D", "Mov B,E", "Mov B,H", "Mov B,L", "Mov B,M", "Mov B,A",
    "Mov C,B", "Mov C,C", "Mov C,D", "Mov C,E", "Mov C,H", "Mov C,L", "Mov C,M", "Mov C,A",
    // 50
    "Mov D,B", "Mov D,C", "Mov D,D", "Mov D,E", "Mov D,H", "Mov D,L", "Mov D,M", "Mov D,A",
    "Mov E,B", "Mov E,C", "Mov E,D", "Mov E,E", "Mov E,H", "Mov E,L", "Mov E,M", "Mov E,A",
    // 60
    "Mov H,B", "Mov H,C", "Mov H,D", "Mov H,E", "Mov H,H", "Mov H,L", "Mov H,M", "Mov H,A",
    "Mov L,B", "Mov L,C", "Mov L,D", "Mov L,E", "Mov L,H", "Mov L,L", "Mov L,M", "Mov L,A",
    // 70
    "Mov M,B", "Mov M,C", "Mov M,D", "Mov M,E", "Mov M,H", "Mov M,L", "HLT", "Mov M,A",
    "Mov A,B", "Mov A,C", "Mov A,D", "Mov A,E", "Mov A,H", "Mov A,L", "Mov A,M", "Mov A,A",
    // 80
    "Add B", "Add C", "Add D", "Add E", "Add H", "Add L", "Add M", "Add A",
    "Adc B", "Adc C", "Adc D", "Adc E", "Adc H", "Adc L", "Adc M", "Adc A",
    // 90
    "Sub B", "Sub C", "Sub D", "Sub E", "Sub H", "Sub L", "Sub M", "Sub A",
    "Sbb B", "Sbb C", "Sbb D", "Sbb E", "Sbb H", "Sbb L", "Sbb M", "Sbb A",
    // A0
    "Ana B", "Ana C", "Ana D", "Ana E", "Ana H", "Ana L", "Ana M", "Ana A",
    "Xra B", "Xra C", "Xra D", "Xra E", "Xra H", "Xra L", "Xra M", "Xra A",
    // B0
    "Ora B", "Ora C", "Ora D", "Ora E", "Ora H", "Ora L", "Ora M", "Ora A",
    "Cmp B", "Cmp C", "Cmp D", "Cmp E", "Cmp H", "Cmp L", "Cmp M", "Cmp A",
    // C0
    "RNZ", "Pop B", "JNZ", "JMP", "CNZ", "Push B", "Adi", "rst 0",
    "RZ", "RET", "JZ", "JMPCB", "CZ", "Call", "Aci", "rst 1",
    // D0
    "RNC", "Pop D", "JNC", "Out", "CNC", "Push D", "Sui", "rst 2",
    "RC", "RETD9", "JC", "In", "CC", "CALLDD", "Sbi", "rst 3",
    // E0
    "RPO", "Pop H", "JPO", "XTHL", "CPO", "Push H", "Ani", "rst 4",
    "RPE", "PCHL", "JPE", "xchg", "CPE", "CALLED", "Xri", "rst 5",
    // F0
    "RP", "Pop PSW", "JP", "di", "CP", "Push PSW", "Ori", "rst 6",
    "RM", "SPHL", "JM", "ei", "CM", "CALLFD", "Cpi", "rst 7",
};

// Each opcode is put at 8000h with 34h 12h behind it, and the program ends at 8002h. The word
// 1234h lies outside that range, so no label can split the instruction or add lines. The run
// address equals the start, which makes "Start:" the first body line.
TEST(TapeListerMnemonics, EveryOpcodeIsListedWithItsTextAndOperand) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int op = 0; op < 256; ++op) {
    const Bytes image = TapeImage(0x8000, 0x8002, 0x8000, {static_cast<uint8_t>(op), 0x34, 0x12});
    // The length is worked out from the opcode's bits, apart from the table, so that the two check
    // each other. The masks pick out register or condition groups: FAh & C7h = C2h is a
    // conditional jump of three bytes, 36h & C7h = 06h is an Mvi of two. CBh, DDh, EDh and FDh
    // count as three bytes like the jump and calls they repeat, while D9h falls through to one.
    const int length = (op == 0xC3 || op == 0xCD || op == 0x22 || op == 0x2A || op == 0x32 ||
                        op == 0x3A || (op & 0xCF) == 0x01 || (op & 0xC7) == 0xC2 ||
                        (op & 0xC7) == 0xC4 || op == 0xCB || op == 0xDD || op == 0xED ||
                        op == 0xFD)
                           ? 3
                       : ((op & 0xC7) == 0x06 || (op & 0xC7) == 0xC6 || op == 0xD3 || op == 0xDB)
                           ? 2
                           : 1;
    // The word is stored low byte first, so 34h 12h reads as 1234h. The extra 0 in front is part
    // of the listing's number form: it keeps a value such as 0C9h from starting with a letter and
    // being taken for a name.
    const std::string operand = length == 3 ? " 01234h" : length == 2 ? " 034h" : "";
    for (ListingVariant v : {ListingVariant::Symbolic, ListingVariant::Numeric}) {
      const std::vector<std::string> body = Body(v, image);
      // Must stay fatal: the next lines index the first two elements, and a failed listing comes
      // back empty.
      ASSERT_GE(body.size(), 2u) << "opcode " << op;
      EXPECT_EQ(body[0], "Start:");
      // What follows a shorter instruction is not checked here, as it depends on the opcode: after
      // 00h the 34h is decoded as code, after C9h it stays data.
      EXPECT_EQ(body[1], I + std::string(ExpectedMnemonics[op]) + operand) << "opcode " << op;
      // The instruction's length shows in where the next item begins.
      if (length == 3) {
        // Three bytes fill the program, so the label and the instruction are the whole body. A
        // length taken too short would leave 34h or 12h to appear as a further line.
        EXPECT_EQ(body.size(), 2u) << "opcode " << op;
      }
    }
  }
}

// One image with the body expected from each variant. The variants differ where labels come in:
// the symbolic one refers to them by name, so each must be defined in the listing, while the
// numeric one writes plain addresses and shows labels in comments only.
struct BodyCase {
  const char* Name;
  Bytes Image;
  // A label inside an instruction splits it into .db or .dw parts here, with the mnemonic kept in
  // a comment, or, when the operand is itself a label, is defined by an .equ relative to $.
  std::vector<std::string> Symbolic;  // tapedasm
  // Instructions stay whole here even with a label inside, since the label is only a comment line
  // placed before them.
  std::vector<std::string> Numeric;   // tapedasm0
};

// Bytes are listed as code only when the walk from the run address gets to them through
// fall-through, jumps and calls; the rest stay .db. In CallTargetIsTraced, CD 04 80 at 8000h makes
// 8004h code, though the C9h at 8003h ends the straight path. In LxiMakesALabelOverData, 21 04 80
// gives 8004h a label, but loading an address transfers no control, so the 3Eh there stays data.
std::vector<BodyCase> BodyCases() {
  // To add a case, work out addresses from the start. In JumpIntoAByteOperand the Mvi takes 8000h
  // and 8001h, and the jump at 8002h goes to 8001h, the Mvi's operand: the symbolic form becomes
  // .db 03Eh, the label, .db 001h, while the numeric form keeps "Mvi A, 001h". An instruction
  // whose operand would pass the end address is expected as .db bytes, but bytes the file lacks
  // inside the range count as zeros and are listed as Nop.
  return {
      {"OneReturn", TapeImage(0x8000, 0x8000, 0x8000, {0xC9}), {"Start:", I + "RET"},
       {"Start:", I + "RET"}},
      {"JumpToTheNextByte", TapeImage(0x8000, 0x8003, 0x8000, {0xC3, 0x03, 0x80, 0x00}),
       {"Start:", I + "JMP L8003", "", "L8003:", I + "Nop"},
       {"Start:", I + "JMP 08003h", "", " ; L8003:", I + "Nop"}},
      {"UnreachedBytesStayData", TapeImage(0x8000, 0x8002, 0x8000, {0xC9, 0x3E, 0x07}),
       {"Start:", I + "RET", I + ".db 03Eh", I + ".db 007h"},
       {"Start:", I + "RET", I + ".db 03Eh", I + ".db 007h"}},
      {"LxiMakesALabelOverData", TapeImage(0x8000, 0x8004, 0x8000, {0x21, 0x04, 0x80, 0xC9, 0x3E}),
       {"Start:", I + "Lxi H, L8004", I + "RET", "", "L8004:", I + ".db 03Eh"},
       {"Start:", I + "Lxi H, 08004h", I + "RET", "", " ; L8004:", I + ".db 03Eh"}},
      {"JumpIntoAByteOperand", TapeImage(0x8000, 0x8004, 0x8000, {0x3E, 0x01, 0xC3, 0x01, 0x80}),
       {"Start:", "", I + ".db 03Eh   ;   Mvi A,", "L8001: ; (Labelp1) ", I + ".db 001h",
        I + "JMP L8001"},
       {"Start:", " ; L8001: ; (Labelp1) ", I + "Mvi A, 001h", I + "JMP 08001h"}},
      {"CallTargetIsTraced",
       TapeImage(0x8000, 0x8005, 0x8000, {0xCD, 0x04, 0x80, 0xC9, 0x3C, 0xC9}),
       {"Start:", I + "Call L8004", I + "RET", "", "L8004:", I + "Inr A", I + "RET"},
       {"Start:", I + "Call 08004h", I + "RET", "", " ; L8004:", I + "Inr A", I + "RET"}},
      {"BackwardTargetIsTraced",
       TapeImage(0x8000, 0x8006, 0x8000, {0xC3, 0x04, 0x80, 0x00, 0xC3, 0x03, 0x80}),
       {"Start:", I + "JMP L8004", "", "L8003:", I + "Nop", "", "L8004:", I + "JMP L8003"},
       {"Start:", I + "JMP 08004h", "", " ; L8003:", I + "Nop", "", " ; L8004:", I + "JMP 08003h"}},
      {"ConditionalJumpAndPchlFallThrough",
       TapeImage(0x8000, 0x8004, 0x8000, {0xC2, 0x00, 0xC0, 0xE9, 0x00}),
       {"Start:", I + "JNZ 0C000h", I + "PCHL", I + "Nop"},
       {"Start:", I + "JNZ 0C000h", I + "PCHL", I + "Nop"}},
      {"UndefinedJumpEndsTheWalk", TapeImage(0x8000, 0x8003, 0x8000, {0xCB, 0x00, 0xC0, 0x00}),
       {"Start:", I + "JMPCB 0C000h", I + ".db 000h"},
       {"Start:", I + "JMPCB 0C000h", I + ".db 000h"}},
      {"UndefinedReturnEndsTheWalk", TapeImage(0x8000, 0x8001, 0x8000, {0xD9, 0x00}),
       {"Start:", I + "RETD9", I + ".db 000h"}, {"Start:", I + "RETD9", I + ".db 000h"}},
      {"LabelsInsideAnInstructionWithANumericOperand",
       TapeImage(0x8000, 0x8009, 0x8000,
                 {0xCD, 0x00, 0xC0, 0x21, 0x01, 0x80, 0x22, 0x02, 0x80, 0xC9}),
       {"Start:", "", I + ".db 0CDh   ;   Call", "L8001: ; (Labelp1) ", I + ".db 000h",
        "L8002: ; (Labelp2) ", I + ".db 0C0h", I + "Lxi H, L8001", I + "Shld L8002", I + "RET"},
       {"Start:", " ; L8001: ; (Labelp1) ", " ; L8002: ; (Labelp2) ", I + "Call 0C000h",
        I + "Lxi H, 08001h", I + "Shld 08002h", I + "RET"}},
      {"LabelAtTheFirstOperandByteOnly",
       TapeImage(0x8000, 0x8006, 0x8000, {0xCD, 0x00, 0xC0, 0x21, 0x01, 0x80, 0xC9}),
       {"Start:", "", I + ".db 0CDh   ;   Call", "L8001: ; (Labelp1) ", I + ".dw 0C000h",
        I + "Lxi H, L8001", I + "RET"},
       {"Start:", " ; L8001: ; (Labelp1) ", I + "Call 0C000h", I + "Lxi H, 08001h", I + "RET"}},
      {"LabelAtTheSecondOperandByteOnly",
       TapeImage(0x8000, 0x8006, 0x8000, {0xCD, 0x00, 0xC0, 0x21, 0x02, 0x80, 0xC9}),
       {"Start:", "", I + ".db 0CDh   ;   Call", I + ".db 000h", "L8002: ; (Labelp2) ",
        I + ".db 0C0h", I + "Lxi H, L8002", I + "RET"},
       {"Start:", " ; L8002: ; (Labelp2) ", I + "Call 0C000h", I + "Lxi H, 08002h", I + "RET"}},
      // The symbolic form keeps the instruction on one line and defines the
      // inner labels relative to it, so that references to them assemble.
      {"LabelsInsideAnInstructionWithASymbolicOperand",
       TapeImage(0x8000, 0x8006, 0x8000, {0x2A, 0x01, 0x80, 0x32, 0x02, 0x80, 0xC9}),
       {"Start:", "", "L8001" + EquColumn + ".equ\t$+1 ; (Labelp1)",
        "L8002" + EquColumn + ".equ\t$+2 ; (Labelp2)", I + "Lhld L8001", I + "Sta L8002",
        I + "RET"},
       {"Start:", " ; L8001: ; (Labelp1) ", " ; L8002: ; (Labelp2) ", I + "Lhld 08001h",
        I + "Sta 08002h", I + "RET"}},
      {"RunAddressOutsideTheProgram", TapeImage(0x8000, 0x8001, 0x9000, {0xC9, 0x00}),
       {I + ".db 0C9h", I + ".db 000h"}, {I + ".db 0C9h", I + ".db 000h"}},
      {"RunAddressInsideAnInstruction",
       TapeImage(0x8000, 0x8003, 0x8001, {0x3E, 0xC3, 0x00, 0x80}),
       {"", "L8000:", I + "Mvi A, 0C3h", I + "Nop", I + "Add B"},
       {"", " ; L8000:", I + "Mvi A, 0C3h", I + "Nop", I + "Add B"}},
      {"EndBelowStartListsNothing", TapeImage(0x8000, 0x7FFF, 0x8000, {}), {}, {}},
      {"ProgramEndingAtFFFF", TapeImage(0xFFFD, 0xFFFF, 0xFFFD, {0xC3, 0xFD, 0xFF}),
       {"Start:", "", "LFFFD:", I + "JMP LFFFD"}, {"Start:", "", " ; LFFFD:", I + "JMP 0FFFDh"}},
      // An operand past the end address would make the assembled program longer.
      {"OperandPastFFFFIsData", TapeImage(0xFFFE, 0xFFFF, 0xFFFE, {0xC3, 0x01}),
       {"Start:", I + ".db 0C3h", I + ".db 001h"}, {"Start:", I + ".db 0C3h", I + ".db 001h"}},
      {"OperandPastTheEndIsData", TapeImage(0x8000, 0x8002, 0x8000, {0x00, 0x3E, 0x05}),
       {"Start:", I + "Nop", I + "Mvi A, 005h"}, {"Start:", I + "Nop", I + "Mvi A, 005h"}},
      {"ByteOperandPastTheEndIsData", TapeImage(0x8000, 0x8001, 0x8000, {0x00, 0x3E}),
       {"Start:", I + "Nop", I + ".db 03Eh"}, {"Start:", I + "Nop", I + ".db 03Eh"}},
      {"ShortFileReadsAsZeros", TapeImage(0x8000, 0x8001, 0x8000, {}),
       {"Start:", I + "Nop", I + "Nop"}, {"Start:", I + "Nop", I + "Nop"}},
  };
}

TEST(TapeListerBody, SmallProgramsInBothVariants) {
  // Both variants are checked for every case even after a mismatch, since EXPECT does not stop the
  // loop; the case name in the message tells which image failed.
  for (const BodyCase& c : BodyCases()) {
    EXPECT_EQ(Body(ListingVariant::Symbolic, c.Image), c.Symbolic) << c.Name << " (tapedasm)";
    EXPECT_EQ(Body(ListingVariant::Numeric, c.Image), c.Numeric) << c.Name << " (tapedasm0)";
  }
}

// The trailer is the same for both variants, apart from the name bytes and the address words
// passed in. Between the two Hat labels stand 9 signature bytes, the type byte, 6 name bytes and 3
// words: 9 + 1 + 6 + 6 = 22, the size of the tape header. The length word and "KLEMB" come after
// HatOfFileEND, outside that count.
std::vector<std::string> ExpectedTrailer(const std::vector<std::string>& name,
                                         const std::string& addresses) {
  std::vector<std::string> t = {
      "End:  ; конец кода КР580 (далее будет вырезано в начало файла)",
      "",
      "",
      " ; \"Шапка\" должна находится последняя в файле.",
      " ; Сразу же за HatOfFileEND должно находится размер \"шапки\"",
      " ; т.е. \".dw HatOfFileEND-HatOfFileBEGIN \"  и  \".db \"KLEMB\"",
      " ; После HatOfFileEND исключительно для программы KLEMB.exe",
      " ; (Никуда не добавляется)",
      " ; ============================= BEGIN \"Шапка файла\" ===================",
      "HatOfFileBEGIN:   ; В начало файла :",
      I + ".db \"LVOV/2.0/\"",
      I + ".db 0D0h",
      " ; имя в КОИ",
  };
  // The name arrives as two-digit hex texts: "C1" becomes .db 0C1h, with the leading 0 needed
  // because the digits may begin with a letter.
  for (const std::string& b : name) t.push_back(I + ".db 0" + b + "h");
  // The elements are spelled out as std::string because a braced list in a range-based for must
  // have a single element type.
  for (const std::string& line :
       {std::string(), I + ".dw " + addresses, std::string("HatOfFileEND:"),
        std::string(" ; ============================= END \"Шапка файла\"==================="),
        I + ".dw HatOfFileEND-HatOfFileBEGIN", I + ".db \"KLEMB\"", I + ".end"}) {
    t.push_back(line);
  }
  return t;
}

TEST(TapeListerText, WholeListingOfTapedasm) {
  // The name mixes bytes above 7Fh with ASCII, and the trailer must give them all as numbers: 'Z'
  // as 5A, '1' as 31. The escape \xD7 ends at the Z because that is no hex digit; a letter from A
  // to F there would be read as part of the escape.
  const Bytes image = TapeImage(0x8000, 0x8000, 0x8000, {0xC9}, "\xC1\xD7Z1 ");
  std::vector<std::string> expected = {
      " ; {Дизкомпилированный файл: 'игра.lvt'}",
      " ; {Формат LVT}",
      " ; { Начальный адрес: $8000 (32768) }",
      " ; { Конечный адрес : $8000 (32768) }",
      " ; { Адрес старта   : $8000 (32768) }",
      "",
      "Begin" + EquColumn + ".equ\t08000h",
      I + ".org\tBegin",
      "",
      "Start:",
      I + "RET",
  };
  // End stands just after the last program byte, so the last address is written End-1: for one
  // byte at 8000h, End is 8001h and End-1 gives 8000h back.
  for (const std::string& l :
       ExpectedTrailer({"C1", "D7", "5A", "31", "20", "20"}, "Begin,End-1,Start")) {
    expected.push_back(l);
  }
  const auto listing = MakeListing(ListingVariant::Symbolic, "игра.lvt", image);
  ASSERT_TRUE(listing);
  EXPECT_EQ(ListingLines(*listing), expected);
  // Byte for byte: the same text in 1251 with CR LF after every line.
  std::string text;
  // The comparison by lines cannot show the line endings or the encoding, so the file is rebuilt
  // in full here, with CR LF after the last line as well.
  for (const std::string& l : expected) text += l + "\r\n";
  EXPECT_EQ(*listing, Cp1251FromUtf8Iconv(text));
}

TEST(TapeListerText, WholeListingOfTapedasm0WithStartDefinedAndAnEmptyRange) {
  // With the end (1234h) below the start (9000h) no body is listed, so End would fall on 9000h and
  // End-1 would give 8FFFh. The header must keep 1234h, hence the plain number in the .dw line.
  // The run address C000h has no body line to carry it either, so Start gets its own .equ.
  const Bytes image = TapeImage(0x9000, 0x1234, 0xC000, {}, "ABCDEF");
  std::vector<std::string> expected = {
      " ; {Декомпилированный файл: 'x.lvt'}",
      " ; {Формат LVT}",
      " ; { Начальный адрес: $9000 (36864) }",
      " ; { Конечный адрес : $1234 (4660) }",
      " ; { Адрес старта   : $C000 (49152) }",
      "",
      "Begin" + EquColumn + ".equ\t09000h",
      "Start" + EquColumn + ".equ\t0C000h",
      I + ".org\tBegin",
      "",
  };
  for (const std::string& l :
       ExpectedTrailer({"41", "42", "43", "44", "45", "46"}, "Begin,01234h,Start")) {
    expected.push_back(l);
  }
  EXPECT_EQ(Listing(ListingVariant::Numeric, image, "x.lvt"), expected);
}

TEST(TapeListerText, StartIsDefinedOnlyWhenNoBodyLineCarriesIt) {
  // Looks for one exact line, value included, so the value passed must be the image's run address
  // for a "not found" to mean anything.
  const auto hasStartEqu = [](const std::vector<std::string>& lines, const std::string& value) {
    for (const std::string& l : lines) {
      if (l == "Start" + EquColumn + ".equ\t" + value) return true;
    }
    return false;
  };
  for (ListingVariant v : {ListingVariant::Symbolic, ListingVariant::Numeric}) {
    EXPECT_FALSE(hasStartEqu(Listing(v, TapeImage(0x8000, 0x8000, 0x8000, {0xC9})), "08000h"));
    // 9000h lies outside 8000h to 8001h, so without this .equ the Start in the trailer's .dw would
    // be undefined.
    EXPECT_TRUE(hasStartEqu(Listing(v, TapeImage(0x8000, 0x8001, 0x9000, {0xC9, 0})), "09000h"));
    // The run address is inside the range, yet no line begins there. Read from 8001h, C3 00 80
    // jumps to 8000h, and the instruction at 8000h, 3E C3, takes 8001h as its operand.
    EXPECT_TRUE(hasStartEqu(
        Listing(v, TapeImage(0x8000, 0x8003, 0x8001, {0x3E, 0xC3, 0x00, 0x80})), "08001h"));
  }
}

TEST(TapeListerText, LineBreaksInTheFileNameStayInsideTheComment) {
  // CR and LF each become one question mark, three in all here. Copied as they are, they would end
  // the comment and put "JMP 0" on a line of its own, which would then assemble as code.
  const std::vector<std::string> lines =
      Listing(ListingVariant::Symbolic, TapeImage(0x8000, 0x8000, 0x8000, {0xC9}), "a\r\nJMP 0\n.lvt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], " ; {Дизкомпилированный файл: 'a??JMP 0?.lvt'}");
  // The format line coming directly second shows that the name added no lines.
  EXPECT_EQ(lines[1], " ; {Формат LVT}");
}

TEST(TapeListerText, NotMachineCodeIsNotListed) {
  // The type byte at offset 9 decides: D0h is listed, D3h is refused. The next two images are
  // refused because they end before that byte.
  EXPECT_FALSE(MakeListing(ListingVariant::Symbolic, "b", TapeImage(0x8000, 0x8000, 0x8000, {0}, "BASIC ", 0xD3)));
  EXPECT_FALSE(MakeListing(ListingVariant::Symbolic, "b", Bytes{'L', 'V', 'O', 'V', '/'}));
  EXPECT_FALSE(MakeListing(ListingVariant::Symbolic, "b", Bytes{}));
  // Ten bytes are just enough to reach the type byte. The name and the three addresses are then
  // missing and count as zeros.
  EXPECT_TRUE(MakeListing(ListingVariant::Symbolic, "b", Bytes{'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0}))
      << "a bare header reads as zeros";
}

// ---- the command line, through the real programs

// Calls and jumps to the ROM's documented routines are named in a comment;
// other operands, and the original program's listing, are left as they are.
TEST(TapeListerBody, RomRoutinesCalledAreNamedInComments) {
  // Five instructions of three bytes fill 8000h to 800Eh. Their operands all point outside the
  // program, so no labels appear and the body lines differ only in the comments under test.
  const Bytes image = TapeImage(0x8000, 0x800E, 0x8000,
                                {0xCD, 0x68, 0xDF,    // CALL PRINT_CHAR
                                 0xCA, 0x1B, 0xF8,    // JZ BEEP
                                 0x21, 0x68, 0xDF,    // LXI H: an address, no transfer
                                 0xCD, 0x69, 0xDF,    // CALL into the routine: no entry
                                 0xC3, 0x94, 0xDD});  // JMP BLOAD
  for (const ListingVariant variant : {ListingVariant::Symbolic, ListingVariant::Numeric}) {
    // Calls the lister directly, past the wrapper, because the expected comments are in English
    // and the wrapper would switch to the original texts.
    const auto named = ::MakeListing(variant, "rom.lvt", image, true);  // in English
    ASSERT_TRUE(named);
    EXPECT_EQ(BodyLines(ListingLines(*named)),
              (std::vector<std::string>{"Start:", I + "Call 0DF68h ; PRINT_CHAR: print the character in C",
                                        I + "JZ 0F81Bh ; BEEP: short beep, the key click", I + "Lxi H, 0DF68h",
                                        I + "Call 0DF69h", I + "JMP 0DD94h ; BLOAD: tape: load memory (BLOAD)"}));
    // Leaving the last argument out must mean the same as false. This alone would also hold if
    // both listings carried the names, so the next check makes sure that they do not.
    EXPECT_EQ(*MakeListing(variant, "rom.lvt", image, false), *MakeListing(variant, "rom.lvt", image));
    EXPECT_EQ(MakeListing(variant, "rom.lvt", image, false)->find(" ; PRINT_CHAR"), std::string::npos);
  }
}

// The same checks are run on both programs. The first listing line is worded differently in each,
// so the prefix also shows which variant wrote a file.
struct Lister {
  const char* Name;
  const char* Path;
  const char* FirstLinePrefix;
};

const Lister Listers[] = {
    {"tapedasm", TAPEDASM_PATH, " ; {Дизкомпилированный файл: '"},
    {"tapedasm0", TAPEDASM0_PATH, " ; {Декомпилированный файл: '"},
};

const std::string NoFileMessage = "Не указан файл в командной строке.\n";
const std::string NotLvtMessage = "Формат не является LVT-форматом.\n";

// An empty listing gives an empty string, as front() on an empty vector is undefined; the
// comparison in the caller then fails with a readable message.
std::string FirstLine(const std::filesystem::path& listing) {
  const Bytes bytes = ReadBytes(listing);
  const std::vector<std::string> lines = ListingLines(std::string(bytes.begin(), bytes.end()));
  return lines.empty() ? std::string() : lines.front();
}

// The number of file names selects the input and output, and --original-texts is not counted among
// them: with "prog.lvt" beside it the one-name row applies. Each block has its own folder, so a
// Project.asm from an earlier block cannot make a later one pass.
TEST(TapeListerCommandLine, ArgumentTable) {
  const Bytes image = TapeImage(0x8000, 0x8000, 0x8000, {0xC9});
  for (const Lister& tool : Listers) {
    SCOPED_TRACE(tool.Name);
    {
      TempFolder dir;  // none: "_res.LVT" -> "Project.asm"
      WriteBytes(dir / "_res.LVT", image);
      const ToolRun r = RunTool(tool.Path, {"--original-texts"}, dir.Path());
      EXPECT_EQ(r.ExitStatus, 0);
      EXPECT_EQ(r.Err, "");
      EXPECT_EQ(r.Out, "");
      // One side of the + has to be a std::string, since the prefix is a plain const char*.
      EXPECT_EQ(FirstLine(dir / "Project.asm"), tool.FirstLinePrefix + std::string("_res.LVT'}"));
    }
    {
      TempFolder dir;  // one: the input -> "Project.asm"
      WriteBytes(dir / "prog.lvt", image);
      const ToolRun r = RunTool(tool.Path, {"--original-texts", "prog.lvt"}, dir.Path());
      EXPECT_EQ(r.ExitStatus, 0);
      EXPECT_EQ(r.Err, "");
      EXPECT_EQ(FirstLine(dir / "Project.asm"), tool.FirstLinePrefix + std::string("prog.lvt'}"));
    }
    {
      TempFolder dir;  // two: input and output
      WriteBytes(dir / "prog.lvt", image);
      // Runs without --original-texts, as only the place of the output is checked and not its
      // text.
      const ToolRun r = RunTool(tool.Path, {"prog.lvt", "out.asm"}, dir.Path());
      EXPECT_EQ(r.ExitStatus, 0);
      EXPECT_TRUE(std::filesystem::exists(dir / "out.asm"));
      EXPECT_FALSE(std::filesystem::exists(dir / "Project.asm"));
    }
    {
      TempFolder dir;  // three or more: "_res.LVT" -> "Project.asm", the arguments unused
      WriteBytes(dir / "_res.LVT", image);
      const ToolRun r = RunTool(tool.Path, {"--original-texts", "a.lvt", "b.asm", "c"}, dir.Path());
      EXPECT_EQ(r.ExitStatus, 0);
      EXPECT_EQ(FirstLine(dir / "Project.asm"), tool.FirstLinePrefix + std::string("_res.LVT'}"));
      // Had the second name been taken as the output, this file would exist.
      EXPECT_FALSE(std::filesystem::exists(dir / "b.asm"));
    }
  }
}

TEST(TapeListerCommandLine, RomNamesByDefaultAndTheOriginalListingOnRequest) {
  const Bytes image = TapeImage(0x8000, 0x8002, 0x8000, {0xCD, 0x68, 0xDF});
  for (const Lister& tool : Listers) {
    SCOPED_TRACE(tool.Name);
    // The names are on by default and can be turned off in two ways: by their own option, or by
    // --original-texts, which drops them along with the translated texts.
    for (const auto& [options, named] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{}, true}, {{"--no-rom-names"}, false}, {{"--original-texts"}, false}}) {
      TempFolder dir;
      WriteBytes(dir / "p.lvt", image);
      std::vector<std::string> args = options;
      args.insert(args.end(), {"p.lvt", "p.asm"});
      ASSERT_EQ(RunTool(tool.Path, args, dir.Path()).ExitStatus, 0);
      std::ifstream in(dir / "p.asm", std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // One comparison serves both outcomes: whether the comment was found must equal the expected
      // flag. The number printed on failure is 0 for the default run and 1 for a run with an
      // option.
      EXPECT_EQ(text.find("Call 0DF68h ; PRINT_CHAR") != std::string::npos, named) << options.size();
    }
  }
}

// The messages as the original program gave them (--original-texts).
TEST(TapeListerCommandLine, FailuresReportAndExitNonZeroWritingNothing) {
  // Message is compared with the whole error output, so the wording, the double space and the line
  // ends all count.
  struct Failure {
    const char* Case;
    std::vector<std::string> Arguments;
    Bytes Input;  // written as "in.lvt" when not empty
    std::string Message;
  };
  // No arguments and three arguments both fall back to _res.LVT, but when it is missing they
  // report differently: the first says that no file was given, the second names the file it could
  // not open. The last image has 9 bytes, one too few to hold the type byte at offset 9.
  const std::vector<Failure> failures = {
      {"no arguments, no _res.LVT", {}, {}, NoFileMessage},
      {"missing file", {"nothere.lvt"}, {}, "Ошибка открытия файла:  nothere.lvt\nIOresult = 2\n"},
      {"three arguments, no _res.LVT", {"a", "b", "c"}, {}, "Ошибка открытия файла:  _res.LVT\nIOresult = 2\n"},
      {"text file", {"in.lvt"}, Bytes{'1', '0', ' ', 'P', 'R', 'I', 'N', 'T', '\r', '\n'}, NotLvtMessage},
      {"BASIC image", {"in.lvt"}, TapeImage(0x8000, 0x8000, 0x8000, {0}, "BASIC ", 0xD3), NotLvtMessage},
      {"memory dump", {"in.lvt"}, Bytes{'L', 'V', 'O', 'V', '/', 'D', 'U', 'M', 'P', '/', 0, 0}, NotLvtMessage},
      {"shorter than the type byte", {"in.lvt"}, Bytes{'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'}, NotLvtMessage},
  };
  for (const Lister& tool : Listers) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(tool.Name) + ": " + f.Case);
      TempFolder dir;
      // An empty Input means that no file is made, so this table cannot express a file of zero
      // length; EmptyFileIsNotATapeImage covers that.
      if (!f.Input.empty()) WriteBytes(dir / "in.lvt", f.Input);
      // An older listing under the default output name; it must survive, which shows that a
      // failing run does not open or truncate the output first.
      WriteText(dir / "Project.asm", "keep me");
      std::vector<std::string> arguments = f.Arguments;
      // Added here for all rows, so the Arguments in the table hold file names only.
      arguments.insert(arguments.begin(), "--original-texts");
      const ToolRun r = RunTool(tool.Path, arguments, dir.Path());
      EXPECT_EQ(r.ExitStatus, 1);
      EXPECT_EQ(r.Err, f.Message);
      EXPECT_EQ(r.Out, "");
      const Bytes kept = ReadBytes(dir / "Project.asm");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    }
  }
}

TEST(TapeListerCommandLine, EmptyFileIsNotATapeImage) {
  for (const Lister& tool : Listers) {
    TempFolder dir;
    // The file exists but has no bytes, so opening it succeeds and the complaint must be about the
    // format, not about opening.
    WriteBytes(dir / "empty.lvt", {});
    const ToolRun r = RunTool(tool.Path, {"--original-texts", "empty.lvt"}, dir.Path());
    EXPECT_EQ(r.ExitStatus, 1) << tool.Name;
    EXPECT_EQ(r.Err, NotLvtMessage) << tool.Name;
  }
}

TEST(TapeListerCommandLine, UnwritableOutputIsReportedAndLeavesNoFile) {
  for (const Lister& tool : Listers) {
    TempFolder dir;
    WriteBytes(dir / "prog.lvt", TapeImage(0x8000, 0x8000, 0x8000, {0xC9}));
    // The input is valid, so the run gets as far as writing and fails because the output's folder
    // does not exist.
    const ToolRun r = RunTool(tool.Path, {"--original-texts", "prog.lvt", "nofolder/out.asm"}, dir.Path());
    EXPECT_EQ(r.ExitStatus, 1) << tool.Name;
    EXPECT_EQ(r.Err, "Ошибка записи файла:  nofolder/out.asm\nIOresult = 2\n") << tool.Name;
    std::filesystem::create_directory(dir / "out.asm");  // a folder where the file should go
    // The second way to fail: the output name is taken by a folder, which must still be a folder
    // afterwards. The message is not compared, so the option for the original texts is left out.
    const ToolRun onFolder = RunTool(tool.Path, {"prog.lvt", "out.asm"}, dir.Path());
    EXPECT_EQ(onFolder.ExitStatus, 1) << tool.Name;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out.asm"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // The two entries are prog.lvt and the folder out.asm. A leftover from either failed run in
    // this folder would make a third.
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
  }
}

// Names longer than 255 characters are used whole (a cut name would read or
// write some other file); only the listing's comment line is cut at 255.
TEST(TapeListerCommandLine, LongNamesAreUsedWhole) {
  for (const Lister& tool : Listers) {
    TempFolder dir;
    // Each path part stays at 120 characters or fewer, while the whole path has 120 + 1 + 120 + 1
    // + 60 + 4 = 306. The input and output differ only after character 242, and a name cut at 255
    // would end after 13 of the 60 letters and match no file made here.
    const std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
    std::filesystem::create_directories(dir / folder);
    const std::string input = folder + "/" + std::string(60, 'c') + ".lvt";
    const std::string output = folder + "/" + std::string(60, 'd') + ".asm";
    WriteBytes(dir / input, TapeImage(0x8000, 0x8000, 0x8000, {0xC9}));
    const ToolRun r = RunTool(tool.Path, {"--original-texts", input, output}, dir.Path());
    ASSERT_EQ(r.ExitStatus, 0) << tool.Name << ": " << r.Err;
    const Bytes listing = ReadBytes(dir / output);
    const std::string text(listing.begin(), listing.end());
    const std::string firstLine = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(firstLine.size(), 255u) << tool.Name;
    // The conversion to 1251 comes before the cut, because the limit counts bytes of the listing:
    // a Cyrillic letter is one byte there but two in UTF-8, so cutting first would give a shorter
    // line.
    EXPECT_EQ(firstLine, Cp1251FromUtf8Iconv(tool.FirstLinePrefix + input).substr(0, 255))
        << tool.Name;
  }
}

TEST(TapeListerCommandLine, FolderAsInputCannotBeOpened) {
  for (const Lister& tool : Listers) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "folder.lvt");
    // The name exists but is a folder, and the result reported must differ from the 2 given for a
    // missing file.
    const ToolRun r = RunTool(tool.Path, {"--original-texts", "folder.lvt"}, dir.Path());
    EXPECT_EQ(r.ExitStatus, 1) << tool.Name;
    EXPECT_EQ(r.Err, "Ошибка открытия файла:  folder.lvt\nIOresult = 21\n") << tool.Name;
    EXPECT_FALSE(std::filesystem::exists(dir / "Project.asm"));
  }
}

}  // namespace
