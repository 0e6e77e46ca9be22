// Gamepads through SDL's virtual game controller: its controls press the
// Lvov's keys in a real window, by default and as rebound.
#include <SDL.h>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uGamepad.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using Gamepad = WindowTest;
bool MatrixBit(int line, int bit) { return (KeyboardLines[line] >> bit) & 1; }
}  // namespace

TEST_F(Gamepad, TheControllersControlsPressTheLvovsKeys) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetDefaultPadBindings();
  form->TimerMainTimer();  // SDL starts
  ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), static_cast<Uint32>(SDL_INIT_GAMECONTROLLER));
  const int index =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  for (int frame = 0; frame < 60 && !GamepadOpen(); ++frame) form->TimerMainTimer();
  ASSERT_TRUE(GamepadOpen());

  struct Case {
    const char* name;
    int button, axis, value;  // a button (or -1) or an axis and its value
    int line, bit;            // the matrix key it must press
  };
  const Case cases[] = {
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 11, 2},
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 11, 1},
      {"A: space", SDL_CONTROLLER_BUTTON_A, 0, 0, 3, 0},
      {"B: enter", SDL_CONTROLLER_BUTTON_B, 0, 0, 1, 3},
      {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, 11, 0},
      {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, 11, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.button >= 0)
      SDL_JoystickSetVirtualButton(joy, c.button, 1);
    else
      SDL_JoystickSetVirtualAxis(joy, c.axis, static_cast<Sint16>(c.value));
    form->TimerMainTimer();
    EXPECT_TRUE(MatrixBit(c.line, c.bit));
    if (c.button >= 0)
      SDL_JoystickSetVirtualButton(joy, c.button, 0);
    else
      SDL_JoystickSetVirtualAxis(joy, c.axis, 0);
    form->TimerMainTimer();  // the release is polled
    RunUntilKeysPass(form);  // the ROM has read the key
    EXPECT_FALSE(MatrixBit(c.line, c.bit));
  }

  // Rebound: A types Z (line 1 bit 7 in the Latin table).
  PadBindings[static_cast<int>(PadControl::A)] = 'Z';
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  form->TimerMainTimer();
  EXPECT_TRUE(MatrixBit(1, 7));
  EXPECT_FALSE(MatrixBit(3, 0));
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  form->TimerMainTimer();
  RunUntilKeysPass(form);

  // Unplugged while held: the key is let go.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  form->TimerMainTimer();
  EXPECT_TRUE(MatrixBit(11, 0));
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  form->TimerMainTimer();
  RunUntilKeysPass(form);
  EXPECT_FALSE(GamepadOpen());
  EXPECT_FALSE(MatrixBit(11, 0));
  SetDefaultPadBindings();
}
