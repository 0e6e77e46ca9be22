// The trace of the debugger: the last TraceCapacity instructions executed, with
// the registers before each, kept only while the trace window is open (it sends
// every instruction through the single step), and the stack view's lines.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t TraceCapacity = 10'000;

struct TraceEntry {
  uint16_t pc, sp;
  uint8_t bytes[3];
  uint8_t a, f, b, c, d, e, h, l;
};

// Switching tracing on starts an empty trace; off drops it.
void SetTracing(bool on);
bool Tracing();
// Called before each instruction while tracing: records the instruction at RgPC.
void TraceInstruction();
uint32_t TraceCount();                  // entries kept, at most TraceCapacity
const TraceEntry& TraceAt(uint32_t i);  // 0 is the oldest kept
// "0100  3E 5A     MVI A,5A    A=00 F=02 BC=0000 DE=0000 HL=0000 SP=AFC1"
std::string TraceLineText(const TraceEntry& entry);
// Every kept entry, oldest first, one line each (LF).
std::string TraceText();

// The stack view: SP and the 16 words above it. A word is marked as a return
// address when the bytes before it hold a CALL (or conditional call) to
// anywhere, or an RST, that would have pushed it.
constexpr int StackViewWords = 16;
bool LooksLikeReturnAddress(uint16_t word);
// "SP+00 AFC1: 02FD  return after CALL at 02FA"
std::string StackLineText(int index);
