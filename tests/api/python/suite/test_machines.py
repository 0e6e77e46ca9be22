"""A new Emulator after close() is a fresh machine: a game played the same
way ends the same as in a process of its own, whatever the last one did."""

import hashlib
import os
import subprocess
import sys

import vokemu
from conftest import software

PLAY = '''
import hashlib, vokemu
def play(game):
    emu = vokemu.Emulator()
    emu.load(game)
    emu.step_frames(50)
    emu.press("space", frames=5)
    for key in ["left", "right", "up", "space", "down"] * 12:
        emu.press(key, frames=3)
    seen = hashlib.sha1(emu.read(0, 65536) + emu.read_video() + emu.screen().rgb +
                        bytes([emu.a, emu.f, emu.b, emu.c, emu.d, emu.e, emu.h, emu.l]) +
                        emu.pc.to_bytes(2, "little") + emu.sp.to_bytes(2, "little")).hexdigest()
    emu.close()
    return seen
'''


def test_a_machine_after_close_is_as_in_a_new_process():
    game = software("aerocobra.sav")
    package = os.path.dirname(os.path.dirname(os.path.abspath(vokemu.__file__)))
    alone = subprocess.run([sys.executable, "-c", PLAY + "print(play(%r))" % game],
                           env=dict(os.environ, PYTHONPATH=package), capture_output=True, text=True,
                           timeout=120)
    assert alone.returncode == 0, alone.stderr
    namespace = {}
    exec(PLAY, namespace)
    # The last machine leaves everything it can behind: speed, breakpoints,
    # a watchpoint, a held key, the pause, the sound capture, the log.
    emu = vokemu.Emulator()
    emu.cycles_per_frame = 12345
    emu.set_breakpoint(0x1234)
    emu.set_watchpoint(0x9000)
    emu.key_down(emu.key_code("left"))
    emu.pause()
    emu.capture_sound(8000)
    emu.log_output()
    emu.write(0x9000, b"left over")
    emu.close()
    assert namespace["play"](game) == alone.stdout.strip()
    assert namespace["play"](game) == alone.stdout.strip()


def test_each_emulator_has_a_home_of_its_own(tmp_path):
    first = vokemu.Emulator()
    first.log_output()
    first.type_text("PRINT 1\n")
    assert first.printed()
    home = first.home
    first.close()
    assert not os.path.exists(home)
    second = vokemu.Emulator(home=str(tmp_path))
    second.log_output()
    second.type_text("PRINT 2\n")
    assert "2" in second.printed()
    assert os.path.isfile(tmp_path / "Log" / "TTY.log")
    second.close()
    assert os.path.isdir(tmp_path)  # a home given is the caller's: it stays


def test_a_window_closed_by_the_user_ends_its_emulator():
    first = vokemu.Emulator(headless=True)
    vokemu._lib.mExit()  # what closing the window does
    second = vokemu.Emulator()
    assert first.closed and not second.closed
    first.close()  # closes nothing of the second
    assert "BASIC" in second.screen_text()
    second.close()
