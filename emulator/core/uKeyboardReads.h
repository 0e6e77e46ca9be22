// Which matrix lines the running program has read, and from where. A key typed
// must stay down until the program has read its line with the key down (and,
// before the same key again, with it up): the ROM reads one line at a time,
// each many times over until the reading is steady, so a line counts as read
// once a run of reads of it has ended.
#pragma once

#include <cstdint>

constexpr int KeyboardLineCount = 12;  // 0..7 main, 8..11 extra

// Completed runs of reads of each line (one line selected, read at least once,
// then another line read).
extern uint32_t KeyboardLineRuns[KeyboardLineCount];
// The line whose run of reads is in progress, -1 when none.
extern int8_t KeyboardLineInRead;
// The program counter of the last read of a keyboard port, and whether any was made.
extern uint16_t KeyboardReaderPC;
extern bool KeyboardEverRead;

// A read of a keyboard port with `line` the single line selected (-1: none or several).
inline void NoteKeyboardRead(int line, uint16_t pc) {
  KeyboardReaderPC = pc;
  KeyboardEverRead = true;
  if (line == KeyboardLineInRead) return;
  if (KeyboardLineInRead >= 0) ++KeyboardLineRuns[KeyboardLineInRead];
  KeyboardLineInRead = static_cast<int8_t>(line);
}

// The single line a select byte drives low among its `count` low bits, or -1.
inline int SingleSelectedLine(uint8_t select, int count) {
  const unsigned low = ~static_cast<unsigned>(select) & ((1u << count) - 1);
  if (low == 0 || (low & (low - 1)) != 0) return -1;
  int line = 0;
  while (!(low & (1u << line))) ++line;
  return line;
}

// Forgets the reads (at a reset: the program reads afresh).
void ClearKeyboardReads();
