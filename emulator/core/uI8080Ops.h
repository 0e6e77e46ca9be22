// What every opcode does: the one description of the instruction set. Both the
// single step (ExecuteInstruction, on the machine's globals) and the fast loop
// (uI8080Fast.h, on locals) are made from Execute<opcode>(state).
//
// A state S offers:
//   int32_t A, B, C, D, E, H, L, F, SP (assignable); uint16_t PC; int32_t cycles;
//   B2(), B3(), Word(): the prefetched operand bytes;
//   Read(a), Write(a, v): memory through the map; In(p), Out(p, v): the ports;
//   MaskS() .. MaskC(): the flag masks.
// On entry PC is the address of the instruction; Execute advances or loads it.
#pragma once

#include <cstdint>

#include "uI8080.h"
#include "uI8080Alu.h"
#include "uI8080Cycles.h"

// The list of all opcodes, for building dispatch tables: X(0x00) .. X(0xFF).
#define VOK_OPCODE_ROW(X, h)                                                                  \
  X(h##0) X(h##1) X(h##2) X(h##3) X(h##4) X(h##5) X(h##6) X(h##7) X(h##8) X(h##9) X(h##A) \
  X(h##B) X(h##C) X(h##D) X(h##E) X(h##F)
#define VOK_EACH_OPCODE(X)                                                                     \
  VOK_OPCODE_ROW(X, 0x0) VOK_OPCODE_ROW(X, 0x1) VOK_OPCODE_ROW(X, 0x2) VOK_OPCODE_ROW(X, 0x3) \
  VOK_OPCODE_ROW(X, 0x4) VOK_OPCODE_ROW(X, 0x5) VOK_OPCODE_ROW(X, 0x6) VOK_OPCODE_ROW(X, 0x7) \
  VOK_OPCODE_ROW(X, 0x8) VOK_OPCODE_ROW(X, 0x9) VOK_OPCODE_ROW(X, 0xA) VOK_OPCODE_ROW(X, 0xB) \
  VOK_OPCODE_ROW(X, 0xC) VOK_OPCODE_ROW(X, 0xD) VOK_OPCODE_ROW(X, 0xE) VOK_OPCODE_ROW(X, 0xF)

namespace i8080 {

// Register field of an opcode: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 M (memory at HL), 7 A.
template <int field, class S> VOK_INLINE int32_t& Reg(S& s) {
  static_assert(field != 6);
  if constexpr (field == 0) return s.B;
  else if constexpr (field == 1) return s.C;
  else if constexpr (field == 2) return s.D;
  else if constexpr (field == 3) return s.E;
  else if constexpr (field == 4) return s.H;
  else if constexpr (field == 5) return s.L;
  else return s.A;
}

VOK_INLINE uint16_t Pair(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(low | (high << 8));
}
template <class S> VOK_INLINE uint16_t HL(const S& s) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s.L) | (static_cast<uint8_t>(s.H) << 8));
}

template <int field, class S> VOK_INLINE int32_t Get(S& s) {
  if constexpr (field == 6) return s.Read(HL(s));
  else return Reg<field>(s);
}

template <int field, class S> VOK_INLINE void Put(S& s, int32_t v) {
  if constexpr (field == 6) s.Write(HL(s), static_cast<uint8_t>(v));
  else Reg<field>(s) = v;
}

template <class S> VOK_INLINE void Push(S& s, uint16_t w) {
  s.SP = (s.SP - 2) & 0xFFFF;
  s.Write(static_cast<uint16_t>(s.SP), static_cast<uint8_t>(w));
  s.Write(static_cast<uint16_t>(s.SP + 1), static_cast<uint8_t>(w >> 8));
}

template <class S> VOK_INLINE uint16_t Pop(S& s) {
  const uint8_t low = s.Read(static_cast<uint16_t>(s.SP));
  const uint8_t high = s.Read(static_cast<uint16_t>(s.SP + 1));
  s.SP = (s.SP + 2) & 0xFFFF;
  return static_cast<uint16_t>(low | (high << 8));
}

// Condition field of Jcc/Ccc/Rcc: NZ, Z, NC, C, PO, PE, P, M.
template <int field, class S> VOK_INLINE bool Condition(const S& s) {
  if constexpr (field == 0) return (s.F & s.MaskZ()) == 0;
  else if constexpr (field == 1) return (s.F & s.MaskZ()) != 0;
  else if constexpr (field == 2) return (s.F & s.MaskC()) == 0;
  else if constexpr (field == 3) return (s.F & s.MaskC()) != 0;
  else if constexpr (field == 4) return (s.F & s.MaskP()) == 0;
  else if constexpr (field == 5) return (s.F & s.MaskP()) != 0;
  else if constexpr (field == 6) return (s.F & s.MaskS()) == 0;
  else return (s.F & s.MaskS()) != 0;
}

VOK_INLINE void Inx(int32_t& high, int32_t& low) {
  if (++low > 255) {
    low = 0;
    high = (high + 1) & 0xFF;
  }
}

VOK_INLINE void Dcx(int32_t& high, int32_t& low) {
  if (--low < 0) {
    low = 255;
    high = (high - 1) & 0xFF;
  }
}

template <int operation, class S> VOK_INLINE void Alu(S& s, int32_t v) {
  if constexpr (operation == 0) alu::Add(s, v);
  else if constexpr (operation == 1) alu::Adc(s, v);
  else if constexpr (operation == 2) alu::Sub(s, v);
  else if constexpr (operation == 3) alu::Sbb(s, v);
  else if constexpr (operation == 4) alu::Ana(s, v);
  else if constexpr (operation == 5) alu::Xra(s, v);
  else if constexpr (operation == 6) alu::Ora(s, v);
  else alu::Cmp(s, v);
}

template <class S> VOK_INLINE void Advance(S& s, int length) {
  s.PC = static_cast<uint16_t>(s.PC + length);
}

template <class S> VOK_INLINE void Call(S& s, bool taken) {
  if (taken) {
    const uint16_t back = static_cast<uint16_t>(s.PC + 3);
    s.PC = back;
    Push(s, back);
    s.PC = s.Word();
  } else {
    Advance(s, 3);
  }
}

// One instruction. InstrCycles semantics: `cycles` gets the opcode's count, plus
// CondTakenExtra for a conditional return or call whose condition holds.
// The machine's globals seen as an interpreter state: the single step's.
struct GlobalState {
  int32_t &A = RgA, &B = RgB, &C = RgC, &D = RgD, &E = RgE, &H = RgH, &L = RgL, &F = RgF,
          &SP = RgSP;
  uint16_t& PC = RgPC;
  int32_t& cycles = InstrCycles;
  static uint8_t B2() { return OpByte2; }
  static uint8_t B3() { return OpByte3; }
  static uint16_t Word() { return static_cast<uint16_t>(OpByte2 | (OpByte3 << 8)); }
  static uint8_t Read(uint16_t a) { return ReadMemory(a); }
  static void Write(uint16_t a, uint8_t v) { WriteMemory(a, v); }
  static uint8_t In(uint8_t p) { return ReadPort(p); }
  static void Out(uint8_t p, uint8_t v) { WritePort(p, v); }
  static uint8_t MaskS() { return FlagMaskS; }
  static uint8_t MaskZ() { return FlagMaskZ; }
  static uint8_t MaskAc() { return FlagMaskAc; }
  static uint8_t MaskP() { return FlagMaskP; }
  static uint8_t MaskC() { return FlagMaskC; }
};

template <int op, class S> VOK_INLINE void Execute(S& s) {
  constexpr int y = (op >> 3) & 7;  // destination register, condition or operation
  constexpr int z = op & 7;         // source register
  constexpr int p = (op >> 4) & 3;  // register pair: BC, DE, HL, SP
  s.cycles = CycleTable[op];

  if constexpr (op < 0x40) {
    if constexpr (z == 0) {  // NOP and its undocumented copies
      Advance(s, 1);
    } else if constexpr (z == 1 && (op & 8) == 0) {  // LXI
      if constexpr (p == 0) { s.B = s.B3(); s.C = s.B2(); }
      else if constexpr (p == 1) { s.D = s.B3(); s.E = s.B2(); }
      else if constexpr (p == 2) { s.H = s.B3(); s.L = s.B2(); }
      else s.SP = s.Word();
      Advance(s, 3);
    } else if constexpr (z == 1) {  // DAD
      if constexpr (p == 0) alu::Dad(s, s.B, s.C);
      else if constexpr (p == 1) alu::Dad(s, s.D, s.E);
      else if constexpr (p == 2) alu::Dad(s, s.H, s.L);
      else alu::Dad(s, s.SP >> 8, s.SP & 0xFF);
      Advance(s, 1);
    } else if constexpr (op == 0x02) {  // STAX B
      s.Write(Pair(static_cast<uint8_t>(s.C), static_cast<uint8_t>(s.B)), static_cast<uint8_t>(s.A));
      Advance(s, 1);
    } else if constexpr (op == 0x12) {  // STAX D
      s.Write(Pair(static_cast<uint8_t>(s.E), static_cast<uint8_t>(s.D)), static_cast<uint8_t>(s.A));
      Advance(s, 1);
    } else if constexpr (op == 0x0A) {  // LDAX B
      s.A = s.Read(Pair(static_cast<uint8_t>(s.C), static_cast<uint8_t>(s.B)));
      Advance(s, 1);
    } else if constexpr (op == 0x1A) {  // LDAX D
      s.A = s.Read(Pair(static_cast<uint8_t>(s.E), static_cast<uint8_t>(s.D)));
      Advance(s, 1);
    } else if constexpr (op == 0x22) {  // SHLD
      s.Write(s.Word(), static_cast<uint8_t>(s.L));
      s.Write(static_cast<uint16_t>(s.Word() + 1), static_cast<uint8_t>(s.H));
      Advance(s, 3);
    } else if constexpr (op == 0x2A) {  // LHLD
      s.L = s.Read(s.Word());
      s.H = s.Read(static_cast<uint16_t>(s.Word() + 1));
      Advance(s, 3);
    } else if constexpr (op == 0x32) {  // STA
      s.Write(s.Word(), static_cast<uint8_t>(s.A));
      Advance(s, 3);
    } else if constexpr (op == 0x3A) {  // LDA
      s.A = s.Read(s.Word());
      Advance(s, 3);
    } else if constexpr (z == 3) {  // INX, DCX
      if constexpr ((op & 8) == 0) {
        if constexpr (p == 0) Inx(s.B, s.C);
        else if constexpr (p == 1) Inx(s.D, s.E);
        else if constexpr (p == 2) Inx(s.H, s.L);
        else s.SP = (s.SP + 1) & 0xFFFF;
      } else {
        if constexpr (p == 0) Dcx(s.B, s.C);
        else if constexpr (p == 1) Dcx(s.D, s.E);
        else if constexpr (p == 2) Dcx(s.H, s.L);
        else s.SP = (s.SP - 1) & 0xFFFF;
      }
      Advance(s, 1);
    } else if constexpr (z == 4) {  // INR
      Put<y>(s, alu::Inr(s, Get<y>(s)));
      Advance(s, 1);
    } else if constexpr (z == 5) {  // DCR
      Put<y>(s, alu::Dcr(s, Get<y>(s)));
      Advance(s, 1);
    } else if constexpr (z == 6) {  // MVI
      Put<y>(s, s.B2());
      Advance(s, 2);
    } else {  // z == 7: rotates, DAA, CMA, STC, CMC
      if constexpr (y == 0) alu::Rlc(s);
      else if constexpr (y == 1) alu::Rrc(s);
      else if constexpr (y == 2) alu::Ral(s);
      else if constexpr (y == 3) alu::Rar(s);
      else if constexpr (y == 4) alu::Daa(s);
      else if constexpr (y == 5) s.A ^= 0xFF;
      else if constexpr (y == 6) s.F |= s.MaskC();
      else s.F ^= s.MaskC();
      Advance(s, 1);
    }
  } else if constexpr (op < 0x80) {
    if constexpr (op != 0x76) Put<y>(s, Get<z>(s));  // MOV; 76 is HLT, which does nothing here
    Advance(s, 1);
  } else if constexpr (op < 0xC0) {  // ADD ADC SUB SBB ANA XRA ORA CMP with a register or M
    Alu<y>(s, Get<z>(s));
    Advance(s, 1);
  } else if constexpr (z == 0) {  // Rcc
    if (Condition<y>(s)) {
      s.cycles += CondTakenExtra;
      s.PC = Pop(s);
    } else {
      Advance(s, 1);
    }
  } else if constexpr (op == 0xC9 || op == 0xD9) {  // RET; D9 is a copy
    s.PC = Pop(s);
  } else if constexpr (z == 1 && (op & 8) == 0) {  // POP
    const uint16_t w = Pop(s);
    if constexpr (p == 0) { s.B = w >> 8; s.C = w & 0xFF; }
    else if constexpr (p == 1) { s.D = w >> 8; s.E = w & 0xFF; }
    else if constexpr (p == 2) { s.H = w >> 8; s.L = w & 0xFF; }
    else { s.A = w >> 8; s.F = w & 0xFF; }
    Advance(s, 1);
  } else if constexpr (z == 2) {  // Jcc
    if (Condition<y>(s)) s.PC = s.Word();
    else Advance(s, 3);
  } else if constexpr (op == 0xC3 || op == 0xCB) {  // JMP; CB is a copy
    s.PC = s.Word();
  } else if constexpr (z == 4) {  // Ccc
    const bool taken = Condition<y>(s);
    if (taken) s.cycles += CondTakenExtra;
    Call(s, taken);
  } else if constexpr (z == 5 && (op & 8) == 0) {  // PUSH
    if constexpr (p == 0) Push(s, static_cast<uint16_t>(s.B * 256 + s.C));
    else if constexpr (p == 1) Push(s, static_cast<uint16_t>(s.D * 256 + s.E));
    else if constexpr (p == 2) Push(s, static_cast<uint16_t>(s.H * 256 + s.L));
    else Push(s, static_cast<uint16_t>(s.A * 256 + s.F));
    Advance(s, 1);
  } else if constexpr (z == 5) {  // CALL; DD, ED, FD are copies
    Call(s, true);
  } else if constexpr (z == 6) {  // ADI ACI SUI SBI ANI XRI ORI CPI
    Alu<y>(s, s.B2());
    Advance(s, 2);
  } else if constexpr (z == 7) {  // RST
    const uint16_t back = static_cast<uint16_t>(s.PC + 1);
    s.PC = back;
    Push(s, back);
    s.PC = static_cast<uint16_t>(op & 0x38);
  } else if constexpr (op == 0xD3) {  // OUT
    s.Out(s.B2(), static_cast<uint8_t>(s.A));
    Advance(s, 2);
  } else if constexpr (op == 0xDB) {  // IN
    s.A = s.In(s.B2());
    Advance(s, 2);
  } else if constexpr (op == 0xE3) {  // XTHL
    uint8_t t = s.Read(static_cast<uint16_t>(s.SP));
    s.Write(static_cast<uint16_t>(s.SP), static_cast<uint8_t>(s.L));
    s.L = t;
    t = s.Read(static_cast<uint16_t>(s.SP + 1));
    s.Write(static_cast<uint16_t>(s.SP + 1), static_cast<uint8_t>(s.H));
    s.H = t;
    Advance(s, 1);
  } else if constexpr (op == 0xE9) {  // PCHL
    s.PC = static_cast<uint16_t>(s.H * 256 + s.L);
  } else if constexpr (op == 0xEB) {  // XCHG
    const int32_t d = s.D, e = s.E;
    s.D = s.H;
    s.E = s.L;
    s.H = d;
    s.L = e;
    Advance(s, 1);
  } else if constexpr (op == 0xF9) {  // SPHL
    s.SP = s.H * 256 + s.L;
    Advance(s, 1);
  } else {  // F3 DI, FB EI: there are no interrupts
    static_assert(op == 0xF3 || op == 0xFB);
    Advance(s, 1);
  }
}

}  // namespace i8080
