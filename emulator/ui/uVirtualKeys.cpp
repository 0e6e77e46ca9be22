/*
 * Translates Qt key events into Windows virtual-key codes, shift-state bits and Windows-1251
 * characters. VirtualKeyOf prefers what the platform reports about the physical key and falls back
 * on the Qt key when that gives nothing. The Qt key depends on the layout and on Shift, so its
 * tables lead shifted symbols and Cyrillic letters back to the key of a US keyboard. In these
 * functions 0 means that there is no key or no character.
 */
#include "uVirtualKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "input/uCodePage1251.h"

namespace {
struct KeyPair {
  uint16_t from;
  uint8_t vk;
};

// evdev key code -> virtual key, for the keys of a PC keyboard. The keypad is
// left out: what it sends depends on Num Lock, so it goes by the Qt key.
constexpr KeyPair EvdevKeys[] = {
    {1, 0x1B},   {2, 0x31},   {3, 0x32},   {4, 0x33},   {5, 0x34},   {6, 0x35},   {7, 0x36},
    {8, 0x37},   {9, 0x38},   {10, 0x39},  {11, 0x30},  {12, 0xBD},  {13, 0xBB},  {14, 0x08},
    {15, 0x09},  {16, 'Q'},   {17, 'W'},   {18, 'E'},   {19, 'R'},   {20, 'T'},   {21, 'Y'},
    {22, 'U'},   {23, 'I'},   {24, 'O'},   {25, 'P'},   {26, 0xDB},  {27, 0xDD},  {28, 0x0D},
    {29, 0x11},  {30, 'A'},   {31, 'S'},   {32, 'D'},   {33, 'F'},   {34, 'G'},   {35, 'H'},
    {36, 'J'},   {37, 'K'},   {38, 'L'},   {39, 0xBA},  {40, 0xDE},  {41, 0xC0},  {42, 0x10},
    {43, 0xDC},  {44, 'Z'},   {45, 'X'},   {46, 'C'},   {47, 'V'},   {48, 'B'},   {49, 'N'},
    {50, 'M'},   {51, 0xBC},  {52, 0xBE},  {53, 0xBF},  {54, 0x10},  {56, 0x12},  {57, 0x20},
    {58, 0x14},  {59, 0x70},  {60, 0x71},  {61, 0x72},  {62, 0x73},  {63, 0x74},  {64, 0x75},
    {65, 0x76},  {66, 0x77},  {67, 0x78},  {68, 0x79},  {69, 0x90},  {70, 0x91},  {86, 0xE2},
    {87, 0x7A},  {88, 0x7B},  {96, 0x0D},  {97, 0x11},  {99, 0x2C},  {100, 0x12}, {102, 0x24},
    {103, 0x26}, {104, 0x21}, {105, 0x25}, {106, 0x27}, {107, 0x23}, {108, 0x28}, {109, 0x22},
    {110, 0x2D}, {111, 0x2E}, {119, 0x13}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};

// KP*, KP7..KP. and KP/ go by the Qt key.
bool IsKeypadEvdev(uint32_t code) { return code == 55 || (code >= 71 && code <= 83) || code == 98; }

struct QtPair {
  int key;
  uint8_t vk;
};

// Several Qt keys may share one code, because Qt reports the symbol and not the key: both ';' and
// ':' lead to 0xBA. The shifted digits assume the US layout, so '(' leads to the 9 key.
constexpr QtPair QtKeys[] = {
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Home, 0x24},
    {Qt::Key_End, 0x23},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Space, 0x20},
    {Qt::Key_Clear, 0x0C},
    // US punctuation keys, unshifted and shifted
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // shifted digits
    {Qt::Key_Exclam, 0x31},
    {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},
    {Qt::Key_ParenRight, 0x30},
};

// Cyrillic capitals (U+0410..U+042F) on a ЙЦУКЕН keyboard, as the US key there.
constexpr uint8_t CyrillicPlace[32] = {'F', 0xBC, 'D', 'U', 'L',  'T', 0xBA, 'P',  'B',  'Q', 'R',
                                       'K', 'V',  'Y', 'J', 'G',  'H', 'C',  'N',  'E',  'A', 0xDB,
                                       'W', 'X',  'I', 'O', 0xDD, 'S', 'M',  0xDE, 0xBE, 'Z'};
}  // namespace

uint8_t VirtualKeyFromXkbKeycode(uint32_t xkbKeycode) {
  // XKB key codes are evdev codes plus 8. Smaller values would wrap around in the unsigned
  // subtraction. For example 38 gives evdev 30, which is 'A'.
  if (xkbKeycode < 8) return 0;
  const uint32_t evdev = xkbKeycode - 8;
  for (const KeyPair& p : EvdevKeys) {
    if (p.from == evdev) return p.vk;
  }
  return 0;
}

// The keypad flag decides between codes for the same symbol: '*' is 0x6A on the keypad but 0x38,
// the shifted 8, elsewhere.
uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad) {
  if (keypad) {
    // Keypad digits run from 0x60, so 5 gives 0x65.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
      return static_cast<uint8_t>(0x60 + (qtKey - Qt::Key_0));
    switch (qtKey) {
      case Qt::Key_Asterisk:
        return 0x6A;
      case Qt::Key_Plus:
        return 0x6B;
      case Qt::Key_Minus:
        return 0x6D;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return 0x6E;
      case Qt::Key_Slash:
        return 0x6F;
      // Other keypad keys, such as Home with Num Lock off or Enter, go on to the general rules
      // below.
      default:
        break;
    }
  }
  // For Latin letters and digits the Qt key, the ASCII code and the virtual key are the same
  // number.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint8_t>(qtKey);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint8_t>(qtKey);
  // Function keys are consecutive on both sides: F5 is 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
  // Finds the key by its place on the keyboard, not by its sound: Ф is U+0424, index 20, and gives
  // 'A'.
  if (qtKey >= 0x0410 && qtKey <= 0x042F) return CyrillicPlace[qtKey - 0x0410];
  if (qtKey == 0x0401) return 0xC0;  // Ё
  for (const QtPair& p : QtKeys) {
    if (p.key == qtKey) return p.vk;
  }
  return 0;
}

uint8_t VirtualKeyOf(const QKeyEvent& event) {
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  // Read once and kept, since the platform does not change while the program runs.
  static const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("windows")) {
    const quint32 vk = event.nativeVirtualKey();
    // Zero or a value beyond one byte is not usable here and falls through to the Qt key.
    if (vk > 0 && vk < 256) return static_cast<uint8_t>(vk);
  } else if (platform != QLatin1String("cocoa")) {
    // xcb and Wayland give XKB key codes; synthetic events may carry none.
    const quint32 code = event.nativeScanCode();
    // The test for 8 must come first to keep the subtraction from wrapping. Keypad keys are passed
    // over so that Num Lock counts: scan code 79 is evdev 71, and the Qt key then gives 0x67 for 7
    // or 0x24 for Home.
    if (code >= 8 && !IsKeypadEvdev(code - 8)) {
      // A code that is not in the table gives 0 and also goes on to the Qt key.
      if (const uint8_t vk = VirtualKeyFromXkbKeycode(code)) return vk;
    }
  }
  return VirtualKeyFromQtKey(event.key(), keypad);
}

// The bits add up: 1 for Shift, 2 for Alt and 4 for Control, so Shift with Control gives 5.
uint8_t ShiftStateOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers m = event.modifiers();
  uint8_t s = 0;
  if (m.testFlag(Qt::ShiftModifier)) s |= 1;
  if (m.testFlag(Qt::AltModifier)) s |= 2;
  if (m.testFlag(Qt::ControlModifier)) s |= 4;
  return s;
}

// Inverts VirtualKeyFromQtKey by trying candidates in rising order, so there is no second table to
// keep in step. The first match is returned, and mapping it forward again gives the same vk. The
// search runs without the keypad flag, so the keypad codes 0x60 to 0x6F give 0.
int QtKeyOfVirtualKey(uint8_t vk) {
  if (vk == 0) return 0;
  // The printable keys, then Qt's function keys (Escape .. the F keys and beyond).
  for (int q = 0x20; q <= 0x7E; ++q)
    if (VirtualKeyFromQtKey(q, false) == vk) return q;
  for (int q = Qt::Key_Escape; q <= Qt::Key_Direction_R; ++q)
    if (VirtualKeyFromQtKey(q, false) == vk) return q;
  return 0;
}

uint8_t TypedCharOf(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return 0;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool ctrl = (mods & Qt::ControlModifier) != 0, alt = (mods & Qt::AltModifier) != 0;
  // Control or Alt alone makes a shortcut, not a typed character. Both together are let through,
  // because AltGr can be reported that way.
  if (ctrl != alt) return 0;
  const QList<uint> points = text.toUcs4();
  // Converting to UCS-4 joins surrogate pairs, so the size counts whole code points. Control
  // characters and Delete (0x7F) are not typed text.
  if (points.size() != 1 || points[0] < 0x20 || points[0] == 0x7F) return 0;
  const int ch = Cp1251FromUnicode(static_cast<char32_t>(points[0]));
  // A character without a Windows-1251 byte gets its own marker, so the caller can tell it from 0,
  // where nothing was typed.
  if (ch < 0) return UnassignedCp1251;
  return ch < 0x20 ? 0 : static_cast<uint8_t>(ch);
}

bool IsDeadKey(const QKeyEvent& event) {
  const int key = event.key();
  // Relies on Qt numbering its dead keys as one run between these two constants.
  return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}
