// A paste typed over many frames (the web page's): the text and its place are
// the input layer's ActivePaste, so a machine state carries them. Each frame
// of the paste types characters instead of running the machine's budget; the
// paste variant 1 paces the keys with cycle counts of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AudioRenderer;

// Starts a paste of a Windows-1251 text (LF, CR or CR LF each one Enter): the
// key queue and every held key are let go, the alphabet keys released as long
// as a pasted key is held, and the paste begins afresh. A text longer than
// PasteMaxLength is refused with the paste's message before anything runs;
// false then.
bool StartPasteSession(const std::string& text1251);

// Types the paste's next characters while `more(user)` says so (at least one
// when it is null). With a renderer, the sound of each typed line (a SOUND, a
// tune its Enter starts) is appended to `samples` and the keys' clicks are
// skipped; without one, the speaker's changes are dropped. The last character
// ends the paste and lets go of its keys.
void StepPasteSession(bool (*more)(void* user), void* user, AudioRenderer* sound,
                      std::vector<int16_t>& samples);
