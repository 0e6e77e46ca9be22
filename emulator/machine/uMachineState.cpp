// The machine state's byte layout (uMachineState.h). Saving writes straight
// into the caller's buffer; loading reads every section and checks every value
// first, and only then changes the machine, so a refused buffer leaves it as
// it was. The memories are copied once, from the buffer into the machine.
#include "uMachineState.h"

#include <bit>
#include <cstring>

#include "core/uI8080.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "files/uSnapshotExtension.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboardReads.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "tape/uTapeDeck.h"
#include "texts/uTextCatalogue.h"

namespace {

// First eight bytes of every state. The array holds exactly these letters with no terminating
// zero, so sizeof Magic is 8 both when Write copies it and when Read compares it.
constexpr char Magic[8] = {'V', 'o', 'k', 'S', 't', 'a', 't', 'e'};
// Magic (8), version (2), a zero word (2) and the total length (4). The total counts this header
// too.
constexpr size_t HeaderSize = 16;
// Each section starts with a four-byte tag and a four-byte payload length. The length leaves out
// these eight bytes.
constexpr size_t SectionHead = 8;

// Packs four letters with the first in the lowest byte, so that a little-endian u32 puts them in
// the buffer in reading order. "REGS" becomes 0x53474552 and is stored as 52 45 47 53. The
// parameter type takes only literals of four characters plus the terminator.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

// Every section, in the order written.
enum Section : int { Regs, Memo, Port, Cpu, Time, Kbd, Keyq, Past, Spkr, Tape, Typq, SectionCount };
// Indexed by Section, so a new section needs its tag at the same place as its enumerator.
// SectionNames has to follow the same order.
constexpr uint32_t Tags[SectionCount] = {Tag("REGS"), Tag("MEMO"), Tag("PORT"), Tag("CPU "),
                                         Tag("TIME"), Tag("KBD "), Tag("KEYQ"), Tag("PAST"),
                                         Tag("SPKR"), Tag("TAPE"), Tag("TYPQ")};
// The bits of the registers, memories and ports: 1 + 2 + 4 = 7. The snapshot extension is written
// without these three.
constexpr uint32_t BodySections = 1u << Regs | 1u << Memo | 1u << Port;
// One bit per section: with eleven sections this is 0x7FF.
constexpr uint32_t AllSections = (1u << SectionCount) - 1;

// The fixed sizes, and the fixed parts of the sections with a count.
constexpr size_t RegsSize = 12;
// Main memory comes first and video memory directly after it; Commit finds the video part at
// offset MainMemorySize.
constexpr size_t MemoSize = MainMemorySize + VideoMemorySize;
constexpr size_t PortSize = 256;
// Eight flag masks, three opcode bytes, the cycles, the instruction counter, four loader words and
// two 64-bit status counts: 47 bytes. A field added to WriteSection must be added here and in
// ReadSection as well.
constexpr size_t CpuSize = 8 + 3 + 4 + 8 + 8 + 16;
constexpr size_t TimeSize = 4 + 8 + 8 + 8 + 4 + 4 + 4 + 1 + 4 + 1 + 8;
constexpr size_t KbdSize = 12 + 512 + 256 + 3;
// The count, two tables of 256 bytes, two of 256 eight-byte times, then the typing flag and its
// time: 4619 bytes. Three queued events make the section 4625.
constexpr size_t KeyqFixed = 2 + 256 + 256 + 2048 + 2048 + 1 + 8;  // + 2 per event
constexpr size_t PastFixed = 1 + 1 + 1 + 2 + 2 + 1 + 4 + 4;         // + the text
// An event takes 9 bytes, its 64-bit cycle and then its level, with no padding as a struct in
// memory might have.
constexpr size_t SpkrFixed = 1 + 1 + 4 + 4;                          // + 9 per event
constexpr size_t TapeFixed = 4 + 8 * 9 + 4;                          // + 1 per file

// Limits a state is held to: what the machine itself can reach, with room.
constexpr int32_t AccumulatorLowest = -(1 << 30), AccumulatorHighest = 1 << 20;
// Caps the count read from a buffer before Checked is sized from it.
constexpr uint32_t TapeFilesMost = 1u << 20;

// ---- writing

struct Out {
  // The next byte to write. No method here looks at the room left: Write compares the buffer with
  // SizeOf before the first byte, so WriteSection must put out exactly what SectionSize promises.
  uint8_t* p;
  void u8(uint8_t v) { *p++ = v; }
  void u16(uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p += 2;
  }
  void u32(uint32_t v) {
    // The lowest byte goes first, whatever the host's byte order: 0x12345678 is stored as 78 56 34
    // 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    p += 4;
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    p += 8;
  }
  void bytes(const void* data, size_t n) {
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (n) std::memcpy(p, data, n);
    p += n;
  }
  // Little-endian words: on a little-endian host, their bytes as they are.
  void u64s(const uint64_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      bytes(v, 8 * n);
    } else {
      for (size_t i = 0; i < n; ++i) u64(v[i]);
    }
  }
  // Writes a section's tag and length and leaves p at the start of its payload. The length goes
  // out before the payload and is not patched later, so it must be right beforehand.
  uint8_t* open(Section s, size_t length) {
    u32(Tags[s]);
    u32(static_cast<uint32_t>(length));
    return p;
  }
};

// Module state is taken into these once per save (the key queue's and the
// keyboard's are arrays of their own), so that the size and the bytes agree.
KeyboardState SavedKeyboard;
KeyQueueState SavedQueue;
uint8_t SavedTyping[KeyQueueTypingSize];
TapeDeckState SavedTape;

// The payload length of one section. The key queue and the deck are measured from the Saved
// copies, so TakeModuleStates must have run; the paste text and the speaker events are measured
// from the live globals.
size_t SectionSize(Section s) {
  switch (s) {
    case Regs: return RegsSize;
    case Memo: return MemoSize;
    case Port: return PortSize;
    case Cpu: return CpuSize;
    case Time: return TimeSize;
    case Kbd: return KbdSize;
    case Keyq: return KeyqFixed + 2 * static_cast<size_t>(SavedQueue.Count);
    case Past: return PastFixed + ActivePaste.Text.size();
    case Spkr: return SpkrFixed + 9 * static_cast<size_t>(SpeakerEventCount);
    case Tape: return TapeFixed + SavedTape.Checked.size();
    case Typq: return KeyQueueTypingSize;
    default: return 0;
  }
}

// Every public function that measures or writes a state calls this first. SizeOf and Write then
// work from the same copies and agree on the length. The copies are shared by all saves, so two
// saves must not overlap.
void TakeModuleStates() {
  TakeKeyboardState(SavedKeyboard);
  TakeKeyQueueState(SavedQueue);
  TakeKeyQueueTyping(SavedTyping);
  TakeTapeDeckState(SavedTape);
}

// The header plus head and payload of each chosen section. Registers alone come to 16 + 8 + 12 =
// 36 bytes.
size_t SizeOf(uint32_t sections) {
  size_t n = HeaderSize;
  for (int s = 0; s < SectionCount; ++s)
    if (sections & (1u << s)) n += SectionHead + SectionSize(static_cast<Section>(s));
  return n;
}

// The field order here is the format: ReadSection has to take the fields in the same order and
// widths, and a change of either needs the matching size constant changed too.
void WriteSection(Out& o, Section s) {
  o.open(s, SectionSize(s));
  switch (s) {
    case Regs:
      // The registers are held in 32-bit variables, but only the low eight bits of each are
      // stored. Commit lists them in this same order.
      for (int32_t r : {RgB, RgC, RgD, RgE, RgH, RgL, RgA, RgF}) o.u8(static_cast<uint8_t>(r));
      o.u16(static_cast<uint16_t>(RgSP));
      o.u16(RgPC);
      break;
    case Memo:
      o.bytes(MainMemory, MainMemorySize);
      o.bytes(VideoMemory, VideoMemorySize);
      break;
    case Port: o.bytes(Ports, 256); break;
    case Cpu:
      for (uint8_t m : {FlagMaskS, FlagMaskZ, FlagMask5, FlagMaskAc, FlagMask3, FlagMaskP, FlagMask1, FlagMaskC})
        o.u8(m);
      o.u8(OpCode);
      o.u8(OpByte2);
      o.u8(OpByte3);
      o.u32(static_cast<uint32_t>(InstrCycles));
      o.u64(InstrCounter);
      for (uint16_t w : {BasicLoadSP, BasicLoadPC, BasicStartVar, BasicEndVar}) o.u16(w);
      o.u64(StatusInPort);
      o.u64(StatusOutPort);
      break;
    case Time:
      // The accumulator can be negative, when cycles are still owed. Its bits travel as unsigned
      // and are cast back on reading, so -1 goes out as FF FF FF FF and returns as -1.
      o.u32(static_cast<uint32_t>(CycleAccumulator));
      o.u64(CycleBase);
      o.u64(FrameCounter);
      o.u64(WaitedFrame);
      o.u32(static_cast<uint32_t>(FramesPerSecond));
      o.u32(static_cast<uint32_t>(FreqPerFrame));
      o.u32(static_cast<uint32_t>(CyclesPerFrame));
      o.u8(RamWaitsOn);
      o.u32(static_cast<uint32_t>(RamWaitTenthsCarried));
      o.u8(IntrBLBSEnabled);
      o.u64(RomOutputCount);
      break;
    case Kbd:
      o.bytes(KeyboardLines, sizeof KeyboardLines);
      for (uint16_t c : SavedKeyboard.HeldCodes) o.u16(c);
      o.bytes(SavedKeyboard.PressedUnder, 256);
      o.bytes(SavedKeyboard.ModifierReleased, 3);
      break;
    case Keyq:
      o.u16(static_cast<uint16_t>(SavedQueue.Count));
      for (int i = 0; i < SavedQueue.Count; ++i) {
        o.u8(SavedQueue.Events[i].Key);
        o.u8(SavedQueue.Events[i].Down);
      }
      o.bytes(SavedQueue.Held, 256);
      o.bytes(SavedQueue.EverReleased, 256);
      o.u64s(SavedQueue.PressedAt, 256);
      o.u64s(SavedQueue.ReleasedAt, 256);
      o.u8(SavedQueue.TypingReleased);
      o.u64(SavedQueue.TypingReleasedAt);
      break;
    case Past:
      o.u8(PasteMode);
      o.u8(InLatin ? 1 : 0);
      o.u8(InCyrillic ? 1 : 0);
      o.u16(PasteProgressCounter);
      o.u16(PasteLineCounter);
      o.u8(ActivePaste.Active ? 1 : 0);
      o.u32(ActivePaste.Next);
      // The text's length stands before its bytes, so that the reader can check it against the
      // limit and against Next before touching the text.
      o.u32(static_cast<uint32_t>(ActivePaste.Text.size()));
      o.bytes(ActivePaste.Text.data(), ActivePaste.Text.size());
      break;
    case Spkr:
      o.u8(SpeakerLevel);
      o.u8(SpeakerStartLevel);
      o.u32(SpeakerEventsLost);
      o.u32(SpeakerEventCount);
      // Only the events in use are written, not the whole array, field by field to keep to 9 bytes
      // each.
      for (uint32_t i = 0; i < SpeakerEventCount; ++i) {
        o.u64(SpeakerEvents[i].Cycle);
        o.u8(SpeakerEvents[i].Level);
      }
      break;
    case Typq:
      o.bytes(SavedTyping, KeyQueueTypingSize);
      break;
    case Tape:
      o.u8(SavedTape.Inserted);
      o.u8(SavedTape.Playing);
      o.u8(SavedTape.Recording);
      o.u8(SavedTape.Automatic);
      // Nine 64-bit values, the 8 * 9 of TapeFixed. ReadSection names the same nine in the same
      // order.
      for (uint64_t v : {SavedTape.TapeId, SavedTape.EdgeCount, SavedTape.Length, SavedTape.Position,
                         SavedTape.Base, SavedTape.LastRead, SavedTape.CursorNext, SavedTape.CursorLast,
                         SavedTape.NextDamage})
        o.u64(v);
      o.u32(static_cast<uint32_t>(SavedTape.Checked.size()));
      o.bytes(SavedTape.Checked.data(), SavedTape.Checked.size());
      break;
    default: break;
  }
}

// With the module states taken already.
size_t Write(uint8_t* buffer, size_t size, uint32_t sections) {
  const size_t total = SizeOf(sections);
  // A buffer too small gets nothing written at all, and 0 tells the caller so.
  if (size < total) return 0;
  Out o{buffer};
  o.bytes(Magic, sizeof Magic);
  o.u16(MachineStateVersion);
  // A zero word that fills the header up to the total length at offset 12; Read steps over it
  // without checking it.
  o.u16(0);
  o.u32(static_cast<uint32_t>(total));
  for (int s = 0; s < SectionCount; ++s)
    if (sections & (1u << s)) WriteSection(o, static_cast<Section>(s));
  return total;
}

// ---- reading

struct In {
  // The next byte to read and the end of the range. In owns neither: both point into a buffer that
  // must outlive the reader.
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  // Tells whether n more bytes can be read. A failure sticks: once ok is false every later call
  // returns false, even for a size that would fit, so a run of reads can be checked once at its
  // end.
  bool have(size_t n) {
    if (static_cast<size_t>(end - p) < n) ok = false;
    return ok;
  }
  // Past the end the result is 0 and ok turns false. Code that uses a value as a length or an
  // index must therefore look at ok or check the range first.
  uint8_t u8() { return have(1) ? *p++ : 0; }
  uint16_t u16() {
    if (!have(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(p[0] | p[1] << 8);
    p += 2;
    return v;
  }
  uint32_t u32() {
    if (!have(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    p += 4;
    return v;
  }
  uint64_t u64() {
    if (!have(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    p += 8;
    return v;
  }
  // Hands out a pointer into the buffer without copying, or null when the range is too short. For
  // n = 0 the pointer is the current position.
  const uint8_t* bytes(size_t n) {
    if (!have(n)) return nullptr;
    const uint8_t* at = p;
    p += n;
    return at;
  }
  void u64s(uint64_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      // After a short read v keeps its old contents; the caller learns of it through ok.
      if (const uint8_t* at = bytes(8 * n)) std::memcpy(v, at, 8 * n);
    } else {
      for (size_t i = 0; i < n; ++i) v[i] = u64();
    }
  }
};

// A checked state waiting to be put in: the small fields decoded, the large
// ones pointing into the caller's buffer.
struct Staged {
  // One bit per section that has been read and passed its checks. Read clears only this between
  // buffers, so fields whose bit is off may still hold an earlier buffer's values and must not be
  // used.
  uint32_t present = 0;
  uint8_t regs[8];
  uint16_t sp, pc;
  // This pointer, like ports, typing, pasteText and speakerEvents, is borrowed: the buffer given
  // to Read must stay unchanged until Commit.
  const uint8_t* memory;  // main, then video
  const uint8_t* ports;
  uint8_t masks[8], op[3];
  int32_t instrCycles;
  uint64_t instrCounter;
  uint16_t loaderWords[4];
  uint64_t statusIn, statusOut;
  int32_t accumulator;
  uint64_t cycleBase, frameCounter, waitedFrame;
  int32_t fps, freq, cyclesPerFrame;
  uint8_t ramWaits;
  int32_t waitTenths;
  uint8_t intrBLBS;
  uint64_t romOutputs;
  uint8_t lines[12];
  KeyboardState keyboard;
  KeyQueueState queue;
  const uint8_t* typing;
  uint8_t pasteMode, inLatin, inCyrillic;
  uint16_t pasteProgress, pasteLine;
  uint8_t pasteActive;
  uint32_t pasteNext;
  const uint8_t* pasteText;
  uint32_t pasteLength;
  uint8_t speakerLevel, speakerStart;
  uint32_t speakerLost, speakerCount;
  const uint8_t* speakerEvents;
  TapeDeckState tape;
};
// The single stage shared by whole states and snapshot extensions. Each Read overwrites it, so a
// Commit must follow the Read it belongs to.
Staged Stage;

const TextId SectionNames[SectionCount] = {
    TextId::SectionRegisters, TextId::SectionMemory, TextId::SectionPorts,    TextId::SectionProcessor,
    TextId::SectionTiming,    TextId::SectionKeyboard, TextId::SectionKeyQueue, TextId::SectionPaste,
    TextId::SectionSpeaker,   TextId::SectionTapeDeck, TextId::SectionTyping};

std::string SectionName(int s) { return Text(SectionNames[s]); }

// A section's refusal in the user's language.
const char* Reason(TextId id) { return StaticText(id); }

// A stored boolean has to be exactly 0 or 1; any other byte counts as a damaged state.
bool Flag(uint8_t v) { return v <= 1; }

// One section's payload into the stage; a text saying what is wrong, or null.
const char* ReadSection(Section s, In& in, Staged& st) {
  switch (s) {
    case Regs:
      // A section cut short is not reported from here. The reads return zeros, part.ok goes false,
      // and Read refuses the section for its length.
      for (uint8_t& r : st.regs) r = in.u8();
      st.sp = in.u16();
      st.pc = in.u16();
      return nullptr;
    case Memo: st.memory = in.bytes(MemoSize); return nullptr;
    case Port: st.ports = in.bytes(PortSize); return nullptr;
    case Cpu:
      for (uint8_t& m : st.masks) m = in.u8();
      for (uint8_t& b : st.op) b = in.u8();
      st.instrCycles = static_cast<int32_t>(in.u32());
      st.instrCounter = in.u64();
      for (uint16_t& w : st.loaderWords) w = in.u16();
      st.statusIn = in.u64();
      st.statusOut = in.u64();
      // The value was cast from an unsigned word, so a stored 0xFFFFFFFF arrives as -1 and is
      // caught by the lower bound.
      if (st.instrCycles < 0 || st.instrCycles > 255) return Reason(TextId::StateLastCycles);
      return nullptr;
    case Time:
      st.accumulator = static_cast<int32_t>(in.u32());
      st.cycleBase = in.u64();
      st.frameCounter = in.u64();
      st.waitedFrame = in.u64();
      st.fps = static_cast<int32_t>(in.u32());
      st.freq = static_cast<int32_t>(in.u32());
      st.cyclesPerFrame = static_cast<int32_t>(in.u32());
      st.ramWaits = in.u8();
      st.waitTenths = static_cast<int32_t>(in.u32());
      st.intrBLBS = in.u8();
      st.romOutputs = in.u64();
      // The limits are -1073741824 and 1048576. The low side has far more room because a stopped
      // budget leaves its owed cycles as a negative number.
      if (st.accumulator < AccumulatorLowest || st.accumulator > AccumulatorHighest)
        return Reason(TextId::StateCycleAccumulator);
      if (st.fps < 1 || st.fps > 255) return Reason(TextId::StateFrameRate);
      if (st.freq < 1 || st.cyclesPerFrame < 0) return Reason(TextId::StateFrameBudget);
      // The carried wait is in tenths of a cycle, so only 0 to 9 can be left over.
      if (!Flag(st.ramWaits) || !Flag(st.intrBLBS) || st.waitTenths < 0 || st.waitTenths > 9)
        return Reason(TextId::StateTimingSwitch);
      return nullptr;
    case Kbd: {
      const uint8_t* lines = in.bytes(12);
      if (lines) std::memcpy(st.lines, lines, 12);
      for (uint16_t& c : st.keyboard.HeldCodes) c = in.u16();
      const uint8_t* under = in.bytes(256);
      const uint8_t* released = in.bytes(3);
      // The pointers are null after a short read, so this return must come before the copies. Read
      // sees part.ok and reports the length.
      if (!in.ok) return nullptr;
      std::memcpy(st.keyboard.PressedUnder, under, 256);
      std::memcpy(st.keyboard.ModifierReleased, released, 3);
      for (uint8_t m : st.keyboard.PressedUnder)
        if (m > 7) return Reason(TextId::StateHeldModifiers);
      for (uint8_t m : st.keyboard.ModifierReleased)
        if (!Flag(m)) return Reason(TextId::StateModifier);
      return nullptr;
    }
    case Keyq: {
      KeyQueueState& q = st.queue;
      q.Count = in.u16();
      // Checked before the loop, since the count decides how many entries of Events are filled.
      if (q.Count > KeyQueueCapacity) return Reason(TextId::StateKeyQueueLong);
      for (int i = 0; i < q.Count; ++i) {
        q.Events[i].Key = in.u8();
        q.Events[i].Down = in.u8();
        if (q.Events[i].Down > 2) return Reason(TextId::StateQueuedEvent);  // 2: a character
      }
      const uint8_t* held = in.bytes(256);
      const uint8_t* ever = in.bytes(256);
      in.u64s(q.PressedAt, 256);
      in.u64s(q.ReleasedAt, 256);
      q.TypingReleased = in.u8();
      q.TypingReleasedAt = in.u64();
      if (!in.ok) return nullptr;
      std::memcpy(q.Held, held, 256);
      std::memcpy(q.EverReleased, ever, 256);
      for (int k = 0; k < 256; ++k)
        if (!Flag(q.Held[k]) || !Flag(q.EverReleased[k])) return Reason(TextId::StateQueuedKey);
      if (!Flag(q.TypingReleased)) return Reason(TextId::StateQueuedKey);
      return nullptr;
    }
    case Past:
      st.pasteMode = in.u8();
      st.inLatin = in.u8();
      st.inCyrillic = in.u8();
      st.pasteProgress = in.u16();
      st.pasteLine = in.u16();
      st.pasteActive = in.u8();
      st.pasteNext = in.u32();
      st.pasteLength = in.u32();
      if (!in.ok) return nullptr;
      if (st.pasteMode > 2 || !Flag(st.inLatin) || !Flag(st.inCyrillic) || !Flag(st.pasteActive))
        return Reason(TextId::StatePaste);
      // Next may equal the length, which means that every character has been typed. A text of 5
      // characters allows Next from 0 to 5.
      if (st.pasteLength > PasteMaxLength || st.pasteNext > st.pasteLength)
        return Reason(TextId::StatePasteLong);
      st.pasteText = in.bytes(st.pasteLength);
      return nullptr;
    case Spkr:
      st.speakerLevel = in.u8();
      st.speakerStart = in.u8();
      st.speakerLost = in.u32();
      st.speakerCount = in.u32();
      if (!in.ok) return nullptr;
      if (!Flag(st.speakerLevel) || !Flag(st.speakerStart)) return Reason(TextId::StateSpeakerLevel);
      // The count is held to the capacity here because Commit later fills SpeakerEvents up to it
      // without another check.
      if (st.speakerCount > SpeakerEventCapacity) return Reason(TextId::StateSpeakerChanges);
      st.speakerEvents = in.bytes(9 * static_cast<size_t>(st.speakerCount));
      if (!in.ok) return nullptr;
      // The level is the last of an event's 9 bytes: event 0 has it at offset 8, event 1 at offset
      // 17.
      for (uint32_t i = 0; i < st.speakerCount; ++i)
        if (!Flag(st.speakerEvents[9 * i + 8])) return Reason(TextId::StateSpeakerChange);
      return nullptr;
    case Typq:
      st.typing = in.bytes(KeyQueueTypingSize);
      return nullptr;
    case Tape: {
      TapeDeckState& t = st.tape;
      t.Inserted = in.u8();
      t.Playing = in.u8();
      t.Recording = in.u8();
      t.Automatic = in.u8();
      for (uint64_t* v : {&t.TapeId, &t.EdgeCount, &t.Length, &t.Position, &t.Base, &t.LastRead,
                          &t.CursorNext, &t.CursorLast, &t.NextDamage})
        *v = in.u64();
      const uint32_t files = in.u32();
      if (!in.ok) return nullptr;
      // Besides the single flags, their combination must make sense: the deck cannot play and
      // record at once, and can do neither without a tape inserted.
      if (!Flag(t.Inserted) || !Flag(t.Playing) || !Flag(t.Recording) || !Flag(t.Automatic) ||
          (t.Playing && t.Recording) || (!t.Inserted && (t.Playing || t.Recording)))
        return Reason(TextId::StateDeck);
      if (files > TapeFilesMost) return Reason(TextId::StateDeckFiles);
      const uint8_t* checked = in.bytes(files);
      if (!in.ok) return nullptr;
      // Unlike the other variable-length payloads this one is copied into the stage, because the
      // deck's state owns its vector.
      t.Checked.assign(checked, checked + files);
      for (uint8_t c : t.Checked)
        if (!Flag(c)) return Reason(TextId::StateDeck);
      return nullptr;
    }
    default: return nullptr;
  }
}

// Reads and checks the whole buffer into Stage; `required` sections must be there.
bool Read(const uint8_t* buffer, size_t size, uint32_t required, std::string& why) {
  // From here to the end only the stage and the message change; the machine is left alone until
  // Commit.
  Staged& st = Stage;
  st.present = 0;
  if (!buffer || size < HeaderSize || std::memcmp(buffer, Magic, sizeof Magic) != 0) {
    why = Text(TextId::StateNot);
    return false;
  }
  // A reader over the second half of the header. The size check above guarantees its eight bytes,
  // so its ok needs no look.
  In head{buffer + 8, buffer + HeaderSize};
  const uint16_t version = head.u16();
  head.u16();
  const uint32_t total = head.u32();
  if (version != MachineStateVersion) {
    why = Text(TextId::StateVersion, {std::to_string(version)});
    return false;
  }
  // The stored total bounds the reading, not the buffer's size. A larger buffer is accepted and
  // the bytes after the total are ignored.
  if (total < HeaderSize || total > size) {
    why = Text(TextId::StateCutShortBytes, {std::to_string(size), std::to_string(total)});
    return false;
  }
  In in{buffer + HeaderSize, buffer + total};
  while (in.p != in.end) {
    const uint32_t tag = in.u32();
    const uint32_t length = in.u32();
    // Also catches a section head that is itself cut: with five bytes left the tag is read, the
    // length fails and gives 0, and have(0) still returns false because ok stays false.
    if (!in.have(length)) {
      why = Text(TextId::StateCutInSection);
      return false;
    }
    // The section gets a reader of its own that ends with its payload, so a wrong count inside it
    // cannot run on into the next section. The outer reader moves on by the stated length, which
    // is what lets an unknown section be skipped.
    In part{in.p, in.p + length};
    in.p += length;
    int s = 0;
    while (s < SectionCount && Tags[s] != tag) ++s;
    if (s == SectionCount) continue;  // a later version's section
    // A second copy would overwrite fields of the first in the stage, so a repeated tag refuses
    // the whole buffer.
    if (st.present & (1u << s)) {
      why = Text(TextId::StateSectionTwice, {SectionName(s)});
      return false;
    }
    const char* wrong = ReadSection(static_cast<Section>(s), part, st);
    if (wrong) {
      why = Text(TextId::StateSectionWrong, {SectionName(s), wrong});
      return false;
    }
    // The payload must be used up exactly: too short leaves part.ok false, too long leaves part.p
    // before part.end.
    if (!part.ok || part.p != part.end) {
      why = Text(TextId::StateSectionLength, {SectionName(s)});
      return false;
    }
    // Set last, when the section's values and length have both passed.
    st.present |= 1u << s;
  }
  if (!in.ok) {
    why = Text(TextId::StateCutShort);
    return false;
  }
  required &= ~(1u << Typq);  // states of earlier builds lack it
  for (int s = 0; s < SectionCount; ++s)
    if ((required & (1u << s)) && !(st.present & (1u << s))) {
      why = Text(TextId::StateSectionMissing, {SectionName(s)});
      return false;
    }
  return true;
}

bool Has(const Staged& st, Section s) { return (st.present & (1u << s)) != 0; }

// Puts the checked stage into the machine.
void Commit(const Staged& st) {
  // The deck first: a deck that cannot take its state stops at the time it
  // stands at now, before the clock is put back.
  if (Has(st, Tape)) PutTapeDeckState(st.tape);
  // Sections that are not present leave their part of the machine as it stands. An extension
  // without registers, memories and ports thus changes only the rest.
  if (Has(st, Regs)) {
    int32_t* const regs[8] = {&RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgA, &RgF};
    for (int i = 0; i < 8; ++i) *regs[i] = st.regs[i];
    RgSP = st.sp;
    RgPC = st.pc;
  }
  if (Has(st, Memo)) {
    std::memcpy(MainMemory, st.memory, MainMemorySize);
    std::memcpy(VideoMemory, st.memory + MainMemorySize, VideoMemorySize);
  }
  if (Has(st, Port)) std::memcpy(Ports, st.ports, 256);
  if (Has(st, Cpu)) {
    uint8_t* const masks[8] = {&FlagMaskS, &FlagMaskZ, &FlagMask5, &FlagMaskAc,
                               &FlagMask3, &FlagMaskP, &FlagMask1, &FlagMaskC};
    for (int i = 0; i < 8; ++i) *masks[i] = st.masks[i];
    // Called after all eight masks are in, so that the table is not built from a mixture of old
    // and new ones.
    BuildFlagTable();
    OpCode = st.op[0];
    OpByte2 = st.op[1];
    OpByte3 = st.op[2];
    InstrCycles = st.instrCycles;
    InstrCounter = st.instrCounter;
    uint16_t* const words[4] = {&BasicLoadSP, &BasicLoadPC, &BasicStartVar, &BasicEndVar};
    for (int i = 0; i < 4; ++i) *words[i] = st.loaderWords[i];
    StatusInPort = st.statusIn;
    StatusOutPort = st.statusOut;
  }
  if (Has(st, Time)) {
    CycleAccumulator = st.accumulator;
    CycleBase = st.cycleBase;
    FrameCounter = st.frameCounter;
    WaitedFrame = st.waitedFrame;
    FramesPerSecond = st.fps;
    FreqPerFrame = st.freq;
    CyclesPerFrame = st.cyclesPerFrame;
    RamWaitsOn = st.ramWaits;
    RamWaitTenthsCarried = st.waitTenths;
    IntrBLBSEnabled = st.intrBLBS;
    RomOutputCount = st.romOutputs;
  }
  if (Has(st, Kbd)) {
    std::memcpy(KeyboardLines, st.lines, sizeof KeyboardLines);
    PutKeyboardState(st.keyboard);
  }
  if (Has(st, Keyq)) PutKeyQueueState(st.queue);
  // A state of an earlier build has no typing section: its changes count as read.
  if (Has(st, Typq) && !PutKeyQueueTyping(st.typing)) PutKeyQueueState(st.queue);
  if (Has(st, Past)) {
    PasteMode = st.pasteMode;
    InLatin = st.inLatin != 0;
    InCyrillic = st.inCyrillic != 0;
    PasteProgressCounter = st.pasteProgress;
    PasteLineCounter = st.pasteLine;
    ActivePaste.Active = st.pasteActive != 0;
    ActivePaste.Next = st.pasteNext;
    // The machine gets its own copy of the text and does not depend on the caller's buffer
    // afterwards.
    ActivePaste.Text.assign(reinterpret_cast<const char*>(st.pasteText), st.pasteLength);
  }
  if (Has(st, Spkr)) {
    SpeakerLevel = st.speakerLevel;
    SpeakerStartLevel = st.speakerStart;
    SpeakerEventsLost = st.speakerLost;
    SpeakerEventCount = st.speakerCount;
    for (uint32_t i = 0; i < st.speakerCount; ++i) {
      // A reader over just this event's 9 bytes. The calls keep the stored order, the cycle first
      // and then the level.
      In e{st.speakerEvents + 9 * i, st.speakerEvents + 9 * i + 9};
      SpeakerEvents[i].Cycle = e.u64();
      SpeakerEvents[i].Level = e.u8();
    }
  }
  // Counted once per commit, for a whole state and for an extension alike, after all the sections
  // are in place.
  ++MachineReplacedCount;
}

// The extension block of the last snapshot checked, kept until it is put in.
std::vector<uint8_t> CheckedExtension;
// True only between a successful check and the put that uses it. Every new check clears it first,
// so a refused block cannot leave an older one waiting.
bool ExtensionChecked = false;

// Its initialiser runs the installation while the program's globals are being set up, with no call
// needed from main.
const bool HooksInstalled = [] {
  InstallMachineStateHooks();
  return true;
}();

}  // namespace

// The size needed at this moment. It grows with queued keys, speaker events, the paste's text and
// the deck's file list, so a size asked for earlier may no longer fit once the machine has moved
// on.
size_t MachineStateSize() {
  TakeModuleStates();
  return SizeOf(AllSections);
}

// Returns the number of bytes written, or 0 for a null or too small buffer, in which case the
// buffer is untouched.
size_t SaveMachineState(uint8_t* buffer, size_t size) {
  if (!buffer) return 0;
  TakeModuleStates();
  return Write(buffer, size, AllSections);
}

void SaveMachineState(std::vector<uint8_t>& out) {
  TakeModuleStates();
  out.resize(SizeOf(AllSections));
  // Measuring and writing use the same Saved copies, taken once above, so Write finds exactly the
  // room it needs.
  out.resize(Write(out.data(), out.size(), AllSections));
}

// All sections are required here, apart from the typing section, which Read excuses. On refusal
// the machine is unchanged and why holds the text for the user.
bool LoadMachineState(const uint8_t* buffer, size_t size, std::string& why) {
  if (!Read(buffer, size, AllSections, why)) return false;
  Commit(Stage);
  return true;
}

// Writes the same format, header included, but without registers, memories and ports.
void SaveMachineStateExtension(std::vector<uint8_t>& out) {
  TakeModuleStates();
  out.resize(SizeOf(AllSections & ~BodySections));
  out.resize(Write(out.data(), out.size(), AllSections & ~BodySections));
}

// Checks a block without putting it in. No section is required, so a block with only some of them
// passes, and Commit then leaves the others alone.
bool CheckMachineStateExtension(const uint8_t* buffer, size_t size, std::string& why) {
  ExtensionChecked = false;
  if (!Read(buffer, size, 0, why)) return false;
  // The stage points into the buffer, which the file reader reuses: keep a copy.
  CheckedExtension.assign(buffer, buffer + size);
  // The first pass left the stage pointing into the caller's buffer. Reading the copy again moves
  // those pointers into CheckedExtension, which stays until the next check.
  ExtensionChecked = Read(CheckedExtension.data(), CheckedExtension.size(), 0, why);
  return ExtensionChecked;
}

// Does nothing unless the last check succeeded. The flag is cleared before the commit, so one
// check serves one put.
void PutCheckedMachineStateExtension() {
  if (!ExtensionChecked) return;
  ExtensionChecked = false;
  Commit(Stage);
}

// Named by the core's link options, so that this object and its initialiser
// are in every program.
extern "C" const int VokMachineStateLinked = 1;

void InstallMachineStateHooks() {
  // The machine's own devices are on its ports in every program.
  WireSpeaker();
  WireKeyboardReads();
  // The three hooks are used as a set: Write makes the block, Check validates and keeps it, and
  // Put applies what Check kept.
  SnapshotStateHooks.Write = SaveMachineStateExtension;
  SnapshotStateHooks.Check = CheckMachineStateExtension;
  SnapshotStateHooks.Put = PutCheckedMachineStateExtension;
  (void)HooksInstalled;
}
