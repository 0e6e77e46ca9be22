// Memory watchpoints at no cost until touched. The debugger marks every page
// (256 bytes) that holds a watched byte; the fast loop tests, before an
// instruction with a data access, whether that access reaches a marked page,
// and sends only such instructions through the single step, where the
// debugger is told before the instruction (NoteWatchedInstruction) and asked
// after it (StopBeforeInstruction, before the next one). Instructions without
// a data access, and those whose access stays off the marked pages, run at
// full speed.
#pragma once

#include <cstdint>

#include "uI8080.h"
#include "uI8080Ops.h"

extern uint8_t WatchedPages[256];   // non-zero: the page holds a watched byte
extern uint32_t WatchedPageCount;   // marked pages
// Marks (or clears) the pages of `length` bytes from `start`, wrapping past FFFF.
void MarkWatchedPages(uint16_t start, uint32_t length);
void ClearWatchedPages();

// Set by the debugger: remembers the instruction at RgPC and what it is about
// to touch, without stopping (it is asked whether to stop before the next one).
extern void (*NoteWatchedInstruction)();

// The instruction that touched a marked page ran at the end of a run: the next
// run asks StopBeforeInstruction before its first instruction.
extern uint8_t WatchCheckOwed;

namespace i8080 {

VOK_INLINE bool PageWatched(uint32_t a) { return WatchedPages[static_cast<uint16_t>(a) >> 8] != 0; }
VOK_INLINE bool PairWatched(uint32_t a) { return PageWatched(a) | PageWatched(a + 1); }

// Whether opcode `op` reads or writes data memory at all (not its own bytes).
template <int op> constexpr bool HasDataAccess() {
  return (op >= 0x40 && op < 0xC0 && op != 0x76 && ((op & 7) == 6 || (op & 0xF8) == 0x70)) ||
         op == 0x34 || op == 0x35 || op == 0x36 || op == 0x02 || op == 0x0A || op == 0x12 ||
         op == 0x1A || op == 0x32 || op == 0x3A || op == 0x22 || op == 0x2A || op == 0xE3 ||
         op == 0xC9 || op == 0xD9 || op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD ||
         (op & 0xCF) == 0xC1 || (op & 0xCF) == 0xC5 || (op & 0xC7) == 0xC7 || (op & 0xC7) == 0xC0 ||
         (op & 0xC7) == 0xC4;
}

// Whether the data access of opcode `op`, from the state before it runs,
// reaches a marked page (a conditional call or return only when taken).
template <int op, class S> VOK_INLINE bool TouchesWatchedPage(const S& s) {
  const uint32_t sp = static_cast<uint16_t>(s.SP);
  if constexpr (!HasDataAccess<op>()) return false;
  else if constexpr (op == 0x02 || op == 0x0A) return PageWatched(GetPair<0>(s));
  else if constexpr (op == 0x12 || op == 0x1A) return PageWatched(GetPair<1>(s));
  else if constexpr (op == 0x32 || op == 0x3A) return PageWatched(s.Word());
  else if constexpr (op == 0x22 || op == 0x2A) return PairWatched(s.Word());
  else if constexpr (op == 0xE3 || op == 0xC9 || op == 0xD9 || (op & 0xCF) == 0xC1) return PairWatched(sp);
  else if constexpr (op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD || (op & 0xCF) == 0xC5 ||
                     (op & 0xC7) == 0xC7)
    return PairWatched(sp - 2);
  else if constexpr ((op & 0xC7) == 0xC0) return Condition<(op >> 3) & 7>(s) && PairWatched(sp);
  else if constexpr ((op & 0xC7) == 0xC4) return Condition<(op >> 3) & 7>(s) && PairWatched(sp - 2);
  else return PageWatched(GetPair<2>(s));  // through HL
}

}  // namespace i8080

// The same for the prefetched instruction at RgPC, from the machine's registers.
bool PrefetchedTouchesWatchedPage();
