// The assembler, on its own: if it mis-encoded an instruction, the round trip
// could hide a lister fault behind it. Expected bytes come from the 8080
// opcode map, written independently of any table in the tools.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/uOpcodeLengths.h"
#include "uAsmOutput.h"
#include "uAssembler.h"
#include "uMnemonicTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  // Each line gets CR LF, the last one too, so a joined source ends like the listers' files.
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Files that #include finds, beside t.asm.
const std::map<std::string, std::string> IncludedFiles = {
    {"inc.asm", "  .db 42\r\n"},
    {"sub/inner.asm", "#include \"leaf.asm\"\n"},  // found beside the file that names it
    {"sub/leaf.asm", "  .db 43\n"},
    {"loop1.asm", "#include \"loop2.asm\"\n"},
    {"loop2.asm", "\n#include \"loop1.asm\"\n"},
    {"data.bin", "ABCDEFGH"},
    {"lib/macros.inc", "PUTA MACRO v\n mvi a, v\n ENDM\n"},  // found through -I lib
};

bool ReadIncluded(const std::string& path, std::string& bytes, std::string& error) {
  // The lookup needs the exact path the assembler asks for. sub/leaf.asm is found only if the
  // assembler puts the including file's folder in front, and lib/macros.inc only if it tries the
  // include path.
  const auto found = IncludedFiles.find(path);
  if (found == IncludedFiles.end()) {
    // This text comes back inside the assembler's own message, as in "cannot read none.asm: no
    // such file", so the expected messages depend on its wording.
    error = "no such file";
    return false;
  }
  bytes = found->second;
  return true;
}

AsmResult Asm(const std::string& source, AsmOptions options = {}) {
  // The reader and the include path are replaced whatever the caller set, which keeps the tests
  // off the disk. Other options, such as Listing and TasmPrecedence, pass through.
  options.ReadFile = ReadIncluded;
  options.IncludePaths = {"lib"};
  // The name given here is the one that messages, the line map and the file list show.
  return Assemble("t.asm", source, options);
}

// One source line, indented, assembled at 0x0100.
AsmResult AssembleLine(const std::string& line, AsmOptions options = {}) {
  return Asm(Join({"        .org 0100h", "        " + line, "        .end"}), options);
}

// Gives the text for a failed assertion. Warnings are passed over, and the result is empty when
// there is no error.
std::string FirstError(const AsmResult& r) {
  for (const AsmMessage& m : r.Messages)
    if (!m.Warning) return m.Format();
  return "";
}

// Unlike FirstError this includes warnings, for checks that want no message at all.
std::string AllMessages(const AsmResult& r) {
  std::string s;
  for (const AsmMessage& m : r.Messages) s += m.Format() + "\n";
  return s;
}

struct Encoding {
  const char* Source;
  Bytes Expected;
};

// Words are stored low byte first: 01234h becomes 34 12. A MOV is 0x40 + 8 * destination + source,
// with B, C, D, E, H, L, M, A numbered 0 to 7, so "Mov D,M" is 0x40 + 16 + 6 = 0x56. By the same
// sum M to M would be 0x76, which is HLT and has its own row. Values use the origin 0x0100:
// "$+2-1" is 0x0101.
const Encoding Encodings[] = {
    {"Nop", {0x00}}, {"Lxi B, 01234h", {0x01, 0x34, 0x12}}, {"Stax B", {0x02}},
    {"Inx B", {0x03}}, {"Inr B", {0x04}}, {"Dcr B", {0x05}}, {"Mvi B, 012h", {0x06, 0x12}},
    {"rlc", {0x07}}, {"Dad B", {0x09}}, {"Ldax B", {0x0A}}, {"Dcx B", {0x0B}},
    {"Inr C", {0x0C}}, {"Dcr C", {0x0D}}, {"Mvi C, 1", {0x0E, 0x01}}, {"rrc", {0x0F}},
    {"Lxi D, 0", {0x11, 0x00, 0x00}}, {"Stax D", {0x12}}, {"Inx D", {0x13}}, {"ral", {0x17}},
    {"Dad D", {0x19}}, {"Ldax D", {0x1A}}, {"Dcx D", {0x1B}}, {"Mvi E, 0FFh", {0x1E, 0xFF}},
    {"rar", {0x1F}}, {"Lxi H, 0BEEFh", {0x21, 0xEF, 0xBE}}, {"Shld 01234h", {0x22, 0x34, 0x12}},
    {"Inx H", {0x23}}, {"Mvi H, 2", {0x26, 0x02}}, {"daa", {0x27}}, {"Dad H", {0x29}},
    {"Lhld 1", {0x2A, 0x01, 0x00}}, {"Dcx H", {0x2B}}, {"Mvi L, 3", {0x2E, 0x03}},
    {"cma", {0x2F}}, {"Lxi SP, 0AFC1h", {0x31, 0xC1, 0xAF}}, {"Sta 0BE38h", {0x32, 0x38, 0xBE}},
    {"Inx SP", {0x33}}, {"Inr M", {0x34}}, {"Dcr M", {0x35}}, {"Mvi M, 0FFh", {0x36, 0xFF}},
    {"stc", {0x37}}, {"Dad SP", {0x39}}, {"Lda 2", {0x3A, 0x02, 0x00}}, {"Dcx SP", {0x3B}},
    {"Inr A", {0x3C}}, {"Dcr A", {0x3D}}, {"Mvi A, 007h", {0x3E, 0x07}}, {"cmc", {0x3F}},
    {"Mov B,B", {0x40}}, {"Mov B,C", {0x41}}, {"Mov B,M", {0x46}}, {"Mov C,A", {0x4F}},
    {"Mov D,M", {0x56}}, {"Mov E,L", {0x5D}}, {"Mov H,E", {0x63}}, {"Mov L,H", {0x6C}},
    {"Mov M,B", {0x70}}, {"Mov M,L", {0x75}}, {"HLT", {0x76}}, {"Mov M,A", {0x77}},
    {"Mov A,B", {0x78}}, {"Mov A,M", {0x7E}}, {"Mov A,A", {0x7F}}, {"Add B", {0x80}},
    {"Add A", {0x87}}, {"Adc M", {0x8E}}, {"Sub A", {0x97}}, {"Sbb C", {0x99}},
    {"Ana D", {0xA2}}, {"Xra A", {0xAF}}, {"Ora E", {0xB3}}, {"Cmp M", {0xBE}},
    {"RNZ", {0xC0}}, {"Pop B", {0xC1}}, {"JNZ 08014h", {0xC2, 0x14, 0x80}},
    {"JMP 0", {0xC3, 0x00, 0x00}}, {"CNZ 1", {0xC4, 0x01, 0x00}}, {"Push B", {0xC5}},
    {"Adi 1", {0xC6, 0x01}}, {"rst 0", {0xC7}}, {"RZ", {0xC8}}, {"RET", {0xC9}},
    {"JZ 1", {0xCA, 0x01, 0x00}}, {"CZ 1", {0xCC, 0x01, 0x00}},
    {"Call 0EBBCh", {0xCD, 0xBC, 0xEB}}, {"Aci 2", {0xCE, 0x02}}, {"rst 1", {0xCF}},
    {"RNC", {0xD0}}, {"Pop D", {0xD1}}, {"JNC 1", {0xD2, 0x01, 0x00}},
    {"Out 0C2h", {0xD3, 0xC2}}, {"CNC 1", {0xD4, 0x01, 0x00}}, {"Push D", {0xD5}},
    {"Sui 3", {0xD6, 0x03}}, {"rst 2", {0xD7}}, {"RC", {0xD8}}, {"JC 1", {0xDA, 0x01, 0x00}},
    {"In 0D1h", {0xDB, 0xD1}}, {"CC 1", {0xDC, 0x01, 0x00}}, {"Sbi 4", {0xDE, 0x04}},
    {"rst 3", {0xDF}}, {"RPO", {0xE0}}, {"Pop H", {0xE1}}, {"JPO 1", {0xE2, 0x01, 0x00}},
    {"XTHL", {0xE3}}, {"CPO 1", {0xE4, 0x01, 0x00}}, {"Push H", {0xE5}},
    {"Ani 5", {0xE6, 0x05}}, {"rst 4", {0xE7}}, {"RPE", {0xE8}}, {"PCHL", {0xE9}},
    {"JPE 1", {0xEA, 0x01, 0x00}}, {"xchg", {0xEB}}, {"CPE 1", {0xEC, 0x01, 0x00}},
    {"Xri 6", {0xEE, 0x06}}, {"rst 5", {0xEF}}, {"RP", {0xF0}}, {"Pop PSW", {0xF1}},
    {"JP 1", {0xF2, 0x01, 0x00}}, {"di", {0xF3}}, {"CP 1", {0xF4, 0x01, 0x00}},
    {"Push PSW", {0xF5}}, {"Ori 7", {0xF6, 0x07}}, {"rst 6", {0xF7}}, {"RM", {0xF8}},
    {"SPHL", {0xF9}}, {"JM 1", {0xFA, 0x01, 0x00}}, {"ei", {0xFB}}, {"CM 1", {0xFC, 0x01, 0x00}},
    {"Cpi 8", {0xFE, 0x08}}, {"rst 7", {0xFF}},
    // the listers' names for the undefined opcodes
    {"Nop08", {0x08}}, {"Nop10", {0x10}}, {"Nop18", {0x18}}, {"Nop20", {0x20}},
    {"Nop28", {0x28}}, {"Nop30", {0x30}}, {"Nop38", {0x38}}, {"JMPCB 01234h", {0xCB, 0x34, 0x12}},
    {"RETD9", {0xD9}}, {"CALLDD 1", {0xDD, 0x01, 0x00}}, {"CALLED 1", {0xED, 0x01, 0x00}},
    {"CALLFD 1", {0xFD, 0x01, 0x00}},
    // any case, any blanks around the comma
    {"mov a,m", {0x7E}}, {"MVI a ,  0FFh", {0x3E, 0xFF}}, {"lXi sp,1", {0x31, 0x01, 0x00}},
    {"push psw", {0xF5}}, {"RST 7", {0xFF}},
    // data and values
    {".db 0C3h   ;   JMP", {0xC3}}, {".db \"LVOV/2.0/\"", {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/'}},
    {".db \"a;b\", 1, 255", {'a', ';', 'b', 0x01, 0xFF}}, {".dw 01234h, 5", {0x34, 0x12, 0x05, 0x00}},
    {".dw $", {0x00, 0x01}}, {".dw $+2-1", {0x01, 0x01}}, {".db 10, 0ah, 0AH, $0a", {10, 10, 10, 10}},
    {".dw 0FFFFh", {0xFF, 0xFF}}, {".db -1", {0xFF}},
};

TEST(AsmEncoding, EachLineAssemblesToItsBytes) {
  for (const Encoding& e : Encodings) {
    const AsmResult r = AssembleLine(e.Source);
    // ASSERT ends the whole test at the first line that does not assemble, whereas a wrong byte
    // lets the remaining rows run.
    ASSERT_TRUE(r.Ok()) << e.Source << ": " << FirstError(r);
    // Ok() still holds when there are warnings, so the empty message list is checked separately.
    EXPECT_TRUE(r.Messages.empty()) << e.Source << ": " << AllMessages(r);
    EXPECT_EQ(r.Origin, 0x0100u) << e.Source;
    EXPECT_EQ(r.Bytes, e.Expected) << e.Source;
  }
}

TEST(AsmProgram, LabelsEquOrgAndTheHeaderExpressions) {
  // JMP fills 8000 to 8002, so L8003 is 0x8003 and L8004, one past the $ of its line, is 0x8004.
  // Lxi then fills 8003 to 8005 and End is 0x8006. The three words after HatOfFileBEGIN are
  // 0x8000, 0x8005 and 0x8000, six bytes, which is the 06 00 in front of the magic. The .db below
  // .end must leave no byte.
  const AsmResult r = Asm(Join({
      " ; {a comment line}",
      "",
      "Begin               .equ\t08000h",
      "                    .org\tBegin",
      "",
      "Start:",
      "                    JMP L8003",
      "",
      "L8003:",
      "L8004               .equ\t$+1 ; (Labelp1)",
      "                    Lxi H, L8004",
      "End:  ; \xEA\xEE\xED\xE5\xF6 (a 1251 comment)",
      "HatOfFileBEGIN:   ; \"quoted\" ; text",
      "                    .dw Begin,End-1,Start",
      "HatOfFileEND:",
      "                    .dw HatOfFileEND-HatOfFileBEGIN",
      "                    .db \"KLEMB\"",
      "                    .end",
      "                    .db 099h",
  }));
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  EXPECT_EQ(r.Origin, 0x8000u);
  const Bytes expected = {0xC3, 0x03, 0x80, 0x21, 0x04, 0x80, 0x00, 0x80, 0x05, 0x80,
                          0x00, 0x80, 0x06, 0x00, 'K',  'L',  'E',  'M',  'B'};
  EXPECT_EQ(r.Bytes, expected);
}

TEST(AsmProgram, LocationCounterRunsPastFFFF) {
  // JMP takes 0xFFFE, 0xFFFF and 0x10000, so End stands at 0x10001 and End-3 comes back to 0xFFFE.
  // Messages are not checked here: running past 0xFFFF brings warnings, which leave Ok() true.
  const AsmResult r = Asm(Join({"  .org 0FFFEh", "  JMP 0FFFEh", "End:", "  .dw End-3", "  .end"}));
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  EXPECT_EQ(r.Origin, 0xFFFEu);
  EXPECT_EQ(r.Bytes, (Bytes{0xC3, 0xFE, 0xFF, 0xFE, 0xFF}));
}

TEST(AsmProgram, LineEndsMayBeBareLineFeeds) {
  const AsmResult r = Asm("  .org 5\n  RET\n  .end\n");
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  EXPECT_EQ(r.Bytes, (Bytes{0xC9}));
}

TEST(AsmErrors, FaultsAreReportedNotAssembled) {
  // A byte operand has two degrees of wrong. 10000h fits no word and is an error, while 1234h is
  // cut to eight bits with a warning, as WrongSources shows.
  const char* faults[] = {
      "Mov M,M",        // that encoding is HLT
      "Mvi A, 10000h",  // a byte operand beyond any word
      ".dw 10000h",     // a word out of range
      "Foo",            // no such instruction
      "Mov X,A",        // no such register
      "Lxi PSW, 1",     // PSW is a pair only for PUSH and POP
      "Push SP",        // and SP not for them
      "Stax H",         // STAX and LDAX take B and D only
      "JMP Nowhere",    // undefined label
      "rst 8",          // RST takes 0..7
      "Lxi B",          // missing operand
      "RET 1",          // operand where none belongs
      ".db 12G",        // bad number
      "Mvi A, 1 2",     // junk after the value
  };
  for (const char* f : faults) {
    // Only the refusal is checked here; the wording of messages is compared in
    // WrongSourcesGiveTheirMessages.
    EXPECT_FALSE(AssembleLine(f).Ok()) << f;
  }
}

TEST(AsmErrors, LabelsAreCaseSensitiveAndDefinedOnce) {
  // The two spellings differ only in case, so an assembler that folded case would accept this. The
  // next line is the same program with matching spelling and must assemble.
  EXPECT_FALSE(Asm(Join({"  .org 0", "Loop: JMP loop", "  .end"})).Ok());
  EXPECT_TRUE(Asm(Join({"  .org 0", "Loop: JMP Loop", "  .end"})).Ok());
  EXPECT_FALSE(Asm(Join({"  .org 0", "L1: Nop", "L1: Nop", "  .end"})).Ok());
  // An .equ with no name in front of it has nothing to define.
  EXPECT_FALSE(Asm(Join({"  .org 0", "  .equ 5", "  .end"})).Ok());
  EXPECT_FALSE(Asm(Join({"  .org 0", "  Nop"})).Ok()) << "no .end";
  EXPECT_FALSE(Asm(Join({"  .org 0", "  Nop", "  .org 0", "  Nop", "  .end"})).Ok())
      << "one address written twice";
}

// The dialect beyond the listers' output, one row per behaviour; the rows are
// assembled between ".org 0100h" and ".end", as written (labels in column one).
struct DialectCase {
  // May hold several lines, separated by bare line feeds. No indent is added, because a word in
  // the first column is read as a label.
  const char* Source;
  Bytes Expected;
  // Chooses strict left-to-right evaluation. 1|2&0 is 1|(2&0) = 1 by default and (1|2)&0 = 0 with
  // this set.
  bool TasmPrecedence = false;
};

// Addresses count from 0x0100. In the row with jz, nop takes 0100, so $ is 0101 there and $+1 is
// 0105 for the lxi at 0104. In the DELAY row the first expansion is six bytes with its .w at 0102,
// and the second starts at 0106 with its .w at 0108; a shared label would give both jumps one
// target. Space reserved by .block or .ds comes out as 0xFF, and Cyrillic text gives the same
// codes from UTF-8 as from Windows-1251, with capitals and small letters alike.
const DialectCase Dialect[] = {
    // numbers
    {" .db 12, 0FFh, $FF, 0xFF, %1010, 1010b, 'A'", {12, 0xFF, 0xFF, 0xFF, 10, 10, 'A'}},
    {" .db 0b101, 17o, 17q, 12d, 0X1f, '\\'', ';'", {5, 15, 15, 12, 31, '\'', ';'}},
    {" .dw $, * + 1", {0x00, 0x01, 0x01, 0x01}},
    {" nop\n jz $\n lxi h, $+1", {0x00, 0xCA, 0x01, 0x01, 0x21, 0x05, 0x01}},  // where the instruction begins
    // operators, with C's ranks by default
    {" .db 7*3, 7/2, 7%3, 5+2, 5-7", {21, 3, 1, 7, 0xFE}},
    {" .db 1<<4, 80h>>3, 0F0h&3Ch, 0F0h|0Fh, 0FFh^0Fh, ~0&0FFh", {16, 16, 0x30, 0xFF, 0xF0, 0xFF}},
    {" .db 1<2, 2<2, 2<=2, 3>2, 2>=3, 2==2, 2!=2, 2=2", {1, 0, 1, 1, 0, 1, 0, 1}},
    {" .db -1, +2, !0, !5, -(2+3)", {0xFF, 2, 1, 0, 0xFB}},
    {" .db LOW(1234h), HIGH(1234h), low (0ABCDh), high(0ABCDh+1)", {0x34, 0x12, 0xCD, 0xAB}},
    {" .db 2+3*4, (2+3)*4, 1+2<<1, 8-2-1, 1|2&0, 2*3==6", {14, 20, 6, 5, 1, 1}},
    // and TASM's left-to-right rule on request
    {" .db 2+3*4, (2+3)*4, 1+2<<1, 8-2-1, 1|2&0, 2*(3==6)", {20, 20, 6, 5, 0, 0}, true},
    // data directives
    {" .byte 1\n .word 203h", {1, 3, 2}},
    {" .text \"AB\", \"C\"", {'A', 'B', 'C'}},
    {" .db \"a\\\"b\\n\", 0, 'xy'", {'a', '"', 'b', 10, 0, 'x', 'y'}},
    {" .text \"ПРИВЕТ, привет\"", {0x70, 0x72, 0x69, 0x77, 0x65, 0x74, ',', ' ', 0x70, 0x72, 0x69, 0x77, 0x65, 0x74}},
    {" .text \"\xCF\xD0\xE8\" ; Windows-1251", {0x70, 0x72, 0x69}},
    {" .db 0\n .block 3\n .db 1", {0, 0xFF, 0xFF, 0xFF, 1}},
    {" .db 0\n .ds 2\n .db 1", {0, 0xFF, 0xFF, 1}},
    {" .fill 3, 7\n .fill 2", {7, 7, 7, 0xFF, 0xFF}},
    {" db 1\n dw 2\n ds 1\n byte 3", {1, 2, 0, 0xFF, 3}},
    // symbols
    {"Here: .dw Here\nThere .dw There", {0x00, 0x01, 0x02, 0x01}},
    {"Name .equ 5\nOther = Name+1\nThird equ 7\n Fourth = 8\n .db Name, Other, Third, Fourth", {5, 6, 7, 8}},
    {"  Loop: jmp Loop", {0xC3, 0x00, 0x01}},
    {" jmp Ahead\nAhead: nop", {0xC3, 0x03, 0x01, 0x00}},
    {"Size .equ End-Begin\nBegin: .db Size\nEnd:", {1}},
    {" .db Late\nLate = 9", {9}},
    {"a.b_1: .dw a.b_1", {0x00, 0x01}},
    // preprocessor
    {"#define COUNT 3\n .db COUNT, COUNT*2, \"COUNT\"", {3, 6, 'C', 'O', 'U', 'N', 'T'}},
    {"#define X\n#ifdef X\n .db 1\n#else\n .db 2\n#endif", {1}},
    {"#ifndef Y\n .db 1\n#endif\n#ifdef Y\n .db 2\n#endif", {1}},
    {"#ifdef Y\n#ifdef X\n .db 9\n#endif\n .db 8\n#else\n .db 7\n#endif", {7}},
    {"#define V 2\n#if V > 1\n .db 1\n#else\n .db 2\n#endif", {1}},
    {".ifdef Q\n .db 1\n.else\n .db 2\n.endif", {2}},
    {"#define Z 1\n#undef Z\n#ifdef Z\n .db 1\n#endif\n .db 0", {0}},
    {"#include \"inc.asm\"\n .db 1", {42, 1}},
    {"#include \"sub/inner.asm\"", {43}},
    {".include \"inc.asm\"", {42}},
    {"#include \"macros.inc\"\n PUTA 5", {0x3E, 5}},
    // macros: parameters as whole words, local labels of their own in each expansion
    {"DELAY MACRO n, r\n mvi r, n\n.w: dcr r\n jnz .w\n ENDM\n DELAY 2, b\n DELAY 3, c",
     {0x06, 2, 0x05, 0xC2, 0x02, 0x01, 0x0E, 3, 0x0D, 0xC2, 0x08, 0x01}},
    {" .macro TWO a,b\n .db a, b, \"a\"\n .endm\nHere: TWO 1, LOW(Here)", {1, 0x00, 'a'}},
    {"ONE MACRO\n nop\n ENDM\nOUTER MACRO x\n ONE\n .db x\n ENDM\n outer 7", {0x00, 7}},
    {"SKIP MACRO a, b\n .db 9\n ENDM\n SKIP", {9}},  // missing arguments are empty
    // repeat blocks, with counts from constants above, nested
    {" REPT 3\n nop\n ENDR", {0, 0, 0}},
    {"K = 2\n .rept K*2-1\n .db 5\n .endr", {5, 5, 5}},
    {" REPT 2\n REPT 2\n .db 1\n ENDR\n .db 2\n ENDR", {1, 1, 2, 1, 1, 2}},
    {" REPT 0\n nop\n ENDR\n .db 4", {4}},
    // INCBIN, whole or a slice
    {" INCBIN \"data.bin\"", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
    {" .incbin \"data.bin\", 6\n incbin \"data.bin\", 1, 2", {'G', 'H', 'B', 'C'}},
    // local labels, scoped to the global label above
    {"First: nop\n.loop: jmp .loop\nSecond: nop\n.loop jmp .loop\n  .end: jmp First.loop",
     {0x00, 0xC3, 0x01, 0x01, 0x00, 0xC3, 0x05, 0x01, 0xC3, 0x01, 0x01}},
    {"Top: jmp .ahead\nK = 1\n.ahead: .db K", {0xC3, 0x03, 0x01, 1}},  // a constant opens no scope
};

TEST(AsmDialect, EachSnippetAssemblesToItsBytes) {
  // Among the rows for local labels, ".end:" with its colon is a label under Second and does not
  // end the source. The jump beside it reaches the other scope through the full name First.loop,
  // at 0x0101.
  for (const DialectCase& c : Dialect) {
    AsmOptions options;
    options.TasmPrecedence = c.TasmPrecedence;
    const AsmResult r = Asm(std::string("  .org 0100h\n") + c.Source + "\n  .end\n", options);
    ASSERT_TRUE(r.Ok()) << c.Source << ": " << AllMessages(r);
    EXPECT_TRUE(r.Messages.empty()) << c.Source << ": " << AllMessages(r);
    EXPECT_EQ(r.Origin, 0x0100u) << c.Source;
    EXPECT_EQ(r.Bytes, c.Expected) << c.Source;
  }
}

// Every text the listers write for an opcode assembles back to that opcode.
TEST(AsmDialect, EveryListerMnemonicAssemblesToItsOpcode) {
  // The loop covers the undefined opcodes too, which the table must spell so that each gives its
  // own code back; two opcodes sharing a text would fail for one of them.
  for (int op = 0; op < 256; ++op) {
    std::string line(MnemonicTable[op]);
    const int length = OpcodeLength[op];
    if (length == 2) line += " 012h";
    // The two bytes of the operand differ, so a swapped order would be seen: 03456h must come out
    // as 56 34.
    if (length == 3) line += " 03456h";
    const AsmResult r = AssembleLine(line);
    ASSERT_TRUE(r.Ok()) << line << ": " << FirstError(r);
    Bytes expected = {static_cast<uint8_t>(op)};
    if (length == 2) expected.push_back(0x12);
    if (length == 3) expected.insert(expected.end(), {0x56, 0x34});
    EXPECT_EQ(r.Bytes, expected) << line;
  }
}

// Wrong sources: every message of the run, as FILE:LINE: text.
struct WrongSource {
  const char* Source;
  // The whole list is compared, in order. A message too many fails the row just as a missing one
  // does.
  std::vector<std::string> Messages;
  bool Ok = false;  // only warnings
};

const WrongSource WrongSources[] = {
    {" .org 0\n foo a\n .end", {"t.asm:2: unknown instruction 'FOO'"}},
    {" .org 0\n mov q,a\n .end", {"t.asm:2: bad register 'q'"}},
    {" .org 0\n push sp\n .end", {"t.asm:2: bad register pair 'sp'"}},
    {" .org 0\n jmp Nowhere\n .end", {"t.asm:2: undefined symbol 'Nowhere'"}},
    {" .org 0\nL1: nop\nL1: nop\n .end", {"t.asm:3: 'L1' is defined twice (first at t.asm:2)"}},
    {" .org 0\n .dw 10000h\n .end", {"t.asm:2: value out of range: 65536"}},
    {" .org 0\n rst 8\n .end", {"t.asm:2: RST takes 0 to 7, not 8"}},
    {" .org 0\n mvi a\n .end", {"t.asm:2: expected 2 operands"}},
    {" .org 0\n .db 1/0\n .end", {"t.asm:2: division by zero"}},
    {" .org 0\n .db 12G\n .end", {"t.asm:2: bad number '12G'"}},
    {" .org 0\n#ifdef X\n nop\n .end", {"t.asm:2: #ifdef without #endif", "t.asm:4: no .end at the end of the source"}},
    {" .org 0\n#endif\n .end", {"t.asm:2: #endif without #if"}},
    {"#include \"loop1.asm\"\n .end", {"loop2.asm:2: #include loop: loop1.asm includes itself"}},
    {"#include \"none.asm\"\n .end", {"t.asm:1: cannot read none.asm: no such file"}},
    {"#define F(x) x\n .end", {"t.asm:1: #define with parameters is not supported"}},
    {" .org Later\nLater: .end",
     {"t.asm:1: 'Later' is defined only below this line, where it is needed here"}},
    {"1abc nop\n .end", {"t.asm:1: bad label '1abc nop'"}},
    {".org 0\nmov a,b\n.end",
     {"t.asm:2: unknown instruction 'A,B' ('mov' in the first column is a label: indent the instruction)"}},
    {" .org 0\n nop", {"t.asm:2: no .end at the end of the source"}},
    // every error of a run, not only the first
    {" .org 0\n foo\n mov q,a\n jmp X\n .end",
     {"t.asm:2: unknown instruction 'FOO'", "t.asm:3: bad register 'q'", "t.asm:4: undefined symbol 'X'"}},
    // warnings leave the program assembled
    {" .org 0\n mvi a, 1234h\n .end", {"t.asm:2: warning: value 0x1234 truncated to 8 bits"}, true},
    {" .org 0BFFFh\n nop\n nop\n .end", {"t.asm:3: warning: code over the ROM area 0xC000-0xFFFF"}, true},
    {" .org 0FFFFh\n nop\n nop\n .end",
     {"t.asm:2: warning: code over the ROM area 0xC000-0xFFFF", "t.asm:3: warning: a byte past 0xFFFF"}, true},
    // one mistake, one message: a wrong statement keeps its size, so no label below it moves
    {" .org 0\n jmp Nowhere\nL: nop\nM: nop\n .end", {"t.asm:2: undefined symbol 'Nowhere'"}},
    {" .org 0\n mvi q, 5\n lxi h, Bad\nL: .db 1, Foo, 3\nM: .dw Bar, L, M\n .end",
     {"t.asm:2: bad register 'q'", "t.asm:3: undefined symbol 'Bad'", "t.asm:4: undefined symbol 'Foo'",
      "t.asm:5: undefined symbol 'Bar'"}},
    {" .org 0\n .fill 3, Nope\nL: .dw L\n .end", {"t.asm:2: undefined symbol 'Nope'"}},
    {" .org 0\n .db \"HELLO\nL: .dw L\n .end", {"t.asm:2: unclosed string: \"HELLO (the closing \" is missing)"}},
    {" .org 0\n .db \"AB\"C\n .end", {"t.asm:2: text after the string: C"}},
    // local labels
    {".loop: nop\n .end", {"t.asm:1: local label '.loop' has no global label above it"}},
    {" .org 0\nMain: jmp .gone\n .end", {"t.asm:2: undefined local label .gone (under 'Main')"}},
    {" .org 0\nMain: nop\n.x: nop\n.x: nop\n .end", {"t.asm:4: 'Main.x' is defined twice (first at t.asm:3)"}},
    // macros and repeat blocks
    {"M1 MACRO a\n .db a\n ENDM\n .org 0\n M1 1, 2\n .end", {"t.asm:5: macro M1 takes 1 argument, not 2"}},
    {"M1 MACRO a\n .db a\n ENDM\n .org 0\n M1 Gone\n .end", {"t.asm:5: undefined symbol 'Gone' (in macro M1)"}},
    {"M1 MACRO v\n mvi a, v\n ENDM\n .org 0\n M1 300h\n .end",
     {"t.asm:5: warning: value 0x0300 truncated to 8 bits (in macro M1)"}, true},
    {"M1 MACRO\n M1\n ENDM\n .org 0\n M1\n .end", {"t.asm:5: macros nested too deeply (in macro M1)"}},
    {" .org 0\nM1 MACRO\n nop\n .end", {"t.asm:2: MACRO M1 without ENDM", "t.asm:4: no .end at the end of the source"}},
    {" .org 0\n ENDM\n .end", {"t.asm:2: ENDM without MACRO"}},
    {" .org 0\n REPT Later\n nop\n ENDR\nLater = 2\n .end",
     {"t.asm:2: REPT needs a count known where it stands: 'Later' is not"}},
    {" .org 0\n REPT 3\n nop\n ENDM\n .end", {"t.asm:4: ENDM closes a repeat block: ENDR expected"}},
    {" .org 0\n INCBIN \"none.bin\"\n .end", {"t.asm:2: cannot read none.bin: no such file"}},
    {" .org 0\n INCBIN \"data.bin\", 9\n .end", {"t.asm:2: INCBIN offset 9 is past the file's 8 bytes"}},
    {" .org 0\n INCBIN \"data.bin\", 2, 7\n .end", {"t.asm:2: INCBIN length 7 runs past the file's 8 bytes"}},
    {" .org 0\n INCBIN data.bin\n .end", {"t.asm:2: INCBIN needs a file name in quotes"}},
};

// Past twenty errors the rest are counted, not listed; the count of errors stays whole.
TEST(AsmErrors, AtMostTwentyErrorsThenACount) {
  std::string source = " .org 0\n";
  for (int i = 0; i < 25; ++i) source += " jmp Missing" + std::to_string(i) + "\n";
  for (int i = 0; i < 22; ++i) source += " mvi a, 1234h\n";
  const AsmResult r = Asm(source + " .end\n");
  EXPECT_EQ(r.ErrorCount, 25);
  ASSERT_EQ(r.Messages.size(), 42u);
  EXPECT_EQ(r.Messages[19].Format(), "t.asm:21: undefined symbol 'Missing19'");
  EXPECT_EQ(r.Messages[39].Format(), "t.asm:46: warning: value 0x1234 truncated to 8 bits");
  EXPECT_EQ(r.Messages[40].Format(), "t.asm: 5 more errors");
  EXPECT_EQ(r.Messages[41].Format(), "t.asm: warning: 2 more warnings");
}

// The line map: every emitted byte with the line that wrote it; a macro's
// bytes and a repeat block's belong to the line that used it.
TEST(AsmOutput, LineMapNamesTheLineOfEveryByte) {
  const AsmResult r = Asm(Join({"PAIR MACRO", " nop", " nop", " ENDM", " .org 100h", "Start: mvi a, 1",
                                " PAIR", " REPT 2", " .db 7", " ENDR", "#include \"inc.asm\"", " .org 200h",
                                " ret", " .end Start"}));
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  // The File number in a line range is an index into this list, so the order of the names matters
  // as well as their presence.
  EXPECT_EQ(r.Files, (std::vector<std::string>{"t.asm", "inc.asm"}));
  std::vector<std::string> got;
  for (const AsmLineRange& l : r.Lines)
    got.push_back(std::to_string(l.Address) + "+" + std::to_string(l.Length) + " " + r.Files[l.File] + ":" +
                  std::to_string(l.Line));
  // Neighbouring bytes from one line form a single range, so the two nops of PAIR appear as 258+2.
  // The gap up to 512 has no entry.
  EXPECT_EQ(got, (std::vector<std::string>{"256+2 t.asm:6", "258+2 t.asm:7", "260+2 t.asm:8", "262+1 inc.asm:1",
                                           "512+1 t.asm:13"}));
}

TEST(AsmErrors, WrongSourcesGiveTheirMessages) {
  for (const WrongSource& w : WrongSources) {
    // A source here brings its own .org and .end or leaves them out on purpose, so the line
    // numbers expected are those of the snippet itself.
    const AsmResult r = Asm(w.Source);
    std::vector<std::string> got;
    for (const AsmMessage& m : r.Messages) got.push_back(m.Format());
    EXPECT_EQ(got, w.Messages) << w.Source;
    // Tells warnings from errors: a row may list messages and still have to count as assembled.
    EXPECT_EQ(r.Ok(), w.Ok) << w.Source;
  }
}

// The listers' header block after the program becomes the image's header
// (KLEMB's move), and address warnings leave it out.
TEST(AsmTape, TheListersTrailerIsTheHeader) {
  // RET and Nop lie at 0xBFFE and 0xBFFF, so End is 0xC000 and the header block begins right at
  // the ROM area. The absence of messages below therefore shows that its bytes are left out of the
  // address check.
  const std::string source = Join({
      "Begin .equ 0BFFEh", "  .org Begin", "Start: RET", "  Nop", "End:",
      "HatOfFileBEGIN:", "  .db \"LVOV/2.0/\"", "  .db 0D0h", "  .db \"ABCDEF\"",
      "  .dw Begin,End-1,Start", "HatOfFileEND:", "  .dw HatOfFileEND-HatOfFileBEGIN",
      "  .db \"KLEMB\"", "  .end"});
  const AsmResult r = Asm(source);
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  EXPECT_TRUE(r.Messages.empty()) << AllMessages(r);
  ASSERT_TRUE(r.Trailer.has_value());
  std::string error;
  // The 22 bytes are signature, type, name and three words: start 0xBFFE, last address End-1 =
  // 0xBFFF, run 0xBFFE, low byte first.
  const Bytes header = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0, 'A', 'B', 'C', 'D', 'E', 'F',
                        0xFE, 0xBF, 0xFF, 0xBF, 0xFE, 0xBF};
  Bytes expected = header;
  // Only the two code bytes follow the header. The length word and the magic at the end of the
  // source do not go into the image.
  expected.insert(expected.end(), {0xC9, 0x00});
  // The three values are a name, the source's file name and a run address. With the first and last
  // absent, the fields from the trailer stay as they are, and "t.asm" must not replace the name
  // ABCDEF.
  EXPECT_EQ(AsmTapeImage(r, {std::nullopt, "t.asm", std::nullopt}, error), expected);
  // --name and --run replace those fields only.
  Bytes renamed = expected;
  // "hi" is expected in capitals and padded to six. The name starts at offset 10, behind nine
  // signature bytes and the type; copying six leaves out the string's terminator.
  const char name[] = "HI    ";
  std::copy(name, name + 6, renamed.begin() + 10);
  // Start is at offset 16, end at 18 and run at 20. From 0xBFFE to 0xBFFF only the low byte
  // changes, so one assignment is enough.
  renamed[20] = 0xFF;
  EXPECT_EQ(AsmTapeImage(r, {std::string("hi"), "t.asm", uint16_t{0xBFFF}}, error), renamed);
}

TEST(AsmTape, WithoutTrailerTheHeaderComesFromTheCode) {
  // nop lies at 0x9000 and Go at 0x9001. The label after .end gives the run address, which here
  // differs from the start, so mixing up the two fields would show.
  const AsmResult r = Asm(Join({"  .org 9000h", "  nop", "Go: ret", "  .end Go"}));
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  EXPECT_EQ(r.RunAddress, std::optional<uint16_t>(0x9001));
  std::string error;
  // The end word is the address of the last byte, 0x9001, and not the one after it.
  const Bytes expected = {'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0, 'H', 'E', 'L', 'L', 'O', '1',
                          0x00, 0x90, 0x01, 0x90, 0x01, 0x90, 0x00, 0xC9};
  // Without a name of its own the image takes the source's: the folder and the extension go, and
  // hello1 becomes HELLO1.
  EXPECT_EQ(AsmTapeImage(r, {std::nullopt, "dir/hello1.asm", std::nullopt}, error), expected);
  // Ten characters are cut to six, counted as letters and not as UTF-8 bytes. The Cyrillic letters
  // get the same codes as in the .text rows of Dialect.
  EXPECT_EQ(TapeNameBytes("Привет мир"), "\x70\x72\x69\x77\x65\x74");
  EXPECT_EQ(TapeNameBytes("ab"), "AB    ");
  // Nothing to load, or past the address space: no image, and a reason.
  EXPECT_FALSE(AsmTapeImage(Asm("  .org 5\n  .end\n"), {}, error));
  EXPECT_NE(error, "");
  // The word starts at 0xFFFF, so its second byte would lie at 0x10000. Assembling such a source
  // only warns; the image is where it is refused.
  EXPECT_FALSE(AsmTapeImage(Asm("  .org 0FFFFh\n  .dw 1\n  .end\n"), {}, error));
}

TEST(AsmOutput, ListingAndSymbols) {
  AsmOptions options;
  options.Listing = true;
  const AsmResult r = Asm(Join({"Two = 2", "  .org 8000h", "Start: mvi a, Two ; load", "  .text \"ABCDEF\"",
                                "  .end Start"}),
                          options);
  ASSERT_TRUE(r.Ok()) << FirstError(r);
  // A constant's line shows its value in the address column. Four bytes fit in a row: .text at
  // 8002 puts 41 to 44 on its own row and the other two on a second row, at 8006, with no line
  // number. The .end line shows 8008, the address after the last byte.
  EXPECT_EQ(r.Listing,
            "    1  0002              Two = 2\n"
            "    2  8000                .org 8000h\n"
            "    3  8000  3E 02       Start: mvi a, Two ; load\n"
            "    4  8002  41 42 43 44   .text \"ABCDEF\"\n"
            "       8006  45 46\n"
            "    5  8008                .end Start\n");
  // One symbol per line, with four hex digits. Constants are listed along with labels, so Two
  // appears although it is not a place in the code.
  EXPECT_EQ(DebugSymbolFileText(AsmDebugSymbols(r)), "Start 8000\nTwo 0002\n");
  std::vector<DebugSymbol> back;
  int bad = 0;
  // The reader accepts more than the writer produces: comment lines, blank lines, CR LF and an
  // address of fewer than four digits.
  ASSERT_TRUE(ParseDebugSymbolFile("; labels\r\nStart 8000\r\n\r\nTwo 2\n", back, bad));
  ASSERT_EQ(back.size(), 2u);
  // Two comes first although the text names it second, so callers must not expect the order of the
  // file.
  EXPECT_EQ(back[0].Name, "Two");
  EXPECT_EQ(back[1].Address, 0x8000);
  // A name without an address makes the whole parse fail, and bad is then 1 for this one-line
  // text.
  EXPECT_FALSE(ParseDebugSymbolFile("Start\n", back, bad));
  EXPECT_EQ(bad, 1);
}

}  // namespace
