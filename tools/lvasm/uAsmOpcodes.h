// The 8080's instruction forms, for the assembler: which mnemonic takes which
// operands and how they fold into the opcode. The names include those the tape
// listers give to the undefined opcodes (Nop08, JMPCB, RETD9, CALLDD, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class AsmOperandForm {
  None,      // NOP
  Byte,      // ADI n
  Word,      // JMP a
  Register,  // INR r: the register at bit 3
  Source,    // ADD r: the register at bit 0
  RegisterByte,  // MVI r,n
  Move,      // MOV r,r
  PairSp,    // INX rp, DAD rp (B D H SP)
  PairSpWord,  // LXI rp,a
  PairPsw,   // PUSH rp (B D H PSW)
  PairBd,    // STAX B / D
  Restart,   // RST 0..7
};

struct AsmOpcode {
  uint8_t Base;
  AsmOperandForm Form;
};

// The form of an upper-case mnemonic, nothing when there is none.
std::optional<AsmOpcode> FindOpcode(const std::string& upperMnemonic);

// Register numbers in opcodes: B C D E H L M A = 0..7; -1 for none.
int RegisterNumber(std::string_view name);
// Register pairs: B D H = 0..2, and SP or PSW (as `fourth` says) = 3; -1 for none.
int PairNumber(std::string_view name, std::string_view fourth);
