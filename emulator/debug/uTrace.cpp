/*
 * Records instructions with the registers before them in a ring of fixed size, and formats the
 * entries and the words on the stack as text. TraceInstruction has to be called before the
 * instruction runs, or the registers would belong to the next one. Switching tracing on or off
 * empties the trace and refreshes the debug seam.
 */
#include "uTrace.h"

#include <vector>

#include "core/uI8080.h"
#include "uAsmListing.h"
#include "uBreakpoints.h"
#include "core/uOpcodeLengths.h"

namespace {
std::vector<TraceEntry> Ring;  // allocated once, when tracing starts
// The slot written next; once the ring is full, it also holds the oldest entry.
uint32_t Next = 0;
uint32_t Kept = 0;
bool On = false;

void Pad(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}
}  // namespace

void SetTracing(bool on) {
  On = on;
  Next = Kept = 0;
  if (on && Ring.size() != TraceCapacity) Ring.assign(TraceCapacity, TraceEntry{});
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  if (!on) std::vector<TraceEntry>().swap(Ring);
  RefreshDebugSeam();
}

bool Tracing() { return On; }

void TraceInstruction() {
  if (!On) return;
  TraceEntry& t = Ring[Next];
  t.pc = RgPC;
  t.sp = static_cast<uint16_t>(RgSP);
  // Three bytes are stored whatever the instruction's length; the address wraps from FFFF to 0.
  for (int i = 0; i < 3; ++i) t.bytes[i] = ReadMemory(static_cast<uint16_t>(RgPC + i));
  t.a = static_cast<uint8_t>(RgA);
  t.f = static_cast<uint8_t>(RgF);
  t.b = static_cast<uint8_t>(RgB);
  t.c = static_cast<uint8_t>(RgC);
  t.d = static_cast<uint8_t>(RgD);
  t.e = static_cast<uint8_t>(RgE);
  t.h = static_cast<uint8_t>(RgH);
  t.l = static_cast<uint8_t>(RgL);
  Next = (Next + 1) % TraceCapacity;
  if (Kept < TraceCapacity) ++Kept;
}

uint32_t TraceCount() { return Kept; }

const TraceEntry& TraceAt(uint32_t i) {
  // The capacity is added first so that the unsigned difference cannot drop below zero. With
  // Next=3 and Kept=3, entry 0 is slot 10000 % 10000 = 0; with a full ring and Next=5 it is slot
  // 5. i must be less than Kept.
  return Ring[(Next + TraceCapacity - Kept + i) % TraceCapacity];
}

std::string TraceLineText(const TraceEntry& t) {
  AsmListingRow row{t.pc, {t.bytes[0], t.bytes[1], t.bytes[2]}};
  std::string s;
  AppendHex(s, t.pc, 4);
  s += "  ";
  s += AsmCellText(row, 1);
  Pad(s, 16);
  s += AsmCellText(row, 2);
  s += AsmCellText(row, 3);
  Pad(s, 30);
  const struct { const char* name; uint32_t value; int digits; } regs[] = {
      {"A=", t.a, 2}, {" F=", t.f, 2}, {" BC=", static_cast<uint32_t>(t.b << 8 | t.c), 4},
      {" DE=", static_cast<uint32_t>(t.d << 8 | t.e), 4}, {" HL=", static_cast<uint32_t>(t.h << 8 | t.l), 4},
      {" SP=", t.sp, 4}};
  for (const auto& r : regs) {
    s += r.name;
    AppendHex(s, r.value, r.digits);
  }
  return s;
}

std::string TraceText() {
  std::string text;
  // A line is 30 columns of instruction, 41 of registers and the line feed: 72.
  text.reserve(static_cast<size_t>(Kept) * 72);
  for (uint32_t i = 0; i < Kept; ++i) {
    text += TraceLineText(TraceAt(i));
    text += '\n';
  }
  return text;
}

bool LooksLikeReturnAddress(uint16_t word) {
  // A CALL is three bytes long and a restart one, so a return address of 02FD points to a CALL at
  // 02FA or an RST at 02FC. This is a guess from the bytes: plain data can match too.
  const uint8_t call = ReadMemory(static_cast<uint16_t>(word - 3));
  if (IsCallOpcode(call) && OpcodeLength[call] == 3) return true;
  const uint8_t rst = ReadMemory(static_cast<uint16_t>(word - 1));
  return (rst & 0xC7) == 0xC7;
}

std::string StackLineText(int index) {
  const uint16_t at = static_cast<uint16_t>(RgSP + 2 * index);
  const uint16_t word = static_cast<uint16_t>(ReadMemory(at) | (ReadMemory(static_cast<uint16_t>(at + 1)) << 8));
  std::string s = "SP+";
  AppendHex(s, static_cast<uint32_t>(2 * index), 2);
  s += ' ';
  AppendHex(s, at, 4);
  s += ": ";
  AppendHex(s, word, 4);
  if (LooksLikeReturnAddress(word)) {
    const uint8_t call = ReadMemory(static_cast<uint16_t>(word - 3));
    // The same order of tests as in LooksLikeReturnAddress, so the other branch can only be an
    // RST.
    if (IsCallOpcode(call) && OpcodeLength[call] == 3) {
      s += "  return after CALL at ";
      AppendHex(s, static_cast<uint16_t>(word - 3), 4);
    } else {
      s += "  return after RST at ";
      AppendHex(s, static_cast<uint16_t>(word - 1), 4);
    }
  }
  return s;
}
