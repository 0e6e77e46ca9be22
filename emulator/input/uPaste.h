// Types a Windows-1251 text into the running ROM as key presses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern uint8_t PasteMode;              // 1: paced by cycle counts, 2: waits for the ROM's echo
extern bool InLatin, InCyrillic;       // the alphabet the paste last switched the computer to
extern uint16_t PasteProgressCounter;  // characters since the last progress display
extern uint16_t PasteLineCounter;      // keys since the last Enter (variant 1 pacing)

constexpr size_t PasteMaxLength = 48000;
constexpr uint16_t ShiftKey = 0x70FF;
constexpr uint16_t EnterKey = 0x13FF;
constexpr uint16_t LatinSwitchKey = 0x35FF;
constexpr uint16_t CyrillicSwitchKey = 0x61FF;

enum class PasteAlphabet : uint8_t { Any, Latin, Cyrillic };

// How one character is typed: the alphabet to switch to first, the key, and
// whether the computer's Shift is held with it.
struct PasteKey {
  PasteAlphabet alphabet;
  uint16_t key;
  bool shift;
};

// a..z and Cyrillic а..я fold to upper case; false for characters that are skipped.
bool FindPasteKey(uint8_t ch1251, PasteKey& out);

// The machine operations the paste drives: a matrix key pressed or released,
// a cycle budget run, and whether the ROM is in its keyboard scan (nullptr:
// taken as always). Tests swap them to watch the key sequence.
struct PasteMachineOps {
  void (*SetKey)(uint16_t code, uint8_t pressed);
  void (*Run)(int32_t cycles);
  bool (*InKeyboardScan)() = nullptr;
};

// True while the processor is inside the ROM's keyboard scan routine, where
// the ROM waits for the next key once it has finished its reaction to the last
// (always true for a ROM without that routine).
bool RomInKeyboardScan();
extern PasteMachineOps PasteOps;

// A paste typed a few characters at a time over many calls (the web page's):
// the text and the next character to type. A machine state carries it, so a
// state saved in the middle of a paste goes on typing once loaded.
struct PasteSession {
  std::string Text;  // Windows-1251, at most PasteMaxLength characters
  uint32_t Next = 0;
  bool Active = false;
};
extern PasteSession ActivePaste;

// Starts a paste's state afresh (alphabets unknown, counters 0).
void ResetPasteState(uint8_t mode);
// Types one character with the present PasteMode: switch, keys, pacing.
void PasteChar(uint8_t ch1251);

// The whole paste of a clipboard text (mode 1 or 2; other modes do nothing but
// record it), with the screen refreshed and the title showing progress.
void PasteText(const std::string& text1251, uint8_t mode);
