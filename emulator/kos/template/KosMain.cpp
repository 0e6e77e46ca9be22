// The KolibriOS program that "Generate to KOS" writes: an emulator of the same
// computer that continues from the machine state stored in its block. The
// processor follows the desktop core's flag rules (uI8080Alu.h), memory map
// (uI8080.h) and cycle table (uI8080Cycles.h), included from the core itself.
// The image has a fixed size: the opcodes' helpers are shared, not inlined.
#define VOK_INLINE inline
#include "KosBlock.h"
#include "KosKeyMap.h"
#include "uI8080.h"
#include "uI8080Cycles.h"
#include "uI8080Ops.h"
#include "uKeyboardPorts.h"

uint16_t FlagTable[256];
uint8_t KeyboardLines[12];
int32_t InstrCycles;
uint8_t OpCode, OpByte2, OpByte3;

extern uint8_t KosBssStart[], KosBssEnd[];

// The compiler may call these for plain loops and copies.
extern "C" void* memset(void* d, int v, unsigned n) {
  uint8_t* p = static_cast<uint8_t*>(d);
  while (n--) *p++ = static_cast<uint8_t>(v);
  return d;
}
extern "C" void* memcpy(void* d, const void* s, unsigned n) {
  uint8_t* p = static_cast<uint8_t*>(d);
  const uint8_t* q = static_cast<const uint8_t*>(s);
  while (n--) *p++ = *q++;
  return d;
}

namespace {

// ---- KolibriOS system calls: number in eax, arguments in ebx, ecx, edx, esi, edi.
inline uint32_t Sys(uint32_t f, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0, uint32_t s = 0,
                    uint32_t di = 0) {
  uint32_t r;
  asm volatile("int $0x40" : "=a"(r) : "a"(f), "b"(b), "c"(c), "d"(d), "S"(s), "D"(di) : "memory");
  return r;
}
inline uint32_t Ptr(const void* p) { return reinterpret_cast<uint32_t>(p); }

enum : uint32_t {
  SysDefineWindow = 0, SysGetKey = 2, SysDrawText = 4, SysSleep = 5, SysPutImage = 7,
  SysCheckEvent = 11, SysRedraw = 12, SysGetButton = 17, SysWaitEventTimeout = 23,
  SysSystemInfo = 26, SysStyle = 48, SysKeyboard = 66, SysExit = 0xFFFFFFFF,
};
enum : uint32_t { EventRedraw = 1, EventKey = 2, EventButton = 3 };

uint32_t Hundredths() { return Sys(SysSystemInfo, 9); }

// ---- Ports and the key matrix, decoded as the desktop decodes them.

void SetKey(uint16_t code, bool pressed) {
  auto apply = [pressed](int line, int bit) {
    const uint8_t mask = static_cast<uint8_t>(1 << bit);
    KeyboardLines[line] = pressed ? (KeyboardLines[line] | mask) : (KeyboardLines[line] & ~mask);
  };
  const int mainLine = (code >> 12) & 0x0F, mainBit = (code >> 8) & 0x0F;
  const int extraLine = (code >> 4) & 0x0F, extraBit = code & 0x0F;
  if (mainLine < 8 && mainBit < 8) apply(mainLine, mainBit);
  if (extraLine < 4 && extraBit < 8) apply(8 + extraLine, extraBit);
}

}  // namespace

void WritePort(uint8_t p, uint8_t v) { PpiRegister(p) = v; }

uint8_t ReadPort(uint8_t p) {
  switch (p & 0x13) {
    case 0x02:
      return Ports[0xC2];
    case 0x11:
      return ReadMainKeyboardPort();
    case 0x12:
      return ReadExtraKeyboardPort();
    default:
      return 0xFF;
  }
}

namespace {

// ---- The processor: one instruction at RgPC, returns its cycles. The opcodes
// are the desktop core's own (uI8080Ops.h), on the same globals as its single step.

int32_t Step() {
  OpCode = ReadMemory(RgPC);
  OpByte2 = ReadMemory(static_cast<uint16_t>(RgPC + 1));
  OpByte3 = ReadMemory(static_cast<uint16_t>(RgPC + 2));
  i8080::GlobalState s;
  switch (OpCode) {
#define KOS_STEP_CASE(op) \
  case op:                \
    i8080::Execute<op>(s); \
    break;
    VOK_EACH_OPCODE(KOS_STEP_CASE)
#undef KOS_STEP_CASE
  }
  return InstrCycles;
}

// At least KosSpeed cycles, counted from zero.
void RunBlock() {
  const int32_t budget = KosSpeed;
  int32_t count = 0;
  while (count < budget) count += Step();
}

// ---- The screen: changed video bytes only, each pixel ScaleX x ScaleY.

int ScaleX = 3, ScaleY = 2, AreaWidth = 768, AreaHeight = 512;
uint8_t Shadow[16384];
uint8_t LastPalette;
uint8_t Colour[4][3];  // blue, green, red of each colour index under LastPalette
uint8_t Picture[768 * 3 * 2];

// The desktop's palette rule, in KolibriOS's 0xRRGGBB.
void SetColours(uint8_t p) {
  constexpr uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  uint32_t x = 0;
  if (p & 0x40) x ^= blue;
  if (p & 0x20) x ^= green;
  if (p & 0x10) x ^= red;
  const uint32_t c[4] = {
      x ^ ((p & 0x08) ? 0 : red) ^ ((p & 0x04) ? 0 : blue),
      x ^ green,
      x ^ blue ^ ((p & 0x01) ? 0 : red),
      x ^ red ^ ((p & 0x02) ? 0 : green),
  };
  for (int i = 0; i < 4; ++i) {
    Colour[i][0] = static_cast<uint8_t>(c[i]);
    Colour[i][1] = static_cast<uint8_t>(c[i] >> 8);
    Colour[i][2] = static_cast<uint8_t>(c[i] >> 16);
  }
}

// Makes every shadow byte differ, so the next drawing covers the whole screen.
void ForgetScreen() {
  for (int i = 0; i < 16384; ++i) Shadow[i] = static_cast<uint8_t>(~VideoMemory[i]);
}

void DrawScreen() {
  if (Ports[0xC1] != LastPalette) {
    LastPalette = Ports[0xC1];
    SetColours(LastPalette);
    ForgetScreen();
  }
  for (int row = 0; row < 256; ++row) {
    const uint8_t* video = VideoMemory + row * 64;
    uint8_t* shadow = Shadow + row * 64;
    int first = 0;
    while (first < 64) {
      if (video[first] == shadow[first]) {
        ++first;
        continue;
      }
      // One image for each run of changed bytes.
      uint8_t* out = Picture;
      int end = first;
      for (; end < 64 && video[end] != shadow[end]; ++end) {
        const uint8_t v = video[end];
        shadow[end] = v;
        for (int k = 0; k < 4; ++k) {
          const uint8_t* c = Colour[((v >> (7 - k)) & 1) | (((v >> (3 - k)) & 1) << 1)];
          for (int s = 0; s < ScaleX; ++s) {
            *out++ = c[0];
            *out++ = c[1];
            *out++ = c[2];
          }
        }
      }
      const int width = (end - first) * 4 * ScaleX;
      if (ScaleY == 2) memcpy(out, Picture, static_cast<unsigned>(width * 3));
      Sys(SysPutImage, Ptr(Picture), static_cast<uint32_t>(width << 16 | ScaleY),
          static_cast<uint32_t>((first * 4 * ScaleX) << 16 | row * ScaleY));
      first = end;
    }
  }
}

const char Caption[] = "Games in VOK emulator 1.0 beta";
const char PauseText[] = "Pause...";

void DefineWindow() {
  Sys(SysRedraw, 1);
  const uint32_t skin = Sys(SysStyle, 4);
  // Skinned, fixed size, with caption, coordinates relative to the drawing area.
  Sys(SysDefineWindow, 80u << 16 | static_cast<uint32_t>(AreaWidth + 9),
      60u << 16 | (static_cast<uint32_t>(AreaHeight + 4) + skin), 0x34000000, 0, Ptr(Caption));
  Sys(SysRedraw, 2);
}

// ---- Keys

uint16_t LatinMap[128], CyrillicMap[128], ExtendedMap[128];
bool Paused;
bool Extended;  // the last code was the 0xE0 prefix
int SkipCodes;  // codes of the Pause key's sequence still to come

void PrepareKeyMaps() {
  uint16_t latin[256], cyrillic[256];
  for (int i = 0; i < 256; ++i) latin[i] = cyrillic[i] = 0xFFFF;
  for (const KosDefaultKey& k : KosDefaultKeys) {
    latin[k.virtualKey] = k.latin;
    cyrillic[k.virtualKey] = k.cyrillic;
  }
  for (int i = 0; i < 128; ++i) LatinMap[i] = CyrillicMap[i] = ExtendedMap[i] = 0xFFFF;
  for (const KosScanKey& k : KosMainScanKeys) {
    LatinMap[k.scan] = latin[k.virtualKey];
    CyrillicMap[k.scan] = cyrillic[k.virtualKey];
  }
  for (const KosScanKey& k : KosExtendedScanKeys) ExtendedMap[k.scan] = latin[k.virtualKey];
}

void SetPause(bool on) {
  Paused = on;
  if (!on) {  // wipe the text away
    ForgetScreen();
    DrawScreen();
  }
}

void HandleScanCode(uint8_t code) {
  if (SkipCodes > 0) {
    --SkipCodes;
    return;
  }
  if (code == 0xE0) {
    Extended = true;
    return;
  }
  if (code == 0xE1) {
    SkipCodes = 2;
    return;
  }
  const bool released = (code & 0x80) != 0;
  const uint8_t scan = code & 0x7F;
  const uint16_t* map = Extended ? ExtendedMap : (ReadMemory(0xBE1D) & 0x80) ? CyrillicMap : LatinMap;
  Extended = false;
  const uint16_t matrix = map[scan];
  if (matrix != 0xFFFF)
    SetKey(matrix, !released);
  else if (released && scan == KosPauseScanCode)
    SetPause(!Paused);
}

void HandleEvent(uint32_t event) {
  switch (event) {
    case EventRedraw:
      DefineWindow();
      ForgetScreen();
      DrawScreen();
      break;
    case EventKey: {
      const uint32_t key = Sys(SysGetKey);
      if ((key & 0xFF) == 0) HandleScanCode(static_cast<uint8_t>(key >> 8));
      break;
    }
    case EventButton:
      if ((Sys(SysGetButton) >> 8) == 1) Sys(SysExit);  // the close button
      break;
    default:
      break;
  }
}

// Sleeps one or two hundredths so that the next pass begins on an even one.
void SleepToEvenHundredth() { Sys(SysSleep, (Hundredths() & 1) ? 1 : 2); }

uint32_t PauseColour;
uint32_t PausePasses;

void PausePass() {
  PauseColour = (PauseColour + 0x12D687) & 0xFFFFFF;
  if (++PausePasses % 50 == 0) {
    ForgetScreen();
    DrawScreen();
  }
  const uint32_t x = static_cast<uint32_t>(AreaWidth - 6 * (sizeof PauseText - 1)) / 2;
  const uint32_t y = static_cast<uint32_t>(AreaHeight - 9) / 2;
  Sys(SysDrawText, x << 16 | y, 0x80000000 | PauseColour, Ptr(PauseText));
  SleepToEvenHundredth();
}

}  // namespace

extern "C" void KosMain() {
  for (uint8_t* p = KosBssStart; p < KosBssEnd; ++p) *p = 0;
  Sys(SysKeyboard, 1, 1);  // scan codes
  for (int i = 0; i < 256; ++i) FlagTable[i] = KosFlagBytes[i];
  PrepareKeyMaps();
  if (KosGraphicMode == 0) {
    ScaleX = ScaleY = 1;
  } else if (KosGraphicMode == 1) {
    ScaleX = ScaleY = 2;
  } else {
    ScaleX = 3;
    ScaleY = 2;
  }
  AreaWidth = 256 * ScaleX;
  AreaHeight = 256 * ScaleY;
  LastPalette = Ports[0xC1];
  SetColours(LastPalette);
  ForgetScreen();
  DefineWindow();
  DrawScreen();
  uint32_t due = Hundredths() + static_cast<uint32_t>(KosDelay);

  for (;;) {
    for (uint32_t event; (event = Sys(SysCheckEvent)) != 0;) HandleEvent(event);
    if (Paused) {
      PausePass();
      continue;
    }
    switch (KosSliderType) {
      case 0:
        RunBlock();
        DrawScreen();
        break;
      case 1: {
        RunBlock();
        DrawScreen();
        const uint32_t event = Sys(SysWaitEventTimeout, static_cast<uint32_t>(KosDelay));
        if (event) HandleEvent(event);
        break;
      }
      case 2: {
        const uint32_t now = Hundredths();
        if (static_cast<int32_t>(now - due) >= 0) {
          due = now + static_cast<uint32_t>(KosDelay);
          RunBlock();
          DrawScreen();
        } else {
          Sys(SysSleep, 1);  // not yet: the processor is the system's meanwhile
        }
        break;
      }
      default:
        RunBlock();
        DrawScreen();
        SleepToEvenHundredth();
        break;
    }
  }
}
