#!/usr/bin/env python3
"""How soon Ctrl+C stops a long Emulator.run() and step_frames(): the time
from the signal to the KeyboardInterrupt, worst of several tries (target:
under 0.1 s).

    QT_QPA_PLATFORM=offscreen PYTHONPATH=python VOKEMU_LIBRARY=build/bin/libvokemu.so.1 \\
        python3 bench/python_interrupt.py
"""

import os
import signal
import threading
import time

from vokemu import Emulator

sent = 0.0


def send():
    global sent
    sent = time.perf_counter()
    os.kill(os.getpid(), signal.SIGINT)  # as Ctrl+C in the terminal


def latency(action):
    threading.Timer(0.3, send).start()
    try:
        action()
    except KeyboardInterrupt:
        return time.perf_counter() - sent
    raise RuntimeError("the run ended before the signal")


with Emulator() as emu:
    for name, action in [("run, unpaced", lambda: emu.run(10 ** 12)),
                         ("run, paced", lambda: emu.run(10 ** 12, paced=True)),
                         ("step_frames", lambda: emu.step_frames(10 ** 9))]:
        worst = max(latency(action) for _ in range(5))
        print("%-14s worst %.4f s" % (name, worst))
