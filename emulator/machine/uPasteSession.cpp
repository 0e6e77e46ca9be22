/*
 * Types a text into the emulated machine over many calls. StartPasteSession folds the line ends,
 * brings the keyboard to rest and fills ActivePaste; StepPasteSession then takes characters from
 * ActivePaste.Next on until the text runs out. A start must have succeeded first, as a step
 * without an active paste does nothing.
 */
#include "uPasteSession.h"

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "sound/uAudioRenderer.h"
#include "sound/uSpeaker.h"
#include "texts/uTextCatalogue.h"

namespace {

constexpr int32_t PasteSwitchReleaseCycles = 200000;  // as long as a pasted key is held

std::string NewlinesToCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF is dropped and its LF becomes the CR, so "A\r\nB" gives A, CR, B.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  return out;
}

// Time moves on without samples (the keys' clicks).
void SkipSound(AudioRenderer* sound) {
  if (sound)
    SkipSpeakerFrame(*sound);
  else
    ClearSpeakerEvents();
}

}  // namespace

bool StartPasteSession(const std::string& text1251) {
  const std::string text = NewlinesToCr(text1251);
  // Measured after folding, so a CR LF counts as one; a refusal leaves a running paste as it was.
  if (text.size() > PasteMaxLength) {
    HookShowMessage(Text1251(TextId::PasteTooLong));  // before anything runs
    return false;
  }
  ClearKeyQueue();
  ReleaseAllKeys();
  SetMatrixKey(LatinSwitchKey, 0);
  RunCycles(PasteSwitchReleaseCycles);
  SetMatrixKey(CyrillicSwitchKey, 0);
  RunCycles(PasteSwitchReleaseCycles);
  ResetPasteState(1);
  ActivePaste.Text = text;
  ActivePaste.Next = 0;
  ActivePaste.Active = true;
  return true;
}

void StepPasteSession(bool (*more)(void* user), void* user, AudioRenderer* sound,
                      std::vector<int16_t>& samples) {
  PasteSession& paste = ActivePaste;
  if (!paste.Active) return;
  bool first = true;
  while (paste.Next < paste.Text.size() && (more ? more(user) : first)) {
    first = false;
    const auto ch = static_cast<uint8_t>(paste.Text[paste.Next++]);
    // Drops what earlier characters left, so that a line's rendering holds the sound of its own
    // Enter.
    SkipSound(sound);
    PasteChar(ch);
    if (ch == '\r' && sound) RenderSpeakerFrame(*sound, samples);
  }
  if (paste.Next >= paste.Text.size()) {
    ReleaseAllKeys();
    paste.Active = false;
  }
  SkipSound(sound);
}
