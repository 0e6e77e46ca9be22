// The assembler that stands in for TASM, on its own: if it mis-encoded an
// instruction, the round trip could hide a lister fault behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tasm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts CR LF after each line, the last one included, so the tests built on it feed the assembler
// CR LF text. LineEndsMayBeBareLineFeeds passes its own literal to cover the other form.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// One source line, indented, assembled at 0x0100.
TasmResult AssembleLine(const std::string& line) {
  // The eight blanks keep the line out of the first column, where its first word would be taken
  // for a label. The .end is needed because a source without one is a fault, and the .org makes $
  // equal 0100h, so .dw $ must give 00 01.
  return TasmAssemble(Join({"        .org 0100h", "        " + line, "        .end"}));
}

// One row of the table: a line without its indentation, and the whole output it must give in
// address order. Words are low byte first, so Lxi B, 01234h expects 01 34 12.
struct Encoding {
  const char* Source;
  Bytes Expected;
};

// Expected bytes from the 8080 opcode map, written independently of any
// table in the tools.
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

// Each row is assembled as a program of its own, so no label or address carries over to the next.
TEST(TasmEncoding, EachLineAssemblesToItsBytes) {
  for (const Encoding& e : Encodings) {
    const TasmResult r = AssembleLine(e.Source);
    // A failure here ends the test at once, before the bytes are compared. Errors.front() is
    // evaluated only on that failure, when Ok() has just shown that the list is not empty.
    ASSERT_TRUE(r.Ok()) << e.Source << ": " << r.Errors.front();
    EXPECT_EQ(r.Origin, 0x0100u) << e.Source;
    // Whole vectors are compared, so a byte too many fails as well as a wrong one.
    EXPECT_EQ(r.Bytes, e.Expected) << e.Source;
  }
}

TEST(TasmProgram, LabelsEquOrgAndTheHeaderExpressions) {
  // L8003 is used before it is defined. The JMP takes 8000h to 8002h; L8004 is $+1 = 8004h, inside
  // the operand of the Lxi at 8003h; End and HatOfFileBEGIN are both 8006h. The three words fill
  // 8006h to 800Bh, so HatOfFileEND is 800Ch and the difference is 6.
  const TasmResult r = TasmAssemble(Join({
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
  ASSERT_TRUE(r.Ok()) << r.Errors.front();
  EXPECT_EQ(r.Origin, 0x8000u);
  // End-1 gives 05 80 and the label difference 06 00. The list stops at KLEMB because the last .db
  // stands after .end and must add nothing.
  const Bytes expected = {0xC3, 0x03, 0x80, 0x21, 0x04, 0x80, 0x00, 0x80, 0x05, 0x80,
                          0x00, 0x80, 0x06, 0x00, 'K',  'L',  'E',  'M',  'B'};
  EXPECT_EQ(r.Bytes, expected);
}

TEST(TasmProgram, LocationCounterRunsPastFFFF) {
  // The JMP fills FFFEh, FFFFh and 10000h, so End is 10001h and End-3 is FFFEh, which fits a word
  // again.
  const TasmResult r = TasmAssemble(Join({"  .org 0FFFEh", "  JMP 0FFFEh", "End:", "  .dw End-3", "  .end"}));
  ASSERT_TRUE(r.Ok()) << r.Errors.front();
  // If the counter wrapped to 0, later bytes would land at the bottom of memory and the lowest
  // address written would no longer be FFFEh.
  EXPECT_EQ(r.Origin, 0xFFFEu);
  EXPECT_EQ(r.Bytes, (Bytes{0xC3, 0xFE, 0xFF, 0xFE, 0xFF}));
}

TEST(TasmProgram, LineEndsMayBeBareLineFeeds) {
  const TasmResult r = TasmAssemble("  .org 5\n  RET\n  .end\n");
  ASSERT_TRUE(r.Ok()) << r.Errors.front();
  // Output begins at the origin, so addresses 0 to 4 leave no padding before the single RET.
  EXPECT_EQ(r.Bytes, (Bytes{0xC9}));
}

TEST(TasmErrors, FaultsAreReportedNotAssembled) {
  // The range cases are one past the limit: 0100h is 256 for a byte, 10000h is 65536 for a word.
  // Mov M,M would follow the register pattern to 40h + 6*8 + 6 = 76h.
  const char* faults[] = {
      "Mov M,M",        // that encoding is HLT
      "Mvi A, 0100h",   // a byte operand out of range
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
    // AssembleLine supplies a correct .org and .end, so the fault can only come from the line
    // itself. The wording of the message is not checked.
    EXPECT_FALSE(AssembleLine(f).Ok()) << f;
  }
}

TEST(TasmErrors, LabelsAreCaseSensitiveAndDefinedOnce) {
  // This source and the next differ only in the case of one letter, so the pair shows that case
  // alone decides.
  EXPECT_FALSE(TasmAssemble(Join({"  .org 0", "Loop: JMP loop", "  .end"})).Ok());
  EXPECT_TRUE(TasmAssemble(Join({"  .org 0", "Loop: JMP Loop", "  .end"})).Ok());
  EXPECT_FALSE(TasmAssemble(Join({"  .org 0", "L1: Nop", "L1: Nop", "  .end"})).Ok());
  EXPECT_FALSE(TasmAssemble(Join({"  .org 0", "  .equ 5", "  .end"})).Ok());
  EXPECT_FALSE(TasmAssemble(Join({"  .org 0", "  Nop"})).Ok()) << "no .end";
  // The second .org goes back to 0, so both Nops write address 0. It is a fault even though they
  // write the same byte.
  EXPECT_FALSE(TasmAssemble(Join({"  .org 0", "  Nop", "  .org 0", "  Nop", "  .end"})).Ok())
      << "one address written twice";
}

}  // namespace
