// A scripted text typed as natural typing types a host's keys: each character
// through the key queue, handed on once the ROM has read the one before, so
// that nothing is lost however long BASIC prints or scrolls. The headless
// runner's --type, the library's VokTypeText and the web page's typing use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts typing a Windows-1251 text (LF or CR is Enter; a CR LF pair is one).
// A text in progress is replaced.
void BeginTypeText(const std::string& text1251);

// Before each frame (the frame driver calls it): hands the next character to
// the key queue when it has nothing waiting. True while the text has
// characters left or the queue has not passed the last one yet.
bool TypeTextStep();
// The same truth without handing anything on, and the characters handed so far.
bool TypeTextPending();
size_t TypeTextPosition();
// Drops the text in progress and what the key queue holds of it.
void CancelTypeText();

// Frames without progress after which a typing gives up (the program no
// longer reads the keyboard): a minute at 50 frames a second.
constexpr int TypeTextStallFrames = 3000;

// Frames the ROM must print nothing, after the last key, before a typing
// counts as done: a command's output has come by then.
constexpr int TypeTextQuietFrames = 25;

// Frames run through the frame driver until the text is typed and the ROM has
// printed nothing for TypeTextQuietFrames frames, or no character has gone for
// TypeTextStallFrames frames: TypeTextThroughFrames (machine/uFrameDriver.h).

// The characters of the text the Lvov has no key for (each once, in order).
std::string UntypableChars(const std::string& text1251);
