/*
 * Holds the 8080 instruction set as a table from upper-case mnemonic to base opcode and operand
 * form, and turns register and pair names into their numbers. The base has its operand fields at
 * zero, so a caller looks up the mnemonic, gets the numbers that its form asks for and folds them
 * in. Unknown names come back as nothing or -1, never as an exception.
 */
#include "uAsmOpcodes.h"

#include <cctype>
#include <unordered_map>

namespace {

using F = AsmOperandForm;

// Built on the first call and constant from then on, so later lookups share one table.
const std::unordered_map<std::string, AsmOpcode>& Table() {
  static const std::unordered_map<std::string, AsmOpcode> table = [] {
    std::unordered_map<std::string, AsmOpcode> t = {
        {"NOP", {0x00, F::None}},   {"RLC", {0x07, F::None}},   {"RRC", {0x0F, F::None}},
        {"RAL", {0x17, F::None}},   {"RAR", {0x1F, F::None}},   {"DAA", {0x27, F::None}},
        {"CMA", {0x2F, F::None}},   {"STC", {0x37, F::None}},   {"CMC", {0x3F, F::None}},
        {"HLT", {0x76, F::None}},   {"RET", {0xC9, F::None}},   {"XTHL", {0xE3, F::None}},
        {"PCHL", {0xE9, F::None}},  {"XCHG", {0xEB, F::None}},  {"DI", {0xF3, F::None}},
        {"SPHL", {0xF9, F::None}},  {"EI", {0xFB, F::None}},
        // the listers' names for the undefined opcodes
        {"NOP08", {0x08, F::None}}, {"NOP10", {0x10, F::None}}, {"NOP18", {0x18, F::None}},
        {"NOP20", {0x20, F::None}}, {"NOP28", {0x28, F::None}}, {"NOP30", {0x30, F::None}},
        {"NOP38", {0x38, F::None}}, {"RETD9", {0xD9, F::None}}, {"JMPCB", {0xCB, F::Word}},
        {"CALLDD", {0xDD, F::Word}}, {"CALLED", {0xED, F::Word}}, {"CALLFD", {0xFD, F::Word}},
        {"JMP", {0xC3, F::Word}},   {"CALL", {0xCD, F::Word}},  {"SHLD", {0x22, F::Word}},
        {"LHLD", {0x2A, F::Word}},  {"STA", {0x32, F::Word}},   {"LDA", {0x3A, F::Word}},
        {"ADI", {0xC6, F::Byte}},   {"ACI", {0xCE, F::Byte}},   {"SUI", {0xD6, F::Byte}},
        {"SBI", {0xDE, F::Byte}},   {"ANI", {0xE6, F::Byte}},   {"XRI", {0xEE, F::Byte}},
        {"ORI", {0xF6, F::Byte}},   {"CPI", {0xFE, F::Byte}},   {"OUT", {0xD3, F::Byte}},
        {"IN", {0xDB, F::Byte}},
        {"ADD", {0x80, F::Source}}, {"ADC", {0x88, F::Source}}, {"SUB", {0x90, F::Source}},
        {"SBB", {0x98, F::Source}}, {"ANA", {0xA0, F::Source}}, {"XRA", {0xA8, F::Source}},
        {"ORA", {0xB0, F::Source}}, {"CMP", {0xB8, F::Source}},
        {"INR", {0x04, F::Register}}, {"DCR", {0x05, F::Register}},
        {"MVI", {0x06, F::RegisterByte}}, {"MOV", {0x40, F::Move}},
        {"LXI", {0x01, F::PairSpWord}}, {"DAD", {0x09, F::PairSp}}, {"INX", {0x03, F::PairSp}},
        {"DCX", {0x0B, F::PairSp}},   {"PUSH", {0xC5, F::PairPsw}}, {"POP", {0xC1, F::PairPsw}},
        {"STAX", {0x02, F::PairBd}},  {"LDAX", {0x0A, F::PairBd}},  {"RST", {0xC7, F::Restart}},
    };
    // Conditional returns, jumps and calls: the condition at bit 3.
    const char* conditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
    // The index in the list is the processor's condition code, so the order must not change. JZ
    // has code 1: C2 | 08 = CA hex; CPE has code 5: C4 | 28 = EC hex. "CP" is thus the call on
    // plus, and comparing is CMP or CPI.
    for (int cc = 0; cc < 8; ++cc) {
      const uint8_t field = static_cast<uint8_t>(cc << 3);
      t[std::string("R") + conditions[cc]] = {static_cast<uint8_t>(0xC0 | field), F::None};
      t[std::string("J") + conditions[cc]] = {static_cast<uint8_t>(0xC2 | field), F::Word};
      t[std::string("C") + conditions[cc]] = {static_cast<uint8_t>(0xC4 | field), F::Word};
    }
    return t;
  }();
  return table;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

// The match is exact: a mnemonic in lower case is not found.
std::optional<AsmOpcode> FindOpcode(const std::string& upperMnemonic) {
  const auto found = Table().find(upperMnemonic);
  if (found == Table().end()) return std::nullopt;
  return found->second;
}

// The position in the list is the number used in the opcode, with M, the memory operand, as 6.
// Lower case is accepted.
int RegisterNumber(std::string_view name) {
  static const std::string_view names[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
  const std::string u = Upper(name);
  for (int i = 0; i < 8; ++i)
    if (u == names[i]) return i;
  return -1;
}

// `fourth` is compared with the upper-cased name, so it must be given in upper case itself. The
// number belongs at bit 4: INX D is 03 | 1 << 4 = 13 hex.
int PairNumber(std::string_view name, std::string_view fourth) {
  const std::string u = Upper(name);
  // Without this a missing operand would match an empty `fourth` and pass as pair 3.
  if (u.empty()) return -1;
  if (u == "B" || u == "BC") return 0;
  if (u == "D" || u == "DE") return 1;
  if (u == "H" || u == "HL") return 2;
  if (u == fourth) return 3;
  return -1;
}
