// Flag rules of the interpreter. R is the unmasked result in a wide integer.
// Sign, zero, parity and bit 1 come from FlagTable; masks always from the state.
// Every rule works on a state S (see uI8080Ops.h): the machine's globals for the
// single step, or the fast loop's locals.
#pragma once

#include "uI8080.h"

// The interpreters want every helper inlined; a build that counts bytes (the
// KolibriOS program) defines it as plain inline first.
#ifndef VOK_INLINE
#define VOK_INLINE inline __attribute__((always_inline))
#endif

namespace alu {

template <class S> VOK_INLINE bool Carry(const S& s) { return (s.F & s.MaskC()) != 0; }

template <class S> VOK_INLINE int32_t Inr(S& s, int32_t v) {
  const int32_t r = (v + 1) & 0xFF;
  s.F = FlagTable[r] | (s.F & s.MaskC());
  if ((r ^ v) & 0x10) s.F |= s.MaskAc();
  return r;
}

template <class S> VOK_INLINE int32_t Dcr(S& s, int32_t v) {
  const int32_t r = (v - 1) & 0xFF;
  s.F = FlagTable[r] | (s.F & s.MaskC());
  if ((r ^ v) & 0x10) s.F |= s.MaskAc();  // a borrow out of the low nibble
  return r;
}

template <class S> VOK_INLINE void AddWithCarryIn(S& s, int32_t v, int32_t carryIn) {
  const int32_t r = s.A + v + carryIn;
  s.F = FlagTable[r & 0xFF];
  if ((r ^ s.A ^ v) & 0x10) s.F |= s.MaskAc();
  if (r > 0xFF) s.F |= s.MaskC();
  s.A = r & 0xFF;
}

template <class S> VOK_INLINE void Add(S& s, int32_t v) { AddWithCarryIn(s, v, 0); }
template <class S> VOK_INLINE void Adc(S& s, int32_t v) { AddWithCarryIn(s, v, Carry(s) ? 1 : 0); }

// Subtraction sets Ac on a borrow out of bit 3, not on the complement addition's carry.
template <class S> VOK_INLINE int32_t Subtract(S& s, int32_t v, int32_t borrowIn) {
  const int32_t r = (s.A - v - borrowIn) & 0xFF;
  s.F = FlagTable[r];
  if (v + borrowIn > s.A) s.F |= s.MaskC();
  if ((r ^ s.A ^ v) & 0x10) s.F |= s.MaskAc();
  return r;
}

template <class S> VOK_INLINE void Sub(S& s, int32_t v) { s.A = Subtract(s, v, 0); }
template <class S> VOK_INLINE void Sbb(S& s, int32_t v) { s.A = Subtract(s, v, Carry(s) ? 1 : 0); }
template <class S> VOK_INLINE void Cmp(S& s, int32_t v) { Subtract(s, v, 0); }

// The logical instructions clear C and keep the previous Ac.
template <class S> VOK_INLINE void Ana(S& s, int32_t v) {
  s.A &= v;
  s.F = FlagTable[s.A] | (s.F & s.MaskAc());
}
template <class S> VOK_INLINE void Xra(S& s, int32_t v) {
  s.A ^= v;
  s.F = FlagTable[s.A] | (s.F & s.MaskAc());
}
template <class S> VOK_INLINE void Ora(S& s, int32_t v) {
  s.A |= v;
  s.F = FlagTable[s.A] | (s.F & s.MaskAc());
}

// Decimal adjust. The carry is set by a carry out of the correction and
// otherwise kept, as Intel defines it (0x90 + 0x90 gives 0x80 with carry).
template <class S> VOK_INLINE void Daa(S& s) {
  int32_t t = 0;
  const bool carryBefore = Carry(s);
  if (carryBefore || s.A > 0x99) t |= 0x60;
  if ((s.F & s.MaskAc()) || (s.A & 0x0F) > 9) t |= 0x06;
  const int32_t r = s.A + t;
  s.F = FlagTable[r & 0xFF];
  if ((r ^ s.A ^ t) & 0x10) s.F |= s.MaskAc();
  if (r > 0xFF || carryBefore) s.F |= s.MaskC();
  s.A = r & 0xFF;
}

template <class S> VOK_INLINE void SetCarry(S& s, bool on) {
  s.F = on ? (s.F | s.MaskC()) : (s.F & ~s.MaskC() & 0xFF);
}

template <class S> VOK_INLINE void Rlc(S& s) {
  const int32_t bit7 = s.A >> 7;
  s.A = ((s.A << 1) | bit7) & 0xFF;
  SetCarry(s, bit7 != 0);
}
template <class S> VOK_INLINE void Rrc(S& s) {
  const int32_t bit0 = s.A & 1;
  s.A = (s.A >> 1) | (bit0 << 7);
  SetCarry(s, bit0 != 0);
}
template <class S> VOK_INLINE void Ral(S& s) {
  const int32_t bit7 = s.A >> 7;
  s.A = ((s.A << 1) | (Carry(s) ? 1 : 0)) & 0xFF;
  SetCarry(s, bit7 != 0);
}
template <class S> VOK_INLINE void Rar(S& s) {
  const int32_t bit0 = s.A & 1;
  s.A = (s.A >> 1) | (Carry(s) ? 0x80 : 0);
  SetCarry(s, bit0 != 0);
}

}  // namespace alu
