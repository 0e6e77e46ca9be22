// The Real machine's RAM wait states in the fast loop: which bus accesses an
// opcode makes is known when the loop is compiled, so all that is left to the
// running instruction is one "below the ROM?" test per access. Counts exactly
// what RamAccessesOfInstruction (uRamWaits.cpp) counts for the single step.
#pragma once

#include <cstdint>

#include "uI8080.h"
#include "uI8080Ops.h"
#include "uOpcodeLengths.h"
#include "uRamWaits.h"

namespace i8080 {

VOK_INLINE int RamAt(uint32_t address) { return static_cast<uint16_t>(address) < RomBase ? 1 : 0; }
VOK_INLINE int RamPairAt(uint32_t address) { return RamAt(address) + RamAt(address + 1); }

// The accesses of opcode `op` below the ROM, from the state before it runs.
template <int op, class S> VOK_INLINE int RamAccesses(const S& s) {
  int n = 0;
  for (int i = 0; i < OpcodeLength[op]; ++i) n += RamAt(static_cast<uint32_t>(s.PC) + i);
  const uint32_t sp = static_cast<uint16_t>(s.SP);
  constexpr bool kMemoryOperand =
      op >= 0x40 && op < 0xC0 && op != 0x76 && ((op & 7) == 6 || (op & 0xF8) == 0x70);
  if constexpr (kMemoryOperand || op == 0x36) return n + RamAt(GetPair<2>(s));
  else if constexpr (op == 0x34 || op == 0x35) return n + 2 * RamAt(GetPair<2>(s));
  else if constexpr (op == 0x02 || op == 0x0A) return n + RamAt(GetPair<0>(s));
  else if constexpr (op == 0x12 || op == 0x1A) return n + RamAt(GetPair<1>(s));
  else if constexpr (op == 0x32 || op == 0x3A) return n + RamAt(s.Word());
  else if constexpr (op == 0x22 || op == 0x2A) return n + RamPairAt(s.Word());
  else if constexpr (op == 0xE3) return n + 2 * RamPairAt(sp);
  else if constexpr (op == 0xC9 || op == 0xD9 || (op & 0xCF) == 0xC1) return n + RamPairAt(sp);
  else if constexpr (op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD || (op & 0xCF) == 0xC5 ||
                     (op & 0xC7) == 0xC7)
    return n + RamPairAt(sp - 2);
  else if constexpr ((op & 0xC7) == 0xC0) return n + (Condition<(op >> 3) & 7>(s) ? RamPairAt(sp) : 0);
  else if constexpr ((op & 0xC7) == 0xC4) return n + (Condition<(op >> 3) & 7>(s) ? RamPairAt(sp - 2) : 0);
  else return n;
}

// The wait cycles of `accesses` with `tenths` carried (0..9), as RamWaitCycles
// counts them; the tenths left over stay in `tenths`.
VOK_INLINE int32_t RamWaitCyclesOf(int accesses, int32_t& tenths) {
  const int32_t sum = tenths + accesses * RamWaitTenthsPerAccess;
  const int32_t cycles = sum / 10;
  tenths = sum - cycles * 10;
  return cycles;
}

}  // namespace i8080
