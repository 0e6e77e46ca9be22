// Host key events to the Windows virtual-key codes that index the key tables.
// Keys are taken by their physical place (the native scan code), so the
// emulated keyboard keeps its layout whatever layout the host has switched to.
#pragma once

#include <cstdint>

class QKeyEvent;

// Windows virtual-key code of an XKB key code (evdev code + 8); 0 for none.
uint8_t VirtualKeyFromXkbKeycode(uint32_t xkbKeycode);

// Windows virtual-key code of a Qt key (US layout, shifted symbols included,
// Cyrillic letters by their ЙЦУКЕН place); 0 for none.
uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad);

// A Qt key that gives the virtual-key code (for showing a binding); 0 for none.
int QtKeyOfVirtualKey(uint8_t vk);

// The virtual-key code of a key event: by scan code where the platform gives
// XKB key codes, by the native virtual key on Windows, else by the Qt key.
uint8_t VirtualKeyOf(const QKeyEvent& event);

// The character a key event produced, for natural typing: Windows-1251, 0 when
// it produced none, a control character, or one typed under Ctrl or Alt alone
// (those go by position; AltGr, which Windows reports as Ctrl+Alt, does not).
// A printable character that 1251 lacks gives UnassignedCp1251, which types nothing.
constexpr uint8_t UnassignedCp1251 = 0x98;
uint8_t TypedCharOf(const QKeyEvent& event);

// A dead key (the first half of a composed character): it types nothing itself.
bool IsDeadKey(const QKeyEvent& event);

// The modifier byte of the key handlers: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
uint8_t ShiftStateOf(const QKeyEvent& event);
