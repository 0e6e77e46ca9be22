/*
 * Turns a game controller's state into key presses and releases for the frame key queue.
 * PollGamepad starts SDL on its first call, looks for a controller while none is open, and
 * compares each control with Down so that only changes are sent. Losing or closing the controller
 * releases the keys still held. Pad, Down and RescanIn are shared without a lock, so the calls
 * belong on one thread.
 */
#include "uGamepad.h"

#include <SDL.h>

#include "uSettingsFile.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "machine/uFrameDriver.h"

uint8_t PadBindings[PadControlCount];

namespace {
// Indexed in PadControl's order, like Names and the array built in PollGamepad; a new control
// needs its place in all three.
constexpr uint8_t DefaultBindings[PadControlCount] = {0x26, 0x28, 0x25, 0x27, 0x20, 0x0D, 0x0D};
constexpr const char* Names[PadControlCount] = {"Up", "Down", "Left", "Right", "A", "B", "Start"};
constexpr int StickThreshold = 16000;  // of 32767: half way

bool Tried = false, Ready = false;
SDL_GameController* Pad = nullptr;
bool Down[PadControlCount] = {};
int RescanIn = 0;

void Init() {
  // Set whatever the outcome, so a failed SDL start is not tried again at each frame.
  Tried = true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The program's own handlers close the window on SIGINT and SIGTERM; SDL's
  // would only post a quit event nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  Ready = SDL_Init(SDL_INIT_GAMECONTROLLER) == 0;
}

void ReleaseAll() {
  for (int c = 0; c < PadControlCount; ++c) {
    if (Down[c] && PadBindings[c] != 0) SendFrameKey({PadBindings[c], false});
    Down[c] = false;
  }
}

void Open() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    Pad = SDL_GameControllerOpen(i);
    // A controller that fails to open leaves Pad null, and the search goes on to the next.
    if (Pad) return;
  }
}
}  // namespace

const char* PadControlName(int control) {
  return control >= 0 && control < PadControlCount ? Names[control] : "";
}

void SetDefaultPadBindings() {
  for (int c = 0; c < PadControlCount; ++c) PadBindings[c] = DefaultBindings[c];
}

void LoadPadBindings() {
  SetDefaultPadBindings();
  const SettingsFile f = ReadSettings();
  for (int c = 0; c < PadControlCount; ++c) {
    bool ok = false;
    const int vk = f.value(QString("Gamepad/") + Names[c]).toString().toInt(&ok, 16);
    // Text that is not hexadecimal or is out of range keeps the default: "25" gives 0x25, "100" is
    // 256 and is refused, and "0" unbinds the control.
    if (ok && vk >= 0 && vk < 256) PadBindings[c] = static_cast<uint8_t>(vk);
  }
}

void SavePadBindings() {
  ChangeSettings([](SettingsFile& f) {
    for (int c = 0; c < PadControlCount; ++c)
      f.setValue(QString("Gamepad/") + Names[c], QString("%1").arg(PadBindings[c], 2, 16, QChar('0')));
  });
}

void PollGamepad() {
  if (!Tried) Init();
  if (!Ready) return;
  // With no controller, SDL's events (its device list) are pumped only at the
  // rescan: pumping every frame was a good part of an idle window's cost.
  if (!Pad) {
    // Starting from 0, the first call searches at once; after that 24 calls return here and the
    // 25th searches.
    if (--RescanIn > 0) return;
    RescanIn = 25;  // twice a second is soon enough for a controller plugged in
    SDL_PumpEvents();
    Open();
    if (!Pad) return;
  }
  SDL_PumpEvents();
  if (!SDL_GameControllerGetAttached(Pad)) {
    ReleaseAll();
    SDL_GameControllerClose(Pad);
    Pad = nullptr;
    return;
  }
  SDL_GameControllerUpdate();
  if (Paused != 0) {
    // A control still held when the pause ends then differs from Down and is sent as a new press.
    for (bool& d : Down) d = false;  // the pause released every key
    return;
  }
  const auto button = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(Pad, b) != 0; };
  const int x = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY);
  // The d-pad and the stick count alike, and the axes are judged separately: x = 20000 with y =
  // -20000 holds Right and Up together, while 12000 holds neither.
  const bool now[PadControlCount] = {
      button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -StickThreshold,
      button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > StickThreshold,
      button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -StickThreshold,
      button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > StickThreshold,
      button(SDL_CONTROLLER_BUTTON_A),
      button(SDL_CONTROLLER_BUTTON_B),
      button(SDL_CONTROLLER_BUTTON_START),
  };
  for (int c = 0; c < PadControlCount; ++c) {
    if (now[c] == Down[c]) continue;
    // Recorded for unbound controls too, so a key bound while the control is held is not pressed
    // until the next press.
    Down[c] = now[c];
    if (PadBindings[c] == 0) continue;
    SendFrameKey({PadBindings[c], now[c]});
  }
}

bool GamepadOpen() { return Pad != nullptr; }

// SDL stays initialised, so a later PollGamepad can open a controller again, searching at once
// because RescanIn is back at 0.
void CloseGamepad() {
  ReleaseAll();
  if (Pad) SDL_GameControllerClose(Pad);
  Pad = nullptr;
  RescanIn = 0;
}
