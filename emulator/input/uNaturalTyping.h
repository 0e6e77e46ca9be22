// Natural typing: a host key that produces a character types that character
// on the Lvov, whatever the host's layout, with the Lvov's Shift and alphabet
// as the character needs. Keys without a character (cursor, function keys,
// Enter, Backspace, Tab, Esc), keys under Ctrl or Alt, and every key while a
// program of its own reads the keyboard (a game) go by position, through the
// key tables, and can be held. Positional typing is the other mode.
#pragma once

#include <cstdint>
#include <string>

#include "uPaste.h"

// On by default; the window's menu, its settings and the web page switch it.
extern bool NaturalTyping;

// How the Lvov types a Windows-1251 character: the paste's keys, with an
// alphabet switch only for letters and the characters that share their keys
// (the ROM gives digits and punctuation alike in both alphabets). Lower case
// types as upper case; false for characters the Lvov has no key for.
bool FindNaturalKey(uint8_t ch1251, PasteKey& out);

// A host key event with the character it produced (Windows-1251; 0 for none,
// or a control character). The release goes the way its press went.
void TypeKeyDown(uint8_t key, uint8_t ch1251);
void TypeKeyUp(uint8_t key);
// Forgets which way held keys went (with the key queue, at a pause).
void ClearTypedKeys();
