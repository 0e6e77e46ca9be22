// Gamepads through SDL2's game controller interface: the first controller
// found presses host keys while the machine runs, by default the cursor keys
// (d-pad and left stick), Space (A) and Enter (B, Start). The bindings are
// kept in Settings.ini ([Gamepad], host virtual-key codes) and set in the
// Settings dialog. Without SDL's controller support nothing happens.
#pragma once

#include <cstdint>

enum class PadControl : int { Up, Down, Left, Right, A, B, Start, Count };
constexpr int PadControlCount = static_cast<int>(PadControl::Count);

// The host key (virtual-key code) each control presses; 0: none.
extern uint8_t PadBindings[PadControlCount];
const char* PadControlName(int control);
void SetDefaultPadBindings();
void LoadPadBindings();   // from Settings.ini; the defaults where it says nothing usable
void SavePadBindings();

// Called after every frame: opens a controller that appeared, and turns its
// controls' changes into key presses and releases (through the key queue).
// Paused, every control counts as released.
void PollGamepad();
bool GamepadOpen();
void CloseGamepad();
