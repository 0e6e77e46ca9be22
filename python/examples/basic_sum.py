#!/usr/bin/env python3
"""Boots the Lvov's BASIC hosted, types a small program, runs it and prints
the sum it computed, as read from what the ROM printed.

    QT_QPA_PLATFORM=offscreen python3 python/examples/basic_sum.py [--png screen.png]
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from vokemu import Emulator  # noqa: E402

PROGRAM = """10 S=0
20 FOR I=1 TO 10
30 S=S+I
40 NEXT I
50 PRINT "SUM=";S
RUN
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--png", help="also write the screen to this PNG file")
    args = parser.parse_args()

    with Emulator() as emu:
        emu.log_output()
        emu.printed()  # what the start-up printed
        # The paste runs the machine as it types, and gives the ROM time after
        # every Enter: RUN's output is complete when it returns.
        emu.type_text(PROGRAM)
        output = emu.printed()
        if args.png:
            emu.save_png(args.png)
    found = re.search(r"SUM=\s*(-?\d+)", output)
    if not found:
        print("no result in the output:", repr(output), file=sys.stderr)
        return 1
    print("1 + 2 + ... + 10 =", found.group(1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
