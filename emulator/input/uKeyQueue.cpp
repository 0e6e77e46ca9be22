#include "uKeyQueue.h"

#include <cstring>

#include "core/uI8080.h"
#include "input/uKeyboardReads.h"
#include "core/uRunCycles.h"
#include "uKeyboard.h"
#include "uNaturalTyping.h"
#include "uPaste.h"

namespace {
enum class Kind : uint8_t { Down, Up, Char };
struct KeyEvent {
  uint8_t key;  // the host key, or the character of a Char
  Kind kind;
};

KeyEvent Queue[KeyQueueCapacity];  // in arrival order; events leave from anywhere
int Count = 0;

// When a change of the matrix counts as seen: by the ROM, once each line it
// touched has been read through after it; by a game, some frames later.
struct Sighting {
  uint64_t frame = 0;
  int8_t line[2] = {-1, -1};
  uint32_t runs[2] = {};
};

Sighting SightingOf(uint16_t code) {
  Sighting s;
  s.frame = FrameCounter;
  const int mainLine = (code >> 12) & 0x0F, mainBit = (code >> 8) & 0x0F;
  const int extraLine = (code >> 4) & 0x0F, extraBit = code & 0x0F;
  if (mainLine < 8 && mainBit < 8) s.line[0] = static_cast<int8_t>(mainLine);
  if (extraLine < 4 && extraBit < 8) s.line[1] = static_cast<int8_t>(8 + extraLine);
  for (int i = 0; i < 2; ++i) {
    const int line = s.line[i];
    // A run of reads already under way began before the change: the next one counts.
    if (line >= 0) s.runs[i] = KeyboardLineRuns[line] + (KeyboardLineInRead[i] == line ? 2 : 1);
  }
  return s;
}

bool Seen(const Sighting& s, uint64_t frames) {
  if (!RomReadsKeyboard()) return FrameCounter >= s.frame + frames;
  for (int i = 0; i < 2; ++i)
    if (s.line[i] >= 0 && KeyboardLineRuns[s.line[i]] < s.runs[i]) return false;
  return true;
}

bool Held[256];
uint64_t PressedAt[256];
Sighting KeySeen[256];  // the key's last press or release
bool EverReleased[256];
bool TypingReleased = false;
Sighting TypingSeen;   // the last typing key's release
Sighting LastChange;   // the last change of all, for the ROM

// A character in progress: its keys, and the step it has reached.
struct CharRun {
  bool active = false;
  uint8_t step = 0;
  PasteKey how{};
  uint16_t switchKey = NoMatrixKey;
};
CharRun Typed;
// Shift as the characters set it: -1 the host's, 0 up, 1 down.
int CharShift = -1;

constexpr bool IsCursorKey(uint8_t key) { return key >= 0x25 && key <= 0x28; }
// Keys that press nothing in the matrix (Pause, the window's own keys) never wait
// or hold others up.
bool IsTypingKey(uint8_t key) {
  return !IsModifierKey(key) && !IsCursorKey(key) &&
         (LatinKeyTable[key] != NoMatrixKey || CyrillicKeyTable[key] != NoMatrixKey);
}

bool HostShiftHeld() { return HeldMatrixCodes[0x10] != NoMatrixKey; }

void Change(uint16_t code, bool down) {
  SetMatrixKey(code, down ? 1 : 0);
  LastChange = SightingOf(code);
}

void Release(uint8_t k) {
  const uint16_t code = HeldMatrixCodes[k];
  Held[k] = false;
  EverReleased[k] = true;
  KeyUp(k);
  KeySeen[k] = LastChange = SightingOf(code);
  if (IsTypingKey(k)) {
    TypingReleased = true;
    TypingSeen = KeySeen[k];
  }
}

void Press(uint8_t k) {
  Held[k] = true;
  PressedAt[k] = FrameCounter;
  KeyDown(k);
  KeySeen[k] = LastChange = SightingOf(HeldMatrixCodes[k]);
}

// Whatever a press of a typing key or a character waits for besides its own key.
bool TypingMayGo(uint8_t self, bool anyTypingHeldWaits) {
  const uint64_t now = FrameCounter;
  if (TypingReleased && !Seen(TypingSeen, KeyGapFrames)) return false;
  if (ModifierReleasePending()) return false;
  for (int j = 0; j < 256; ++j) {
    if (!Held[j] || j == self) continue;
    const uint8_t other = static_cast<uint8_t>(j);
    if (IsModifierKey(other) && !Seen(KeySeen[j], 1)) return false;
    if (IsTypingKey(other) && (anyTypingHeldWaits || now < PressedAt[j] + KeyRolloverFrames))
      return false;
  }
  return true;
}

bool PressMayGo(uint8_t k) {
  if (RomReadsKeyboard() && !Seen(LastChange, 0)) return false;
  if (EverReleased[k] && !Seen(KeySeen[k], KeyMinHoldFrames)) return false;
  if (!IsTypingKey(k)) return true;
  return TypingMayGo(k, false);
}

// Shift back to the host's once the characters are done.
void RestoreShift() {
  if (CharShift < 0 || !Seen(LastChange, KeyMinHoldFrames)) return;
  if ((CharShift == 1) != HostShiftHeld()) Change(ShiftKey, HostShiftHeld());
  CharShift = -1;
}

// Moves the character at the head on as far as its steps have been seen; true
// when it is done.
bool StepChar(uint8_t ch) {
  if (!Typed.active) {
    if (!Seen(LastChange, 0) || !TypingMayGo(0, true)) return false;
    Typed = CharRun{};
    if (!FindNaturalKey(ch, Typed.how)) return true;  // no key for it: nothing typed
    Typed.active = true;
  }
  while (Seen(LastChange, Typed.step == 0 ? 0 : KeyMinHoldFrames)) {
    switch (Typed.step) {
      case 0: {
        const bool cyrillic = (ReadMemory(KeyModeByteAddress) & 0x80) != 0;
        const PasteAlphabet want = Typed.how.alphabet;
        Typed.step = 2;
        if ((want == PasteAlphabet::Latin && cyrillic) || (want == PasteAlphabet::Cyrillic && !cyrillic)) {
          Typed.switchKey = cyrillic ? LatinSwitchKey : CyrillicSwitchKey;
          Change(Typed.switchKey, true);
          Typed.step = 1;
        }
        break;
      }
      case 1:
        Change(Typed.switchKey, false);
        Typed.switchKey = NoMatrixKey;
        Typed.step = 2;
        break;
      case 2: {
        Typed.step = 3;
        const bool shiftDown = CharShift >= 0 ? CharShift == 1 : HostShiftHeld();
        if (shiftDown != Typed.how.shift) Change(ShiftKey, Typed.how.shift);
        CharShift = Typed.how.shift ? 1 : 0;
        break;
      }
      case 3:
        Change(Typed.how.key, true);
        Typed.step = 4;
        break;
      case 4:
        Change(Typed.how.key, false);
        TypingReleased = true;
        TypingSeen = LastChange;
        Typed.step = 5;
        break;
      default:
        Typed.active = false;
        return true;
    }
  }
  return false;
}

// True when the event at `index` was passed on (or needs nothing).
bool TryApply(int index) {
  const KeyEvent e = Queue[index];
  const uint8_t k = e.key;
  if (e.kind == Kind::Char) return StepChar(k);
  if (e.kind == Kind::Down) {
    if (Held[k]) {
      KeyDown(k);  // the host's auto-repeat: harmless
      return true;
    }
    if (!PressMayGo(k)) return false;
    Press(k);
    return true;
  }
  for (int i = 0; i < index; ++i)
    if (Queue[i].kind == Kind::Down && Queue[i].key == k) return false;  // its press is still waiting
  if (!Held[k]) {
    KeyUp(k);  // a release whose press went before the queue: let go all the same
    return true;
  }
  if (RomReadsKeyboard() && !Seen(LastChange, 0)) return false;
  if (!Seen(KeySeen[k], KeyMinHoldFrames)) return false;
  Release(k);
  return true;
}

void Remove(int index) {
  for (int i = index; i + 1 < Count; ++i) Queue[i] = Queue[i + 1];
  --Count;
}

void DropChar() {
  if (!Typed.active) return;
  SetMatrixKey(Typed.how.key, 0);
  if (Typed.switchKey != NoMatrixKey) SetMatrixKey(Typed.switchKey, 0);
  Typed.active = false;
}

// The oldest event goes through now, whatever it waits for.
void Force() {
  const KeyEvent e = Queue[0];
  Remove(0);
  if (e.kind == Kind::Char) {
    DropChar();
  } else if (e.kind == Kind::Down) {
    if (!Held[e.key]) Press(e.key);
  } else if (Held[e.key]) {
    Release(e.key);
  } else {
    KeyUp(e.key);
  }
}

void Push(uint8_t key, Kind kind) {
  if (Count == KeyQueueCapacity) Force();
  Queue[Count++] = {key, kind};
  PumpKeyQueue();
}
}  // namespace

bool RomReadsKeyboard() { return !KeyboardEverRead || KeyboardReaderPC >= RomBase; }

void QueueKeyDown(uint8_t key) { Push(key, Kind::Down); }
void QueueKeyUp(uint8_t key) { Push(key, Kind::Up); }
void QueueKeyChar(uint8_t ch) { Push(ch, Kind::Char); }

void PumpKeyQueue() {
  // A passed event can free others (a release lets the next press go), so the
  // pass repeats until nothing moves.
  for (bool moved = true; moved;) {
    moved = false;
    bool waiting = false;  // an earlier event waits: presses after it wait too
    for (int i = 0; i < Count;) {
      if (Queue[i].kind != Kind::Up && waiting) {
        ++i;
        continue;
      }
      if (TryApply(i)) {
        Remove(i);
        moved = true;
      } else {
        waiting = true;
        ++i;
      }
    }
  }
  bool charNext = false;
  for (int i = 0; i < Count && !charNext; ++i) charNext = Queue[i].kind == Kind::Char;
  if (!charNext) RestoreShift();
}

void ClearKeyQueue() {
  Count = 0;
  ClearTypedKeys();
  DropChar();
  if (CharShift == 1) SetMatrixKey(ShiftKey, 0);
  CharShift = -1;
  TypingReleased = false;
  LastChange = Sighting{};
  for (int k = 0; k < 256; ++k) {
    Held[k] = false;
    EverReleased[k] = false;
  }
}

int KeyQueueLength() {
  const bool unseen = RomReadsKeyboard() && !Seen(LastChange, 0);
  return Count + (CharShift >= 0 ? 1 : 0) + (unseen ? 1 : 0);
}

void TakeKeyQueueState(KeyQueueState& state) {
  state.Count = Count;
  for (int i = 0; i < KeyQueueCapacity; ++i) {
    const uint8_t down = i >= Count ? 0 : Queue[i].kind == Kind::Char ? 2 : Queue[i].kind == Kind::Down ? 1 : 0;
    state.Events[i] = i < Count ? KeyQueueEvent{Queue[i].key, down} : KeyQueueEvent{0, 0};
  }
  for (int k = 0; k < 256; ++k) {
    state.Held[k] = Held[k] ? 1 : 0;
    state.EverReleased[k] = EverReleased[k] ? 1 : 0;
    state.ReleasedAt[k] = Held[k] ? 0 : KeySeen[k].frame;
  }
  std::memcpy(state.PressedAt, PressedAt, sizeof state.PressedAt);
  state.TypingReleased = TypingReleased ? 1 : 0;
  state.TypingReleasedAt = TypingSeen.frame;
}

void PutKeyQueueState(const KeyQueueState& state) {
  DropChar();
  CharShift = -1;
  LastChange = Sighting{};
  Count = state.Count < 0 ? 0 : (state.Count > KeyQueueCapacity ? KeyQueueCapacity : state.Count);
  for (int i = 0; i < Count; ++i) {
    const uint8_t down = state.Events[i].Down;
    Queue[i] = {state.Events[i].Key, down == 2 ? Kind::Char : down == 1 ? Kind::Down : Kind::Up};
  }
  std::memcpy(PressedAt, state.PressedAt, sizeof PressedAt);
  for (int k = 0; k < 256; ++k) {
    Held[k] = state.Held[k] != 0;
    EverReleased[k] = state.EverReleased[k] != 0;
    KeySeen[k] = Sighting{};
    KeySeen[k].frame = Held[k] ? PressedAt[k] : state.ReleasedAt[k];
  }
  TypingReleased = state.TypingReleased != 0;
  TypingSeen = Sighting{};
  TypingSeen.frame = state.TypingReleasedAt;
}

namespace {
struct Bytes {
  uint8_t* p;
  void u8(uint8_t v) { *p++ = v; }
  void u16(uint16_t v) { u8(static_cast<uint8_t>(v)); u8(static_cast<uint8_t>(v >> 8)); }
  void u32(uint32_t v) { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
  void u64(uint64_t v) { u32(static_cast<uint32_t>(v)); u32(static_cast<uint32_t>(v >> 32)); }
  void sighting(const Sighting& s) {
    u64(s.frame);
    for (int i = 0; i < 2; ++i) u8(static_cast<uint8_t>(s.line[i]));
    for (int i = 0; i < 2; ++i) u32(s.runs[i]);
  }
};
struct Reader {
  const uint8_t* p;
  uint8_t u8() { return *p++; }
  uint16_t u16() { const uint16_t lo = u8(); return static_cast<uint16_t>(lo | u8() << 8); }
  uint32_t u32() { const uint32_t lo = u16(); return lo | static_cast<uint32_t>(u16()) << 16; }
  uint64_t u64() { const uint64_t lo = u32(); return lo | static_cast<uint64_t>(u32()) << 32; }
  bool sighting(Sighting& s) {
    s.frame = u64();
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
      s.line[i] = static_cast<int8_t>(u8());
      ok &= s.line[i] >= -1 && s.line[i] < (i == 0 ? 8 : 12) && (s.line[i] < 0 || i == 0 || s.line[i] >= 8);
    }
    for (int i = 0; i < 2; ++i) s.runs[i] = u32();
    return ok;
  }
};
}  // namespace

void TakeKeyQueueTyping(uint8_t* bytes) {
  Bytes o{bytes};
  for (const Sighting& s : KeySeen) o.sighting(s);
  o.sighting(TypingSeen);
  o.sighting(LastChange);
  o.u8(Typed.active ? 1 : 0);
  o.u8(Typed.step);
  o.u8(static_cast<uint8_t>(Typed.how.alphabet));
  o.u16(Typed.how.key);
  o.u8(Typed.how.shift ? 1 : 0);
  o.u16(Typed.switchKey);
  o.u8(static_cast<uint8_t>(CharShift));
  for (uint32_t runs : KeyboardLineRuns) o.u32(runs);
  for (int8_t line : KeyboardLineInRead) o.u8(static_cast<uint8_t>(line));
  o.u16(KeyboardReaderPC);
  o.u8(KeyboardEverRead ? 1 : 0);
  o.u8(KeyboardMainRunMixed ? 1 : 0);
}

bool PutKeyQueueTyping(const uint8_t* bytes) {
  Reader in{bytes};
  Sighting seen[256], typing, last;
  bool ok = true;
  for (Sighting& s : seen) ok &= in.sighting(s);
  ok &= in.sighting(typing);
  ok &= in.sighting(last);
  CharRun run;
  const uint8_t active = in.u8(), step = in.u8(), alphabet = in.u8();
  run.how.key = in.u16();
  const uint8_t shift = in.u8();
  run.switchKey = in.u16();
  const int8_t charShift = static_cast<int8_t>(in.u8());
  uint32_t runs[KeyboardLineCount];
  for (uint32_t& r : runs) r = in.u32();
  int8_t inRead[2];
  for (int8_t& line : inRead) line = static_cast<int8_t>(in.u8());
  const uint16_t pc = in.u16();
  const uint8_t ever = in.u8(), mixed = in.u8();
  ok &= active <= 1 && step <= 5 && alphabet <= 2 && shift <= 1 && charShift >= -1 && charShift <= 1 &&
        ever <= 1 && mixed <= 1 && inRead[0] >= -1 && inRead[0] < 8 &&
        (inRead[1] == -1 || (inRead[1] >= 8 && inRead[1] < 12));
  if (!ok) return false;
  for (int k = 0; k < 256; ++k) KeySeen[k] = seen[k];
  TypingSeen = typing;
  LastChange = last;
  run.active = active != 0;
  run.step = step;
  run.how.alphabet = static_cast<PasteAlphabet>(alphabet);
  run.how.shift = shift != 0;
  Typed = run;
  CharShift = charShift;
  for (int l = 0; l < KeyboardLineCount; ++l) KeyboardLineRuns[l] = runs[l];
  KeyboardLineInRead[0] = inRead[0];
  KeyboardLineInRead[1] = inRead[1];
  KeyboardReaderPC = pc;
  KeyboardEverRead = ever != 0;
  KeyboardMainRunMixed = mixed != 0;
  return true;
}
