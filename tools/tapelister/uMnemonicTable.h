// The 8080 mnemonics the listers write, one text per opcode, and the opcode
// classes that decide what an instruction's operand refers to; the lengths are
// the processor's own, shared with the emulator's listing.
#pragma once

#include <cstdint>
#include <string_view>

// Texts exactly as the listing spells them; undefined opcodes have names of
// their own so that every byte traced as code can be listed as an instruction.
extern const std::string_view MnemonicTable[256];

enum class OpcodeClass : uint8_t {
  Jump,           // three bytes; the operand is a code address
  Call,           // three bytes; the operand is a code address
  DataReference,  // three bytes; the operand may point at data in the program
  ByteOperand,    // two bytes
  Plain,          // one byte
};

OpcodeClass ClassOf(uint8_t opcode);
int InstructionLength(uint8_t opcode);

// JMP, RET and their undefined twins: the walk through the code stops after them.
bool EndsLinearCode(uint8_t opcode);
