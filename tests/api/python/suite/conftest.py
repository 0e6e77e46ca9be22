"""Function-scoped emulators: each test gets a fresh machine (a new Emulator
after the last one's close(), in the same process)."""

import os

import pytest

from vokemu import Emulator

_SHARED = os.environ.get("VOKEMU_SHARED_DIR", "")
SOFTWARE = os.path.join(_SHARED, "software") if _SHARED else os.environ.get("VOKEMU_SOFTWARE", "")


def software(name):
    """A real Lvov program of the shared data folder; the test is skipped without it."""
    path = os.path.join(SOFTWARE, name) if SOFTWARE else ""
    if not os.path.isfile(path):
        pytest.skip("needs the shared data folder's software/%s (VOKEMU_SHARED_DIR)" % name)
    return path


@pytest.fixture
def emu():
    emulator = Emulator()
    yield emulator
    emulator.close()


@pytest.fixture
def game(emu):
    """Aerocobra past its title screen."""
    emu.load(software("aerocobra.sav"))
    emu.step_frames(50)
    emu.press("space", frames=5)
    emu.step_frames(20)
    return emu
