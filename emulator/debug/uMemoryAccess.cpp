/*
 * Decodes the opcode at RgPC without running it and tells which data bytes it is about to touch.
 * InstructionMemoryAccess works out the possible addresses from the register pairs, the stack
 * pointer and the two bytes after the opcode, then picks one by opcode, and One or Two wraps it
 * into the result. The answer rests on the registers and flags as they are now, so it has to be
 * asked for before the instruction executes.
 */
#include "uMemoryAccess.h"

#include "core/uI8080.h"

namespace {
uint16_t Pair(int32_t high, int32_t low) { return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)); }

// The condition of Jcc/Ccc/Rcc in bits 5..3 of the opcode: NZ Z NC C PO PE P M.
bool ConditionHolds(uint8_t opcode) {
  // Opcode 0xCC (CZ) shifted right by 3 is 0x19, whose low three bits are 1, so the Z flag
  // decides.
  const int32_t f = RgF;
  switch ((opcode >> 3) & 7) {
    case 0: return !(f & FlagMaskZ);
    case 1: return (f & FlagMaskZ) != 0;
    case 2: return !(f & FlagMaskC);
    case 3: return (f & FlagMaskC) != 0;
    case 4: return !(f & FlagMaskP);
    case 5: return (f & FlagMaskP) != 0;
    case 6: return !(f & FlagMaskS);
    default: return (f & FlagMaskS) != 0;
  }
}

MemoryAccess One(uint16_t a, bool reads, bool writes) {
  MemoryAccess m;
  m.address[0] = a;
  m.count = 1;
  m.reads = reads;
  m.writes = writes;
  return m;
}
MemoryAccess Two(uint16_t a, bool reads, bool writes) {
  MemoryAccess m = One(a, reads, writes);
  // The cast wraps a pair that starts at FFFF round to 0000.
  m.address[1] = static_cast<uint16_t>(a + 1);
  m.count = 2;
  return m;
}
}  // namespace

MemoryAccess InstructionMemoryAccess() {
  const uint8_t op = ReadMemory(RgPC);
  const uint16_t operand = static_cast<uint16_t>(ReadMemory(static_cast<uint16_t>(RgPC + 1)) |
                                                 (ReadMemory(static_cast<uint16_t>(RgPC + 2)) << 8));
  const uint16_t hl = Pair(RgH, RgL);
  const uint16_t sp = static_cast<uint16_t>(RgSP);
  // A push lands on the two bytes under SP; with SP at 0000 the cast gives FFFE.
  const uint16_t below = static_cast<uint16_t>(sp - 2);
  // HLT lies inside the MOV range, so it must be taken out first; the MOV test would report a read
  // at HL.
  if (op == 0x76) return {};                                         // HLT
  if (op >= 0x40 && op <= 0x7F) {                                    // MOV
    // The value 6 in the source bits 2..0 or the destination bits 5..3 means the byte at HL
    // instead of a register.
    if ((op & 0x07) == 6) return One(hl, true, false);
    if ((op & 0x38) == 0x30) return One(hl, false, true);
    return {};
  }
  if (op >= 0x80 && op <= 0xBF) return (op & 0x07) == 6 ? One(hl, true, false) : MemoryAccess{};
  switch (op) {
    case 0x34: case 0x35: return One(hl, true, true);                // INR M, DCR M
    case 0x36: return One(hl, false, true);                          // MVI M
    case 0x0A: return One(Pair(RgB, RgC), true, false);              // LDAX B
    case 0x1A: return One(Pair(RgD, RgE), true, false);              // LDAX D
    case 0x02: return One(Pair(RgB, RgC), false, true);              // STAX B
    case 0x12: return One(Pair(RgD, RgE), false, true);              // STAX D
    case 0x3A: return One(operand, true, false);                     // LDA
    case 0x32: return One(operand, false, true);                     // STA
    case 0x2A: return Two(operand, true, false);                     // LHLD
    case 0x22: return Two(operand, false, true);                     // SHLD
    case 0xE3: return Two(sp, true, true);                           // XTHL
    case 0xC9: case 0xD9: return Two(sp, true, false);               // RET
    case 0xCD: case 0xDD: case 0xED: case 0xFD: return Two(below, false, true);  // CALL
    default: break;
  }
  // The mask 0xCF drops bits 5..4, which select the register pair, so C5, D5, E5 and F5 match.
  if ((op & 0xCF) == 0xC5) return Two(below, false, true);           // PUSH
  if ((op & 0xCF) == 0xC1) return Two(sp, true, false);              // POP
  if ((op & 0xC7) == 0xC7) return Two(below, false, true);           // RST
  if ((op & 0xC7) == 0xC4) return ConditionHolds(op) ? Two(below, false, true) : MemoryAccess{};
  if ((op & 0xC7) == 0xC0) return ConditionHolds(op) ? Two(sp, true, false) : MemoryAccess{};
  return {};
}
