// Decode and dispatch: one selection over all 256 opcodes, each defined. The
// flag rules live in uI8080Alu.h, the cycle counts in uI8080Cycles.h.
#include "uI8080.h"
#include "uI8080Alu.h"
#include "uI8080Cycles.h"

namespace {

// Register field of an opcode: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 M (memory at HL), 7 A.
int32_t* const Reg8[8] = {&RgB, &RgC, &RgD, &RgE, &RgH, &RgL, nullptr, &RgA};

inline int32_t ReadOperand(int field) {
  return field == 6 ? ReadMemoryPair(static_cast<uint8_t>(RgL), static_cast<uint8_t>(RgH))
                    : *Reg8[field];
}

inline void WriteOperand(int field, int32_t v) {
  if (field == 6)
    WriteMemoryPair(static_cast<uint8_t>(RgL), static_cast<uint8_t>(RgH), static_cast<uint8_t>(v));
  else
    *Reg8[field] = v;
}

inline uint16_t Word() { return static_cast<uint16_t>(OpByte2 | (OpByte3 << 8)); }

inline void Push(uint16_t w) {
  RgSP = (RgSP - 2) & 0xFFFF;
  WriteMemory(static_cast<uint16_t>(RgSP), static_cast<uint8_t>(w));
  WriteMemory(static_cast<uint16_t>(RgSP + 1), static_cast<uint8_t>(w >> 8));
}

inline uint16_t Pop() {
  const uint8_t low = ReadMemory(static_cast<uint16_t>(RgSP));
  const uint8_t high = ReadMemory(static_cast<uint16_t>(RgSP + 1));
  RgSP = (RgSP + 2) & 0xFFFF;
  return static_cast<uint16_t>(low | (high << 8));
}

// Condition field of Jcc/Ccc/Rcc: NZ, Z, NC, C, PO, PE, P, M.
inline bool Condition(int field) {
  switch (field) {
    case 0: return (RgF & FlagMaskZ) == 0;
    case 1: return (RgF & FlagMaskZ) != 0;
    case 2: return (RgF & FlagMaskC) == 0;
    case 3: return (RgF & FlagMaskC) != 0;
    case 4: return (RgF & FlagMaskP) == 0;
    case 5: return (RgF & FlagMaskP) != 0;
    case 6: return (RgF & FlagMaskS) == 0;
    default: return (RgF & FlagMaskS) != 0;
  }
}

inline void Inx(int32_t& high, int32_t& low) {
  if (++low > 255) {
    low = 0;
    high = (high + 1) & 0xFF;
  }
}

inline void Dcx(int32_t& high, int32_t& low) {
  if (--low < 0) {
    low = 255;
    high = (high - 1) & 0xFF;
  }
}

inline void Jump(bool taken) { RgPC = taken ? Word() : static_cast<uint16_t>(RgPC + 3); }

inline void Call(bool taken) {
  if (taken) {
    RgPC = static_cast<uint16_t>(RgPC + 3);
    Push(RgPC);
    RgPC = Word();
  } else {
    RgPC = static_cast<uint16_t>(RgPC + 3);
  }
}

inline void Return(bool taken) { RgPC = taken ? Pop() : static_cast<uint16_t>(RgPC + 1); }

inline void Alu(int operation, int32_t v) {
  switch (operation) {
    case 0: alu::Add(v); break;
    case 1: alu::Adc(v); break;
    case 2: alu::Sub(v); break;
    case 3: alu::Sbb(v); break;
    case 4: alu::Ana(v); break;
    case 5: alu::Xra(v); break;
    case 6: alu::Ora(v); break;
    default: alu::Cmp(v); break;
  }
}

}  // namespace

void PrefetchInstruction() {
  OpCode = ReadMemory(RgPC);
  OpByte2 = ReadMemory(static_cast<uint16_t>(RgPC + 1));
  OpByte3 = ReadMemory(static_cast<uint16_t>(RgPC + 2));
}

#define CASE8(base) \
  case base: case base + 1: case base + 2: case base + 3: \
  case base + 4: case base + 5: case base + 6: case base + 7

void ExecuteInstruction() {
  const int op = OpCode;
  InstrCycles = CycleTable[op];
  int length = 1;  // bytes to advance unless the instruction loads RgPC itself

  switch (op) {
    // ---- 00..3F: immediates, 16-bit operations, INR/DCR, rotates
    case 0x00: case 0x08: case 0x10: case 0x18:
    case 0x20: case 0x28: case 0x30: case 0x38:
      break;  // NOP and its undocumented copies
    case 0x01: RgB = OpByte3; RgC = OpByte2; length = 3; break;
    case 0x11: RgD = OpByte3; RgE = OpByte2; length = 3; break;
    case 0x21: RgH = OpByte3; RgL = OpByte2; length = 3; break;
    case 0x31: RgSP = Word(); length = 3; break;
    case 0x02: WriteMemoryPair(static_cast<uint8_t>(RgC), static_cast<uint8_t>(RgB), static_cast<uint8_t>(RgA)); break;
    case 0x12: WriteMemoryPair(static_cast<uint8_t>(RgE), static_cast<uint8_t>(RgD), static_cast<uint8_t>(RgA)); break;
    case 0x0A: RgA = ReadMemoryPair(static_cast<uint8_t>(RgC), static_cast<uint8_t>(RgB)); break;
    case 0x1A: RgA = ReadMemoryPair(static_cast<uint8_t>(RgE), static_cast<uint8_t>(RgD)); break;
    case 0x22:
      WriteMemory(Word(), static_cast<uint8_t>(RgL));
      WriteMemory(static_cast<uint16_t>(Word() + 1), static_cast<uint8_t>(RgH));
      length = 3;
      break;
    case 0x2A:
      RgL = ReadMemory(Word());
      RgH = ReadMemory(static_cast<uint16_t>(Word() + 1));
      length = 3;
      break;
    case 0x32: WriteMemory(Word(), static_cast<uint8_t>(RgA)); length = 3; break;
    case 0x3A: RgA = ReadMemory(Word()); length = 3; break;
    case 0x03: Inx(RgB, RgC); break;
    case 0x13: Inx(RgD, RgE); break;
    case 0x23: Inx(RgH, RgL); break;
    case 0x33: RgSP = (RgSP + 1) & 0xFFFF; break;
    case 0x0B: Dcx(RgB, RgC); break;
    case 0x1B: Dcx(RgD, RgE); break;
    case 0x2B: Dcx(RgH, RgL); break;
    case 0x3B: RgSP = (RgSP - 1) & 0xFFFF; break;
    case 0x09: alu::Dad(RgB, RgC); break;
    case 0x19: alu::Dad(RgD, RgE); break;
    case 0x29: alu::Dad(RgH, RgL); break;
    case 0x39: alu::Dad(RgSP >> 8, RgSP & 0xFF); break;
    case 0x04: case 0x0C: case 0x14: case 0x1C:
    case 0x24: case 0x2C: case 0x34: case 0x3C: {
      const int field = (op >> 3) & 7;
      WriteOperand(field, alu::Inr(ReadOperand(field)));
      break;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D:
    case 0x25: case 0x2D: case 0x35: case 0x3D: {
      const int field = (op >> 3) & 7;
      WriteOperand(field, alu::Dcr(ReadOperand(field)));
      break;
    }
    case 0x06: case 0x0E: case 0x16: case 0x1E:
    case 0x26: case 0x2E: case 0x36: case 0x3E:
      WriteOperand((op >> 3) & 7, OpByte2);  // MVI
      length = 2;
      break;
    case 0x07: alu::Rlc(); break;
    case 0x0F: alu::Rrc(); break;
    case 0x17: alu::Ral(); break;
    case 0x1F: alu::Rar(); break;
    case 0x27: alu::Daa(); break;
    case 0x2F: RgA ^= 0xFF; break;  // CMA
    case 0x37: RgF |= FlagMaskC; break;  // STC
    case 0x3F: RgF ^= FlagMaskC; break;  // CMC

    // ---- 40..7F: MOV d,s; 76 is HLT, which does nothing here (there are no interrupts)
    case 0x76:
      break;
    CASE8(0x40): CASE8(0x48): CASE8(0x50): CASE8(0x58):
    CASE8(0x60): CASE8(0x68): CASE8(0x78):
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x77:
      WriteOperand((op >> 3) & 7, ReadOperand(op & 7));
      break;

    // ---- 80..BF: ADD ADC SUB SBB ANA XRA ORA CMP with a register or M
    CASE8(0x80): CASE8(0x88): CASE8(0x90): CASE8(0x98):
    CASE8(0xA0): CASE8(0xA8): CASE8(0xB0): CASE8(0xB8):
      Alu((op >> 3) & 7, ReadOperand(op & 7));
      break;

    // ---- C0..FF: control transfer, stack, immediates, I/O
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:
    case 0xE0: case 0xE8: case 0xF0: case 0xF8: {
      const bool taken = Condition((op >> 3) & 7);
      if (taken) InstrCycles += CondTakenExtra;
      Return(taken);
      length = 0;
      break;
    }
    case 0xC9: case 0xD9: Return(true); length = 0; break;  // D9 is a copy of RET
    case 0xC2: case 0xCA: case 0xD2: case 0xDA:
    case 0xE2: case 0xEA: case 0xF2: case 0xFA:
      Jump(Condition((op >> 3) & 7));
      length = 0;
      break;
    case 0xC3: case 0xCB: Jump(true); length = 0; break;  // CB is a copy of JMP
    case 0xC4: case 0xCC: case 0xD4: case 0xDC:
    case 0xE4: case 0xEC: case 0xF4: case 0xFC: {
      const bool taken = Condition((op >> 3) & 7);
      if (taken) InstrCycles += CondTakenExtra;
      Call(taken);
      length = 0;
      break;
    }
    case 0xCD: case 0xDD: case 0xED: case 0xFD:  // DD, ED, FD are copies of CALL
      Call(true);
      length = 0;
      break;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF:
    case 0xE7: case 0xEF: case 0xF7: case 0xFF:  // RST
      RgPC = static_cast<uint16_t>(RgPC + 1);
      Push(RgPC);
      RgPC = static_cast<uint16_t>(op & 0x38);
      length = 0;
      break;
    case 0xC1: { const uint16_t w = Pop(); RgB = w >> 8; RgC = w & 0xFF; break; }
    case 0xD1: { const uint16_t w = Pop(); RgD = w >> 8; RgE = w & 0xFF; break; }
    case 0xE1: { const uint16_t w = Pop(); RgH = w >> 8; RgL = w & 0xFF; break; }
    case 0xF1: { const uint16_t w = Pop(); RgA = w >> 8; RgF = w & 0xFF; break; }
    case 0xC5: Push(static_cast<uint16_t>(RgB * 256 + RgC)); break;
    case 0xD5: Push(static_cast<uint16_t>(RgD * 256 + RgE)); break;
    case 0xE5: Push(static_cast<uint16_t>(RgH * 256 + RgL)); break;
    case 0xF5: Push(static_cast<uint16_t>(RgA * 256 + RgF)); break;
    case 0xC6: case 0xCE: case 0xD6: case 0xDE:
    case 0xE6: case 0xEE: case 0xF6: case 0xFE:  // ADI ACI SUI SBI ANI XRI ORI CPI
      Alu((op >> 3) & 7, OpByte2);
      length = 2;
      break;
    case 0xD3: WritePort(OpByte2, static_cast<uint8_t>(RgA)); length = 2; break;
    case 0xDB: RgA = ReadPort(OpByte2); length = 2; break;
    case 0xE3: {  // XTHL
      uint8_t t = ReadMemory(static_cast<uint16_t>(RgSP));
      WriteMemory(static_cast<uint16_t>(RgSP), static_cast<uint8_t>(RgL));
      RgL = t;
      t = ReadMemory(static_cast<uint16_t>(RgSP + 1));
      WriteMemory(static_cast<uint16_t>(RgSP + 1), static_cast<uint8_t>(RgH));
      RgH = t;
      break;
    }
    case 0xE9: RgPC = static_cast<uint16_t>(RgH * 256 + RgL); length = 0; break;  // PCHL
    case 0xEB: {  // XCHG
      const int32_t d = RgD, e = RgE;
      RgD = RgH; RgE = RgL;
      RgH = d; RgL = e;
      break;
    }
    case 0xF9: RgSP = RgH * 256 + RgL; break;  // SPHL
    case 0xF3: case 0xFB: break;  // DI, EI: there are no interrupts
  }

  RgPC = static_cast<uint16_t>(RgPC + length);
  ++InstrCounter;
}
