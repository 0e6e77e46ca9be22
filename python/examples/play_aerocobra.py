#!/usr/bin/env python3
"""Plays the Aerocobra game by itself: starts it with Space, then looks at the
screen each few frames and steers away from the side where more is going on,
firing now and then. A sketch of an automated player.

    python3 play_aerocobra.py path/to/aerocobra.sav [--frames 1500] [--png last.png]
"""

import argparse

from vokemu import Emulator


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game", help="the game's snapshot, aerocobra.sav")
    parser.add_argument("--frames", type=int, default=1500, help="frames to play")
    parser.add_argument("--png", help="write the last screen to this PNG file")
    args = parser.parse_args()

    with Emulator() as emu:
        emu.load(args.game)
        emu.step_frames(50)
        emu.press("space", frames=5)  # leave the title
        played = 0
        while played < args.frames:
            picture = emu.screen_array()          # (256, 256, 3) uint8
            lit = picture.any(axis=2)             # pixels that are not black
            left, right = lit[:, :128].sum(), lit[:, 128:].sum()
            emu.press("right" if left > right else "left", frames=4)
            if played % 40 == 0:
                emu.press("space", frames=2)
            played += 4 + (2 if played % 40 == 0 else 0)
        if args.png:
            emu.save_png(args.png)
        print("played %d frames; %d pixels lit at the end" % (played, int(lit.sum())))


if __name__ == "__main__":
    main()
