// The front end's keys and pad buttons as the machine's keyboard takes them:
// Windows virtual-key codes, the index of the key tables.
#pragma once

#include <cstdint>

// The virtual-key code of a RETROK_ key, by its position; 0 for none.
uint8_t VirtualKeyOfRetroKey(unsigned keycode);

// The Lvov keys a pad button can be set to in the core options.
struct PadKeyName {
  const char* Name;
  uint8_t Vk;
};
extern const PadKeyName PadKeyNames[];
extern const int PadKeyNameCount;
uint8_t VirtualKeyOfPadKeyName(const char* name);
