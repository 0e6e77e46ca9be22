// What the player should see without reading the menus, at the left of the
// menu bar's corner: the Lvov keyboard's alphabet (LAT or RUS, from the ROM's
// keyboard-mode byte), Paused, Turbo, and a short hint of the window's keys
// (the tape deck shows its own state beside it). In fullscreen, where the menu
// bar is hidden, a pause shows a small note over the picture instead.
// Help / Keyboard lists what each host key types on the Lvov.
#pragma once

#include <QString>

class TMainFormEmu;
class QLabel;

void BuildStatusLine(TMainFormEmu* form);
void UpdateStatusLine();
QString StatusLineText();  // as shown now
QLabel* PausedOverlay();   // the fullscreen note; null until built

// The rows of Help / Keyboard: host key, the Lvov key it presses in the Latin
// and in the Cyrillic alphabet, from the key tables in force.
struct KeyHelpRow {
  QString host, latin, cyrillic;
};
QList<KeyHelpRow> KeyboardHelpRows();
QString HostKeyName(int vk);  // "A", "F5", "Enter", "key 5b" for unnamed ones
// Tools / Key mapping...: the matrix code each host key presses in either
// alphabet, edited and written to VOKEmulator.key.
void ShowKeyMapping(TMainFormEmu* form);
class QDialog;
extern void (*KeyMappingHook)(QDialog* dialog);  // tests: takes the dialog in place of showing it
void ShowKeyboardHelp(TMainFormEmu* form);
