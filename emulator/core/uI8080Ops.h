// What every opcode does: the one description of the instruction set. Both the
// single step (ExecuteInstruction, on the machine's globals) and the fast loop
// (uI8080Fast.h, on locals) are made from Execute<opcode>(state).
//
// A state S offers:
//   int32_t A, F, SP and either B, C, D, E, H, L or the pairs BC, DE, HL (see
//   GetReg below; all assignable); uint16_t PC; int32_t cycles;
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

// Keeps the compiler from turning the branch it stands in into a conditional move.
#define VOK_KEEP_BRANCH() __asm__ volatile("")

namespace i8080 {

// Register field of an opcode: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 6 M (memory at HL), 7 A.
// A state keeps B..L either as six cells (B, C, D, E, H, L) or, with
// `static constexpr bool kPairs = true`, as the three pairs BC, DE, HL
// (0..0xFFFF), which leaves an interpreter fewer values to hold.
template <class S> constexpr bool HasPairs() {
  if constexpr (requires { S::kPairs; }) return S::kPairs;
  else return false;
}

template <int field, class S> VOK_INLINE int32_t GetReg(const S& s) {
  static_assert(field != 6);
  if constexpr (field == 7) {
    return s.A;
  } else if constexpr (HasPairs<S>()) {
    const uint32_t pair = field < 2 ? s.BC : field < 4 ? s.DE : s.HL;
    return static_cast<int32_t>((field & 1) ? (pair & 0xFF) : (pair >> 8));
  } else if constexpr (field == 0) return s.B;
  else if constexpr (field == 1) return s.C;
  else if constexpr (field == 2) return s.D;
  else if constexpr (field == 3) return s.E;
  else if constexpr (field == 4) return s.H;
  else return s.L;
}

template <int field, class S> VOK_INLINE void SetReg(S& s, int32_t v) {
  static_assert(field != 6);
  if constexpr (field == 7) {
    s.A = v;
  } else if constexpr (HasPairs<S>()) {
    uint32_t& pair = field < 2 ? s.BC : field < 4 ? s.DE : s.HL;
    if constexpr (field & 1) pair = (pair & 0xFF00) | static_cast<uint32_t>(v);
    else pair = (pair & 0x00FF) | (static_cast<uint32_t>(v) << 8);
  } else if constexpr (field == 0) s.B = v;
  else if constexpr (field == 1) s.C = v;
  else if constexpr (field == 2) s.D = v;
  else if constexpr (field == 3) s.E = v;
  else if constexpr (field == 4) s.H = v;
  else s.L = v;
}

// Register pair p: 0 BC, 1 DE, 2 HL.
template <int p, class S> VOK_INLINE uint16_t GetPair(const S& s) {
  static_assert(p >= 0 && p <= 2);
  if constexpr (HasPairs<S>()) {
    return static_cast<uint16_t>(p == 0 ? s.BC : p == 1 ? s.DE : s.HL);
  } else {
    return static_cast<uint16_t>(static_cast<uint8_t>(GetReg<2 * p + 1>(s)) |
                                 (static_cast<uint8_t>(GetReg<2 * p>(s)) << 8));
  }
}

template <int p, class S> VOK_INLINE void SetPair(S& s, uint32_t w) {
  static_assert(p >= 0 && p <= 2);
  if constexpr (HasPairs<S>()) {
    (p == 0 ? s.BC : p == 1 ? s.DE : s.HL) = w & 0xFFFF;
  } else {
    SetReg<2 * p>(s, static_cast<int32_t>((w >> 8) & 0xFF));
    SetReg<2 * p + 1>(s, static_cast<int32_t>(w & 0xFF));
  }
}

VOK_INLINE uint16_t Pair(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(low | (high << 8));
}
template <class S> VOK_INLINE uint16_t HL(const S& s) { return GetPair<2>(s); }

template <int field, class S> VOK_INLINE int32_t Get(S& s) {
  if constexpr (field == 6) return s.Read(HL(s));
  else return GetReg<field>(s);
}

template <int field, class S> VOK_INLINE void Put(S& s, int32_t v) {
  if constexpr (field == 6) s.Write(HL(s), static_cast<uint8_t>(v));
  else SetReg<field>(s, v);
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
      if constexpr (p < 3) SetPair<p>(s, s.Word());
      else s.SP = s.Word();
      Advance(s, 3);
    } else if constexpr (z == 1) {  // DAD
      uint32_t sum;
      if constexpr (p < 3) sum = static_cast<uint32_t>(HL(s)) + GetPair<p>(s);
      else sum = static_cast<uint32_t>(HL(s)) + static_cast<uint32_t>(s.SP);
      alu::SetCarry(s, sum > 0xFFFF);  // only C changes, from bit 15
      SetPair<2>(s, sum);
      Advance(s, 1);
    } else if constexpr (op == 0x02) {  // STAX B
      s.Write(GetPair<0>(s), static_cast<uint8_t>(s.A));
      Advance(s, 1);
    } else if constexpr (op == 0x12) {  // STAX D
      s.Write(GetPair<1>(s), static_cast<uint8_t>(s.A));
      Advance(s, 1);
    } else if constexpr (op == 0x0A) {  // LDAX B
      s.A = s.Read(GetPair<0>(s));
      Advance(s, 1);
    } else if constexpr (op == 0x1A) {  // LDAX D
      s.A = s.Read(GetPair<1>(s));
      Advance(s, 1);
    } else if constexpr (op == 0x22) {  // SHLD
      s.Write(s.Word(), static_cast<uint8_t>(GetReg<5>(s)));
      s.Write(static_cast<uint16_t>(s.Word() + 1), static_cast<uint8_t>(GetReg<4>(s)));
      Advance(s, 3);
    } else if constexpr (op == 0x2A) {  // LHLD
      const uint8_t low = s.Read(s.Word());
      SetPair<2>(s, Pair(low, s.Read(static_cast<uint16_t>(s.Word() + 1))));
      Advance(s, 3);
    } else if constexpr (op == 0x32) {  // STA
      s.Write(s.Word(), static_cast<uint8_t>(s.A));
      Advance(s, 3);
    } else if constexpr (op == 0x3A) {  // LDA
      s.A = s.Read(s.Word());
      Advance(s, 3);
    } else if constexpr (z == 3) {  // INX, DCX
      constexpr int step = (op & 8) == 0 ? 1 : -1;
      if constexpr (p < 3) SetPair<p>(s, static_cast<uint32_t>(GetPair<p>(s) + step));
      else s.SP = (s.SP + step) & 0xFFFF;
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
    if constexpr (p < 3) SetPair<p>(s, w);
    else { s.A = w >> 8; s.F = w & 0xFF; }
    Advance(s, 1);
  } else if constexpr (z == 2) {  // Jcc
    // A branch, not a conditional move: the host predicts it, where a move
    // would make the next fetch wait for the flags.
    if (Condition<y>(s)) {
      s.PC = s.Word();
      VOK_KEEP_BRANCH();
    } else {
      Advance(s, 3);
    }
  } else if constexpr (op == 0xC3 || op == 0xCB) {  // JMP; CB is a copy
    s.PC = s.Word();
  } else if constexpr (z == 4) {  // Ccc
    const bool taken = Condition<y>(s);
    if (taken) s.cycles += CondTakenExtra;
    Call(s, taken);
  } else if constexpr (z == 5 && (op & 8) == 0) {  // PUSH
    if constexpr (p < 3) Push(s, GetPair<p>(s));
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
    s.Write(static_cast<uint16_t>(s.SP), static_cast<uint8_t>(GetReg<5>(s)));
    SetReg<5>(s, t);
    t = s.Read(static_cast<uint16_t>(s.SP + 1));
    s.Write(static_cast<uint16_t>(s.SP + 1), static_cast<uint8_t>(GetReg<4>(s)));
    SetReg<4>(s, t);
    Advance(s, 1);
  } else if constexpr (op == 0xE9) {  // PCHL
    s.PC = HL(s);
  } else if constexpr (op == 0xEB) {  // XCHG
    const uint16_t de = GetPair<1>(s);
    SetPair<1>(s, HL(s));
    SetPair<2>(s, de);
    Advance(s, 1);
  } else if constexpr (op == 0xF9) {  // SPHL
    s.SP = HL(s);
    Advance(s, 1);
  } else {  // F3 DI, FB EI: there are no interrupts
    static_assert(op == 0xF3 || op == 0xFB);
    Advance(s, 1);
  }
}

}  // namespace i8080
