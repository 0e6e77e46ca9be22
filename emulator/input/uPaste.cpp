// The text paste: each character of a Windows-1251 text becomes one or two
// matrix keys, pressed while the machine runs, with the computer's alphabet
// switch keys pressed whenever the alphabet changes.
#include "uPaste.h"

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyboard.h"
#include "tape/uTapeDeck.h"
#include "texts/uTextCatalogue.h"
#include "tape/uTapeSignal.h"
#include "video/uScreen.h"

uint8_t PasteMode = 0;
bool InLatin = false, InCyrillic = false;
uint16_t PasteProgressCounter = 0;
uint16_t PasteLineCounter = 0;
PasteSession ActivePaste;

PasteMachineOps PasteOps = {SetMatrixKey, RunCycles, RomInKeyboardScan};

bool RomInKeyboardScan() {
  // The scan routine begins PUSH D, PUSH B, OUT D0h, OUT D2h, CALL; the ROM
  // variants place it differently, so it is looked for in the ROM in memory.
  static const uint8_t Start[] = {0xD5, 0xC5, 0xD3, 0xD0, 0xD3, 0xD2, 0xCD};
  constexpr uint16_t RoutineLength = 0x26;  // the scan and its line reader
  static uint16_t found = 0;
  auto matches = [](uint32_t at) {
    for (size_t i = 0; i < sizeof Start; ++i)
      if (MainMemory[(at + i) & 0xFFFF] != Start[i]) return false;
    return true;
  };
  if (found == 0 || !matches(found)) {
    found = 0;
    for (uint32_t at = 0xC000; at + sizeof Start <= 0x10000; ++at) {
      if (matches(at)) {
        found = static_cast<uint16_t>(at);
        break;
      }
    }
  }
  // A ROM without that routine is not waited for: the paste goes on as before.
  return found == 0 || (RgPC >= found && RgPC < found + RoutineLength);
}

namespace {
constexpr PasteAlphabet Any = PasteAlphabet::Any;
constexpr PasteAlphabet Lat = PasteAlphabet::Latin;
constexpr PasteAlphabet Cyr = PasteAlphabet::Cyrillic;

struct PasteChar1251 {
  uint8_t ch;
  PasteKey how;
};

// Every character the paste can type. Cyrillic letters (Windows-1251 upper case)
// take the key of their KOI-7 Latin partner.
constexpr PasteChar1251 PasteChars[] = {
    // Shifted punctuation, the same in both alphabets
    {'!', {Any, 0x47FF, true}}, {'"', {Any, 0x46FF, true}}, {'#', {Any, 0x45FF, true}},
    {'$', {Any, 0x44FF, true}}, {'%', {Any, 0x43FF, true}}, {'&', {Any, 0x00FF, true}},
    {'\'', {Any, 0x01FF, true}}, {'(', {Any, 0x02FF, true}}, {')', {Any, 0x07FF, true}},
    {'+', {Any, 0x60FF, true}}, {'=', {Any, 0x05FF, true}}, {'?', {Any, 0x36FF, true}},
    {'`', {Any, 0x01FF, true}},
    // Digits, punctuation, Enter and space
    {'\r', {Any, 0x13FF, false}}, {' ', {Any, 0x30FF, false}}, {'-', {Any, 0x05FF, false}},
    {'.', {Any, 0x24FF, false}}, {'/', {Any, 0x36FF, false}}, {';', {Any, 0x60FF, false}},
    {'0', {Any, 0x06FF, false}}, {'1', {Any, 0x47FF, false}}, {'2', {Any, 0x46FF, false}},
    {'3', {Any, 0x45FF, false}}, {'4', {Any, 0x44FF, false}}, {'5', {Any, 0x43FF, false}},
    {'6', {Any, 0x00FF, false}}, {'7', {Any, 0x01FF, false}}, {'8', {Any, 0x02FF, false}},
    {'9', {Any, 0x07FF, false}},
    // Latin letters and the characters that share their keys
    {'A', {Lat, 0x64FF, false}}, {'B', {Lat, 0x31FF, false}}, {'C', {Lat, 0x57FF, false}},
    {'D', {Lat, 0x27FF, false}}, {'E', {Lat, 0x54FF, false}}, {'F', {Lat, 0x67FF, false}},
    {'G', {Lat, 0x10FF, false}}, {'H', {Lat, 0x16FF, false}}, {'I', {Lat, 0x75FF, false}},
    {'J', {Lat, 0x52FF, false}}, {'K', {Lat, 0x55FF, false}}, {'L', {Lat, 0x22FF, false}},
    {'M', {Lat, 0x76FF, false}}, {'N', {Lat, 0x53FF, false}}, {'O', {Lat, 0x21FF, false}},
    {'P', {Lat, 0x63FF, false}}, {'Q', {Lat, 0x71FF, false}}, {'R', {Lat, 0x20FF, false}},
    {'S', {Lat, 0x77FF, false}}, {'T', {Lat, 0x74FF, false}}, {'U', {Lat, 0x56FF, false}},
    {'V', {Lat, 0x26FF, false}}, {'W', {Lat, 0x65FF, false}}, {'X', {Lat, 0x73FF, false}},
    {'Y', {Lat, 0x66FF, false}}, {'Z', {Lat, 0x17FF, false}}, {'[', {Lat, 0x11FF, false}},
    {']', {Lat, 0x12FF, false}}, {',', {Lat, 0x37FF, false}}, {'@', {Lat, 0x32FF, false}},
    {'^', {Lat, 0x72FF, false}}, {':', {Lat, 0x15FF, false}}, {'_', {Lat, 0x34FF, false}},
    {'\\', {Lat, 0x25FF, false}},
    {'*', {Lat, 0x15FF, true}}, {'>', {Lat, 0x24FF, true}},
    // Cyrillic letters (all upper-case letters but the hard sign)
    {0xC0, {Cyr, 0x64FF, false}},  // А
    {0xC1, {Cyr, 0x31FF, false}},  // Б
    {0xD6, {Cyr, 0x57FF, false}},  // Ц
    {0xC4, {Cyr, 0x27FF, false}},  // Д
    {0xC5, {Cyr, 0x54FF, false}},  // Е
    {0xD4, {Cyr, 0x67FF, false}},  // Ф
    {0xC3, {Cyr, 0x10FF, false}},  // Г
    {0xD5, {Cyr, 0x16FF, false}},  // Х
    {0xC8, {Cyr, 0x75FF, false}},  // И
    {0xC9, {Cyr, 0x52FF, false}},  // Й
    {0xCA, {Cyr, 0x55FF, false}},  // К
    {0xCB, {Cyr, 0x22FF, false}},  // Л
    {0xCC, {Cyr, 0x76FF, false}},  // М
    {0xCD, {Cyr, 0x53FF, false}},  // Н
    {0xCE, {Cyr, 0x21FF, false}},  // О
    {0xCF, {Cyr, 0x63FF, false}},  // П
    {0xDF, {Cyr, 0x71FF, false}},  // Я
    {0xD0, {Cyr, 0x20FF, false}},  // Р
    {0xD1, {Cyr, 0x77FF, false}},  // С
    {0xD2, {Cyr, 0x74FF, false}},  // Т
    {0xD3, {Cyr, 0x56FF, false}},  // У
    {0xC6, {Cyr, 0x26FF, false}},  // Ж
    {0xC2, {Cyr, 0x65FF, false}},  // В
    {0xDC, {Cyr, 0x73FF, false}},  // Ь
    {0xDB, {Cyr, 0x66FF, false}},  // Ы
    {0xC7, {Cyr, 0x17FF, false}},  // З
    {0xD8, {Cyr, 0x11FF, false}},  // Ш
    {0xDD, {Cyr, 0x25FF, false}},  // Э
    {0xD9, {Cyr, 0x12FF, false}},  // Щ
    {0xD7, {Cyr, 0x72FF, false}},  // Ч
    {0xDE, {Cyr, 0x32FF, false}},  // Ю
    {'<', {Cyr, 0x37FF, true}},
};

constexpr int32_t KeyHoldCycles = 200000;   // a key held, then the pause after it
constexpr int32_t ShiftLeadCycles = 32000;  // Shift down before its key
constexpr int32_t EchoStepCycles = 10000;
constexpr int32_t EchoWaitLimit = 7000000;
constexpr int32_t AfterEchoCycles = 20000;
constexpr int64_t TapeWaitLimit = int64_t{TapeCyclesPerSecond} * 60 * 45;
constexpr int ProgressEvery = 300;

void Press(uint16_t key) { PasteOps.SetKey(key, 1); }
void Release(uint16_t key) { PasteOps.SetKey(key, 0); }
void Run(int32_t cycles) { PasteOps.Run(cycles); }

void ReleaseEveryKey() {
  for (int key = 0; key < 256; ++key) Release(MatrixCodeForKey(static_cast<uint8_t>(key)));
}

void Redraw() {
  UpdatePicture();
  PresentPicture();
}

// The computer's own keyboard-mode byte is not consulted: the paste goes by the
// alphabet it switched to last, and switches whenever that is not the one needed.
void SwitchAlphabet(uint16_t switchKey) {
  for (int i = 0; i < 2; ++i) {
    Press(switchKey);
    Run(KeyHoldCycles);
    Release(switchKey);
    Run(KeyHoldCycles);
  }
}

void SwitchToLatin() {
  InCyrillic = false;
  if (InLatin) return;
  SwitchAlphabet(LatinSwitchKey);
  InLatin = true;
}

void SwitchToCyrillic() {
  InLatin = false;
  if (InCyrillic) return;
  SwitchAlphabet(CyrillicSwitchKey);
  InCyrillic = true;
}

// Variant 1 gives the ROM more time after long lines and after every Enter.
void PacingAfter(uint16_t key) {
  ++PasteLineCounter;
  if (PasteLineCounter % 31 == 0) Run(5000000);
  if (PasteLineCounter % 32 == 0) Run(5000000);
  if (key == EnterKey) {
    Run(1500000);
    if (PasteLineCounter > 255) PasteLineCounter = 255;
    Run(PasteLineCounter * 25000);
    PasteLineCounter = 0;
  }
}

void WaitForOutput() {
  const uint64_t before = RomOutputCount;
  for (int32_t ran = 0; RomOutputCount == before && ran < EchoWaitLimit; ran += EchoStepCycles)
    Run(EchoStepCycles);
}

// Variant 2: the key is held until the ROM has printed; after Enter also until
// it has reacted to the line.
void WaitForEcho(uint16_t key) {
  WaitForOutput();
  if (key == EnterKey) WaitForOutput();
}

// Variant 2, before the next key: the ROM has finished what the last key made
// it do (a line it printed, a screen it scrolled) and scans the keyboard again.
// A key pressed earlier is lost to it.
// A running program passes through the scan too (BASIC looks for a break key
// between statements) and takes a key it finds there for its own, so the ROM
// must be seen in the scan at several steps in a row, printing nothing: then it
// waits for a key.
constexpr int ScanStepsInARow = 4;

// A tape command (CLOAD, CSAVE, BLOAD, BSAVE, LOAD, SAVE) takes far longer:
// while the deck runs the wait goes on, up to the length of a long cassette side.
void WaitForKeyboardScan() {
  if (!PasteOps.InKeyboardScan) return;
  // The wait's limit counts the cycles since the last output: a program that
  // prints (and scrolls) for a long time is waited for, up to ten limits.
  int inARow = 0;
  int64_t silent = 0, tapeRan = 0;
  for (int64_t ran = 0; silent < EchoWaitLimit && ran < 10LL * EchoWaitLimit; ran += EchoStepCycles) {
    inARow = PasteOps.InKeyboardScan() ? inARow + 1 : 0;
    if (inARow >= ScanStepsInARow) return;
    const uint64_t printed = RomOutputCount;
    Run(EchoStepCycles);
    if (RomOutputCount != printed) {
      inARow = 0;  // still printing: not waiting yet
      silent = 0;
    } else {
      silent += EchoStepCycles;
    }
    // Only a running deck is waited for: the ROM's tape routines with the deck
    // empty or stopped wait for a tape that nothing brings (a run without a
    // window would emulate the whole limit, minutes of the machine's time).
    const TapeState deck = GetTapeState();
    if ((deck == TapeState::Playing || deck == TapeState::Recording) && tapeRan < TapeWaitLimit) {
      tapeRan += EchoStepCycles;
      silent = 0;
      ran -= EchoStepCycles;
    }
  }
}

void TypeKey(uint16_t key, bool shift) {
  if (shift) {
    Press(ShiftKey);
    Run(ShiftLeadCycles);
  }
  Press(key);
  if (PasteMode == 1)
    Run(KeyHoldCycles);
  else
    WaitForEcho(key);
  Release(key);
  if (shift) Release(ShiftKey);
  if (PasteMode == 1) {
    Run(KeyHoldCycles);
    PacingAfter(key);
  } else {
    Run(AfterEchoCycles);
    WaitForKeyboardScan();
  }
}

std::string ProgressTitle(TextId title, size_t done, size_t total) {
  return Text1251(title, {std::to_string(done), std::to_string(total), Text(TextId::RunningTitle)});
}
}  // namespace

bool FindPasteKey(uint8_t ch, PasteKey& out) {
  // Lower case types as the capitals do: the computer has one key per letter.
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 0xE0) ch = static_cast<uint8_t>(ch - 0x20);  // Windows-1251 а..я
  for (const PasteChar1251& c : PasteChars)
    if (c.ch == ch) {
      out = c.how;
      return true;
    }
  return false;
}

void ResetPasteState(uint8_t mode) {
  PasteMode = mode;
  InLatin = InCyrillic = false;
  PasteProgressCounter = 0;
  PasteLineCounter = 0;
}

void PasteChar(uint8_t ch) {
  PasteKey how;
  if (!FindPasteKey(ch, how)) return;
  if (how.alphabet == PasteAlphabet::Latin) SwitchToLatin();
  if (how.alphabet == PasteAlphabet::Cyrillic) SwitchToCyrillic();
  TypeKey(how.key, how.shift);
}

void PasteText(const std::string& text, uint8_t mode) {
  PasteMode = mode;
  if (mode != 1 && mode != 2) return;
  if (mode == 1) Redraw();
  // Nothing may stay held from the keyboard, and the switch keys must be up.
  ReleaseEveryKey();
  Release(LatinSwitchKey);
  Run(KeyHoldCycles);
  Release(CyrillicSwitchKey);
  Run(KeyHoldCycles);
  if (mode == 1) Redraw();
  ResetPasteState(mode);

  const size_t length = text.size();
  if (length > PasteMaxLength) {
    HookShowMessage(Text1251(TextId::PasteTooLong));
  } else if (length > 0) {
    if (mode == 1) Redraw();
    for (size_t i = 0; i < length; ++i) {
      PasteChar(static_cast<uint8_t>(text[i]));
      if (++PasteProgressCounter == ProgressEvery) {
        PasteProgressCounter = 0;
        Redraw();
        HookSetTitle(ProgressTitle(TextId::PasteProgressTitle, i + 1, length));
      }
    }
  }
  HookSetTitle(ProgressTitle(TextId::PasteDoneTitle, length, length));
  ReleaseEveryKey();
  Redraw();
}
