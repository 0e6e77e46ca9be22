/*
 * Answers, for an opcode byte, the questions the tracer and the listing ask: its text, the kind of
 * operand behind it, its length and whether the code can run on past it. The byte itself is the
 * table index or the switch value, so no state is kept and each of the 256 values has an answer.
 * The tracer takes the class to decide which operand words to mark, steps on by the length, and
 * stops where linear code ends. The answers are held separately, so a change to one opcode has to
 * keep them in agreement.
 */
#include "uMnemonicTable.h"

#include "core/uOpcodeLengths.h"

// The position is the opcode, so the order must not change: 0x3E is the fifteenth entry from 0x30,
// "Mvi A,". A trailing comma means the operand still has to follow a register. The hex suffix in
// names such as "Nop08" or "JMPCB" is the opcode, which keeps these bytes distinct from plain Nop
// and JMP.
const std::string_view MnemonicTable[256] = {
    // 0x00
    "Nop", "Lxi B,", "Stax B", "Inx B", "Inr B", "Dcr B", "Mvi B,", "rlc",
    "Nop08", "Dad B", "Ldax B", "Dcx B", "Inr C", "Dcr C", "Mvi C,", "rrc",
    // 0x10
    "Nop10", "Lxi D,", "Stax D", "Inx D", "Inr D", "Dcr D", "Mvi D,", "ral",
    "Nop18", "Dad D", "Ldax D", "Dcx D", "Inr E", "Dcr E", "Mvi E,", "rar",
    // 0x20
    "Nop20", "Lxi H,", "Shld", "Inx H", "Inr H", "Dcr H", "Mvi H,", "daa",
    "Nop28", "Dad H", "Lhld", "Dcx H", "Inr L", "Dcr L", "Mvi L,", "cma",
    // 0x30
    "Nop30", "Lxi SP,", "Sta", "Inx SP", "Inr M", "Dcr M", "Mvi M,", "stc",
    "Nop38", "Dad SP", "Lda", "Dcx SP", "Inr A", "Dcr A", "Mvi A,", "cmc",
    // 0x40
    "Mov B,B", "Mov B,C", "Mov B,D", "Mov B,E", "Mov B,H", "Mov B,L", "Mov B,M", "Mov B,A",
    "Mov C,B", "Mov C,C", "Mov C,D", "Mov C,E", "Mov C,H", "Mov C,L", "Mov C,M", "Mov C,A",
    // 0x50
    "Mov D,B", "Mov D,C", "Mov D,D", "Mov D,E", "Mov D,H", "Mov D,L", "Mov D,M", "Mov D,A",
    "Mov E,B", "Mov E,C", "Mov E,D", "Mov E,E", "Mov E,H", "Mov E,L", "Mov E,M", "Mov E,A",
    // 0x60
    "Mov H,B", "Mov H,C", "Mov H,D", "Mov H,E", "Mov H,H", "Mov H,L", "Mov H,M", "Mov H,A",
    "Mov L,B", "Mov L,C", "Mov L,D", "Mov L,E", "Mov L,H", "Mov L,L", "Mov L,M", "Mov L,A",
    // 0x70
    "Mov M,B", "Mov M,C", "Mov M,D", "Mov M,E", "Mov M,H", "Mov M,L", "HLT", "Mov M,A",
    "Mov A,B", "Mov A,C", "Mov A,D", "Mov A,E", "Mov A,H", "Mov A,L", "Mov A,M", "Mov A,A",
    // 0x80
    "Add B", "Add C", "Add D", "Add E", "Add H", "Add L", "Add M", "Add A",
    "Adc B", "Adc C", "Adc D", "Adc E", "Adc H", "Adc L", "Adc M", "Adc A",
    // 0x90
    "Sub B", "Sub C", "Sub D", "Sub E", "Sub H", "Sub L", "Sub M", "Sub A",
    "Sbb B", "Sbb C", "Sbb D", "Sbb E", "Sbb H", "Sbb L", "Sbb M", "Sbb A",
    // 0xA0
    "Ana B", "Ana C", "Ana D", "Ana E", "Ana H", "Ana L", "Ana M", "Ana A",
    "Xra B", "Xra C", "Xra D", "Xra E", "Xra H", "Xra L", "Xra M", "Xra A",
    // 0xB0
    "Ora B", "Ora C", "Ora D", "Ora E", "Ora H", "Ora L", "Ora M", "Ora A",
    "Cmp B", "Cmp C", "Cmp D", "Cmp E", "Cmp H", "Cmp L", "Cmp M", "Cmp A",
    // 0xC0
    "RNZ", "Pop B", "JNZ", "JMP", "CNZ", "Push B", "Adi", "rst 0",
    "RZ", "RET", "JZ", "JMPCB", "CZ", "Call", "Aci", "rst 1",
    // 0xD0
    "RNC", "Pop D", "JNC", "Out", "CNC", "Push D", "Sui", "rst 2",
    "RC", "RETD9", "JC", "In", "CC", "CALLDD", "Sbi", "rst 3",
    // 0xE0
    "RPO", "Pop H", "JPO", "XTHL", "CPO", "Push H", "Ani", "rst 4",
    "RPE", "PCHL", "JPE", "xchg", "CPE", "CALLED", "Xri", "rst 5",
    // 0xF0
    "RP", "Pop PSW", "JP", "di", "CP", "Push PSW", "Ori", "rst 6",
    "RM", "SPHL", "JM", "ei", "CM", "CALLFD", "Cpi", "rst 7",
};

OpcodeClass ClassOf(uint8_t opcode) {
  switch (opcode) {
    // Conditional and unconditional jumps are alike here; whether the next instruction can also be
    // reached is left to EndsLinearCode.
    case 0xC2: case 0xC3: case 0xCA: case 0xCB: case 0xD2:
    case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA:
      return OpcodeClass::Jump;
    case 0xC4: case 0xCC: case 0xCD: case 0xD4: case 0xDC: case 0xDD:
    case 0xE4: case 0xEC: case 0xED: case 0xF4: case 0xFC: case 0xFD:
      return OpcodeClass::Call;
    // The Lxi operand may be an address or just a number. The tracer labels it only when it lies
    // within the program: for a program at 0x4000 to 0x4FFF, 0x4100 gets a label and 0x0010 does
    // not.
    case 0x01: case 0x11: case 0x21: case 0x31:
    case 0x22: case 0x2A: case 0x32: case 0x3A:
      return OpcodeClass::DataReference;
    // In (0xDB) and Out (0xD3) belong here because their byte is a port number, so no address is
    // marked.
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E:
    case 0x36: case 0x3E: case 0xC6: case 0xCE: case 0xD3: case 0xD6:
    case 0xDB: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
      return OpcodeClass::ByteOperand;
    // PCHL and the rst opcodes transfer control too, but carry no operand word from which a target
    // could be marked.
    default:
      return OpcodeClass::Plain;
  }
}

// The jump, call and data reference classes rely on a length of 3, since OperandWord reads the two
// bytes after the opcode.
int InstructionLength(uint8_t opcode) { return OpcodeLength[opcode]; }

// Conditional jumps and returns are left out because the condition may fail, and calls because
// they normally come back. After JNZ (0xC2) both the target and the next instruction are followed.
bool EndsLinearCode(uint8_t opcode) {
  return opcode == 0xC3 || opcode == 0xC9 || opcode == 0xCB || opcode == 0xD9;
}
