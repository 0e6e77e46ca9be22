/*
 * Turns front-end key codes and the pad option's key names into virtual-key codes through two
 * fixed tables. Key events go through arithmetic for letters, digits and function keys, then a
 * search of the pair table; option values are looked up by name. Both lookups keep no state and
 * give 0 for no match, which the core takes as "no key": it drops the key event or leaves the pad
 * button's setting as it was.
 */
#include "uLibretroKeys.h"

#include <libretro.h>

namespace {
struct KeyPair {
  unsigned retro;
  uint8_t vk;
};

// By position, as the window's key table: the Windows virtual-key code of the
// US key at the same place.
constexpr KeyPair Pairs[] = {
    {RETROK_BACKSPACE, 0x08}, {RETROK_TAB, 0x09},       {RETROK_RETURN, 0x0D},
    {RETROK_KP_ENTER, 0x0D},  {RETROK_ESCAPE, 0x1B},    {RETROK_SPACE, 0x20},
    {RETROK_PAGEUP, 0x21},    {RETROK_PAGEDOWN, 0x22},  {RETROK_END, 0x23},
    {RETROK_HOME, 0x24},      {RETROK_LEFT, 0x25},      {RETROK_UP, 0x26},
    {RETROK_RIGHT, 0x27},     {RETROK_DOWN, 0x28},      {RETROK_INSERT, 0x2D},
    {RETROK_DELETE, 0x2E},    {RETROK_LSHIFT, 0x10},    {RETROK_RSHIFT, 0x10},
    {RETROK_LCTRL, 0x11},     {RETROK_RCTRL, 0x11},     {RETROK_LALT, 0x12},
    {RETROK_RALT, 0x12},      {RETROK_SEMICOLON, 0xBA}, {RETROK_EQUALS, 0xBB},
    {RETROK_COMMA, 0xBC},     {RETROK_MINUS, 0xBD},     {RETROK_PERIOD, 0xBE},
    {RETROK_SLASH, 0xBF},     {RETROK_BACKQUOTE, 0xC0}, {RETROK_LEFTBRACKET, 0xDB},
    {RETROK_BACKSLASH, 0xDC}, {RETROK_RIGHTBRACKET, 0xDD}, {RETROK_QUOTE, 0xDE},
    {RETROK_KP0, 0x60},       {RETROK_KP1, 0x61},       {RETROK_KP2, 0x62},
    {RETROK_KP3, 0x63},       {RETROK_KP4, 0x64},       {RETROK_KP5, 0x65},
    {RETROK_KP6, 0x66},       {RETROK_KP7, 0x67},       {RETROK_KP8, 0x68},
    {RETROK_KP9, 0x69},       {RETROK_KP_MULTIPLY, 0x6A}, {RETROK_KP_PLUS, 0x6B},
    {RETROK_KP_MINUS, 0x6D},  {RETROK_KP_PERIOD, 0x6E}, {RETROK_KP_DIVIDE, 0x6F},
};
}  // namespace

uint8_t VirtualKeyOfRetroKey(unsigned keycode) {
  // These three ranges run in step with the virtual-key codes, so an offset is enough: RETROK_c is
  // 2 past RETROK_a and gives 'A' + 2 = 0x43.
  if (keycode >= RETROK_a && keycode <= RETROK_z) return static_cast<uint8_t>('A' + (keycode - RETROK_a));
  if (keycode >= RETROK_0 && keycode <= RETROK_9) return static_cast<uint8_t>('0' + (keycode - RETROK_0));
  if (keycode >= RETROK_F1 && keycode <= RETROK_F12) return static_cast<uint8_t>(0x70 + (keycode - RETROK_F1));
  for (const KeyPair& p : Pairs)
    if (p.retro == keycode) return p.vk;
  return 0;
}

// The order matters: the core joins the names with "|" into the option choices, and the first one
// listed is the default for Pad B. A name must therefore not contain "|".
const PadKeyName PadKeyNames[] = {
    {"space", 0x20}, {"enter", 0x0D}, {"esc", 0x1B},  {"tab", 0x09},   {"shift", 0x10},
    {"ctrl", 0x11},  {"home", 0x24},  {"end", 0x23},  {"insert", 0x2D}, {"backspace", 0x08},
    {"f1", 0x70},    {"f2", 0x71},    {"f3", 0x72},   {"f4", 0x73},    {"f5", 0x74},
    {"a", 'A'},      {"b", 'B'},      {"c", 'C'},     {"d", 'D'},      {"e", 'E'},
    {"f", 'F'},      {"g", 'G'},      {"h", 'H'},     {"i", 'I'},      {"j", 'J'},
    {"k", 'K'},      {"l", 'L'},      {"m", 'M'},     {"n", 'N'},      {"o", 'O'},
    {"p", 'P'},      {"q", 'Q'},      {"r", 'R'},     {"s", 'S'},      {"t", 'T'},
    {"u", 'U'},      {"v", 'V'},      {"w", 'W'},     {"x", 'X'},      {"y", 'Y'},
    {"z", 'Z'},      {"0", '0'},      {"1", '1'},     {"2", '2'},      {"3", '3'},
    {"4", '4'},      {"5", '5'},      {"6", '6'},     {"7", '7'},      {"8", '8'},
    {"9", '9'},
};
// Counted here because the header declares the array without a size, so sizeof would not compile
// elsewhere.
const int PadKeyNameCount = static_cast<int>(sizeof PadKeyNames / sizeof PadKeyNames[0]);

uint8_t VirtualKeyOfPadKeyName(const char* name) {
  if (!name) return 0;
  for (const PadKeyName& k : PadKeyNames) {
    const char* a = k.Name;
    const char* b = name;
    while (*a && *a == *b) ++a, ++b;
    // Both strings must end together, so "f" does not match "f1"; case counts too.
    if (*a == 0 && *b == 0) return k.Vk;
  }
  return 0;
}
