// Which matrix lines the running program has read, and from where. A key typed
// must stay down until the program has read its line with the key down (and,
// before the same key again, with it up): the ROM reads one line at a time,
// each many times over until the reading is steady, so a line counts as read
// once a run of reads of it has ended. The two ports are counted apart, and a
// run of the main port with reads of the extra one among them does not count:
// the ROM reads the main port, unused, before each read of an extra line.
// A device on the keyboard ports (core/uPortDevices.h): it notes each read and
// gives the matrix's answer.
#pragma once

#include <cstdint>

constexpr int KeyboardLineCount = 12;  // 0..7 main, 8..11 extra

// Completed runs of reads of each line (one line selected, read at least once,
// then another read of the same port).
extern uint32_t KeyboardLineRuns[KeyboardLineCount];
// The line whose run of reads is in progress on the main port (0..7) and on
// the extra one (8..11); -1 when none.
extern int8_t KeyboardLineInRead[2];
// The program counter of the last read of a keyboard port, and whether any was made.
extern uint16_t KeyboardReaderPC;
extern bool KeyboardEverRead;
// The extra port was read during the main port's run in progress.
extern bool KeyboardMainRunMixed;

// A read of the main (port 0) or extra (1) keyboard port with `line` the single
// line it reads (-1: none or several).
inline void NoteKeyboardRead(int port, int line, uint16_t pc) {
  KeyboardReaderPC = pc;
  KeyboardEverRead = true;
  if (port == 1) KeyboardMainRunMixed = true;
  int8_t& inRead = KeyboardLineInRead[port];
  if (line == inRead) return;
  if (inRead >= 0 && (port == 1 || !KeyboardMainRunMixed)) ++KeyboardLineRuns[inRead];
  inRead = static_cast<int8_t>(line);
  if (port == 0) KeyboardMainRunMixed = false;
}

// The single line a select byte drives low among its `count` low bits, or -1.
inline int SingleSelectedLine(uint8_t select, int count) {
  const unsigned low = ~static_cast<unsigned>(select) & ((1u << count) - 1);
  if (low == 0 || (low & (low - 1)) != 0) return -1;
  int line = 0;
  while (!(low & (1u << line))) ++line;
  return line;
}

inline int MainLineRead(uint8_t selectD0) { return SingleSelectedLine(selectD0, 8); }
inline int ExtraLineRead(uint8_t selectD2) {
  const int line = SingleSelectedLine(selectD2, 4);
  return line < 0 ? -1 : 8 + line;
}

// Forgets the reads (the tests start afresh).
void ClearKeyboardReads();

// Puts the read watch on the keyboard ports (the machine layer does it once,
// at start).
void WireKeyboardReads();
