// Flag rules of the interpreter. R is the unmasked result in a wide integer.
// Sign, zero, parity and bit 1 come from FlagTable; masks always from the state.
#pragma once

#include "uI8080.h"

namespace alu {

inline bool Carry() { return (RgF & FlagMaskC) != 0; }

inline int32_t Inr(int32_t v) {
  const int32_t r = (v + 1) & 0xFF;
  RgF = FlagTable[r] | (RgF & FlagMaskC);
  if ((r ^ v) & 0x10) RgF |= FlagMaskAc;
  return r;
}

inline int32_t Dcr(int32_t v) {
  const int32_t r = (v - 1) & 0xFF;
  RgF = FlagTable[r] | (RgF & FlagMaskC);
  if ((r ^ v) & 0x10) RgF |= FlagMaskAc;  // a borrow out of the low nibble
  return r;
}

inline void AddWithCarryIn(int32_t v, int32_t carryIn) {
  const int32_t r = RgA + v + carryIn;
  RgF = FlagTable[r & 0xFF];
  if ((r ^ RgA ^ v) & 0x10) RgF |= FlagMaskAc;
  if (r > 0xFF) RgF |= FlagMaskC;
  RgA = r & 0xFF;
}

inline void Add(int32_t v) { AddWithCarryIn(v, 0); }
inline void Adc(int32_t v) { AddWithCarryIn(v, Carry() ? 1 : 0); }

// Subtraction sets Ac on a borrow out of bit 3, not on the complement addition's carry.
inline int32_t Subtract(int32_t v, int32_t borrowIn) {
  const int32_t r = (RgA - v - borrowIn) & 0xFF;
  RgF = FlagTable[r];
  if (v + borrowIn > RgA) RgF |= FlagMaskC;
  if ((r ^ RgA ^ v) & 0x10) RgF |= FlagMaskAc;
  return r;
}

inline void Sub(int32_t v) { RgA = Subtract(v, 0); }
inline void Sbb(int32_t v) { RgA = Subtract(v, Carry() ? 1 : 0); }
inline void Cmp(int32_t v) { Subtract(v, 0); }

// The logical instructions clear C and keep the previous Ac.
inline void Ana(int32_t v) { RgA &= v; RgF = FlagTable[RgA] | (RgF & FlagMaskAc); }
inline void Xra(int32_t v) { RgA ^= v; RgF = FlagTable[RgA] | (RgF & FlagMaskAc); }
inline void Ora(int32_t v) { RgA |= v; RgF = FlagTable[RgA] | (RgF & FlagMaskAc); }

// Decimal adjust. The carry is set by a carry out of the correction and
// otherwise kept, as Intel defines it (0x90 + 0x90 gives 0x80 with carry).
inline void Daa() {
  int32_t t = 0;
  const bool carryBefore = Carry();
  if (carryBefore || RgA > 0x99) t |= 0x60;
  if ((RgF & FlagMaskAc) || (RgA & 0x0F) > 9) t |= 0x06;
  const int32_t r = RgA + t;
  RgF = FlagTable[r & 0xFF];
  if ((r ^ RgA ^ t) & 0x10) RgF |= FlagMaskAc;
  if (r > 0xFF || carryBefore) RgF |= FlagMaskC;
  RgA = r & 0xFF;
}

inline void SetCarry(bool on) { RgF = on ? (RgF | FlagMaskC) : (RgF & ~FlagMaskC & 0xFF); }

inline void Rlc() {
  const int32_t bit7 = RgA >> 7;
  RgA = ((RgA << 1) | bit7) & 0xFF;
  SetCarry(bit7 != 0);
}
inline void Rrc() {
  const int32_t bit0 = RgA & 1;
  RgA = (RgA >> 1) | (bit0 << 7);
  SetCarry(bit0 != 0);
}
inline void Ral() {
  const int32_t bit7 = RgA >> 7;
  RgA = ((RgA << 1) | (Carry() ? 1 : 0)) & 0xFF;
  SetCarry(bit7 != 0);
}
inline void Rar() {
  const int32_t bit0 = RgA & 1;
  RgA = (RgA >> 1) | (Carry() ? 0x80 : 0);
  SetCarry(bit0 != 0);
}

// DAD: byte-wise add into HL, only C changes (carry out of bit 15).
inline void Dad(int32_t high, int32_t low) {
  RgL += low;
  RgH += high;
  if (RgL > 255) {
    RgL &= 0xFF;
    RgH += 1;
  }
  if (RgH > 255) {
    RgH &= 0xFF;
    SetCarry(true);
  } else {
    SetCarry(false);
  }
}

}  // namespace alu
