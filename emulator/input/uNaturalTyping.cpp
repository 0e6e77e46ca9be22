#include "uNaturalTyping.h"

#include "uKeyQueue.h"
#include "uKeyboard.h"

bool NaturalTyping = true;

bool FindNaturalKey(uint8_t ch, PasteKey& out) {
  if (!FindPasteKey(ch, out)) return false;
  // The ROM gives the codes below 0x40 (digits, punctuation, their shifted
  // forms) in either alphabet: only letters and the rest need one.
  if (ch < 0x40) out.alphabet = PasteAlphabet::Any;
  return true;
}

namespace {
// How each held host key went: by its character, by position, or a modifier
// waiting to see whether a key without a character comes under it.
enum class Route : uint8_t { None, Char, Position, Modifier };
Route Routes[256];
bool ModifierApplied[3], ModifierUsed[3];

void ApplyHeldModifiers() {
  for (int m = 0; m < 3; ++m) {
    if (Routes[0x10 + m] != Route::Modifier) continue;
    ModifierUsed[m] = true;
    if (!ModifierApplied[m]) {
      ModifierApplied[m] = true;
      QueueKeyDown(static_cast<uint8_t>(0x10 + m));
    }
  }
}
}  // namespace

void TypeKeyDown(uint8_t key, uint8_t ch) {
  switch (Routes[key]) {
    case Route::Char:  // the host's auto-repeat types the character again
      if (ch >= 0x20) QueueKeyChar(ch);
      return;
    case Route::Position:
      QueueKeyDown(key);
      return;
    case Route::Modifier:
      return;
    case Route::None:
      break;
  }
  const bool natural = NaturalTyping && RomReadsKeyboard();
  if (natural && IsModifierKey(key)) {
    // Shift, Ctrl and Alt (AltGr too) shape the host's character; they reach
    // the Lvov only with a key that has none, or tapped alone.
    Routes[key] = Route::Modifier;
    ModifierApplied[key - 0x10] = ModifierUsed[key - 0x10] = false;
    return;
  }
  if (natural && ch >= 0x20) {
    Routes[key] = Route::Char;
    for (int m = 0; m < 3; ++m) ModifierUsed[m] = true;
    QueueKeyChar(ch);
    return;
  }
  if (natural) ApplyHeldModifiers();
  Routes[key] = Route::Position;
  QueueKeyDown(key);
}

void TypeKeyUp(uint8_t key) {
  const Route route = Routes[key];
  Routes[key] = Route::None;
  switch (route) {
    case Route::Char:
      return;
    case Route::Modifier: {
      const int m = key - 0x10;
      if (!ModifierApplied[m] && !ModifierUsed[m]) QueueKeyDown(key);  // tapped alone
      if (ModifierApplied[m] || !ModifierUsed[m]) QueueKeyUp(key);
      return;
    }
    case Route::Position:
    case Route::None:  // pressed before the window had the keyboard: let go all the same
      QueueKeyUp(key);
      return;
  }
}

void ClearTypedKeys() {
  for (Route& r : Routes) r = Route::None;
  for (int m = 0; m < 3; ++m) ModifierApplied[m] = ModifierUsed[m] = false;
}
