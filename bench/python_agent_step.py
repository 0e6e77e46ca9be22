#!/usr/bin/env python3
"""What reading the screen costs a Python agent: frames per second of
step_frames(1) alone beside agent steps (press a key for a frame, the screen
as a numpy view, one byte of memory), on a shared game from one saved state,
best of several rounds. The agent step should keep at least half the speed.

    PYTHONPATH=python VOKEMU_LIBRARY=build/bin/libvokemu.so.1 \\
        python3 bench/python_agent_step.py ../shared/software/aerocobra.sav [STEPS] [ROUNDS]
"""

import random
import sys
import time

from vokemu import Emulator

ACTIONS = ["left", "right", "up", "down", "space"]


def rate(emu, state, step, steps):
    emu.load_state(state)
    random.seed(1)
    started = time.perf_counter()
    for _ in range(steps):
        step()
    return steps / (time.perf_counter() - started)


def main():
    game = sys.argv[1]
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with Emulator() as emu:
        emu.load(game)
        emu.step_frames(100)
        emu.press("space", frames=5)
        state = emu.save_state()
        choice = random.choice

        def frames_alone():
            emu.step_frames(1)

        def presses_alone():
            emu.press(choice(ACTIONS), frames=1)

        def agent():
            emu.press(choice(ACTIONS), frames=1)
            emu.screen_array()
            return emu.ram[0xBE1D]

        def agent_indices():
            emu.press(choice(ACTIONS), frames=1)
            emu.screen_array(indices=True)
            return emu.ram[0xBE1D]

        def agent_copy():
            emu.press(choice(ACTIONS), frames=1)
            emu.screen_array(copy=True)
            return emu.ram[0xBE1D]

        cases = [("step_frames(1) alone", frames_alone), ("press(key, frames=1) alone", presses_alone),
                 ("agent: press + screen_array() + ram[]", agent),
                 ("agent, colour indices", agent_indices),
                 ("agent, screen_array(copy=True)", agent_copy)]
        best = {name: 0.0 for name, _ in cases}
        for _ in range(rounds):  # interleaved, so that a busy moment hurts all alike
            for name, step in cases:
                best[name] = max(best[name], rate(emu, state, step, steps))
    base = best[cases[0][0]]
    for name, _ in cases:
        print("%-40s %9.0f /s  %5.2f of step_frames alone" % (name, best[name], best[name] / base))


if __name__ == "__main__":
    main()
