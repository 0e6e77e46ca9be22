"""Misuse raises the matching Python exception before anything runs."""

import inspect
import os
import subprocess
import sys
import threading

import pytest

import vokemu
from vokemu import Emulator, EmulatorClosedError, WrongThreadError


def public_members():
    for name, member in vars(Emulator).items():
        if not name.startswith("_") and name not in ("close", "closed", "key_code"):
            yield name, member


def test_every_method_of_a_closed_emulator_raises():
    emu = Emulator()
    emu.close()
    emu.close()  # twice is fine
    assert emu.closed
    checked = 0
    for name, member in public_members():
        with pytest.raises(EmulatorClosedError, match=name):
            if isinstance(member, property):
                getattr(emu, name)
            else:
                getattr(emu, name)()  # refused before its arguments count
        checked += 1
    assert checked > 50
    with pytest.raises(EmulatorClosedError):
        emu.memory[0x9000]
    with pytest.raises(EmulatorClosedError):
        emu.pc = 5


CALLS_FROM_ANOTHER_THREAD = [
    ("read", lambda emu: emu.read(0, 4)),
    ("pc", lambda emu: emu.pc),
    ("screen_array", lambda emu: emu.screen_array()),
    ("step_frames", lambda emu: emu.step_frames(5)),
    ("press", lambda emu: emu.press("space")),
    ("write", lambda emu: emu.write(0x9000, b"\1")),
    ("save_state", lambda emu: emu.save_state()),
    ("Emulator", lambda emu: Emulator()),
]


@pytest.mark.parametrize("name,call", CALLS_FROM_ANOTHER_THREAD, ids=[c[0] for c in CALLS_FROM_ANOTHER_THREAD])
def test_a_call_from_another_thread_raises(emu, name, call):
    emu.write(0x9000, b"\0")
    caught = []

    def other():
        try:
            call(emu)
        except BaseException as error:  # noqa: B902 - handed to the test thread
            caught.append(error)
    thread = threading.Thread(target=other)
    thread.start()
    thread.join()
    assert len(caught) == 1 and isinstance(caught[0], WrongThreadError), caught
    assert "thread other than the one that started the emulator" in str(caught[0])
    assert emu.read(0x9000, 1) == b"\0"  # nothing was done
    assert not [m for m in emu.messages if "thread" in m[1]]  # nor reached the library


WRONG_TYPES = [
    ("write an int", lambda emu: emu.write(0x9000, 5), TypeError),
    ("write a str", lambda emu: emu.write(0x9000, "AB"), TypeError),
    ("write_video an int", lambda emu: emu.write_video(0, 3), TypeError),
    ("type_text an int", lambda emu: emu.type_text(123), TypeError),
    ("press an int", lambda emu: emu.press(5), TypeError),
    ("press a list", lambda emu: emu.press(["space"]), TypeError),
    ("press an unknown key", lambda emu: emu.press("nokey"), ValueError),
    ("key_code of None", lambda emu: emu.key_code(None), TypeError),
    ("step_frames a float", lambda emu: emu.step_frames(1.5), TypeError),
    ("step_frames negative", lambda emu: emu.step_frames(-1), ValueError),
    ("a register a str", lambda emu: setattr(emu, "a", "7"), TypeError),
    ("a register too big", lambda emu: setattr(emu, "pc", 0x10000), ValueError),
    ("flag by number", lambda emu: emu.flag(3), TypeError),
    ("memory slice of an int", lambda emu: emu.memory.__setitem__(slice(0x9000, 0x9002), 2), TypeError),
    ("load_state an int", lambda emu: emu.load_state(5), TypeError),
    ("snapshot variant a str", lambda emu: emu.save_snapshot("x.VokLVE", "1"), TypeError),
    ("load a number", lambda emu: emu.load(7.5), TypeError),
    ("NUL in load", lambda emu: emu.load("a\0.lvt"), ValueError),
    ("NUL in save_snapshot", lambda emu: emu.save_snapshot("b\0.VokLVE"), ValueError),
    ("NUL in save_dump", lambda emu: emu.save_dump(b"e\0.Sav"), ValueError),
    ("NUL in save_png", lambda emu: emu.save_png("s\0.png"), ValueError),
    ("NUL in record_video", lambda emu: emu.record_video("v\0.mkv"), ValueError),
]


@pytest.mark.parametrize("name,call,error", WRONG_TYPES, ids=[c[0] for c in WRONG_TYPES])
def test_wrong_types_and_values_raise_and_change_nothing(emu, tmp_path, name, call, error):
    os.chdir(tmp_path)
    emu.write(0x9000, b"\xAA\xBB\xCC\xDD\xEE")
    state = emu.save_state()
    with pytest.raises(error):
        call(emu)
    assert emu.read(0x9000, 5) == b"\xAA\xBB\xCC\xDD\xEE"
    assert emu.save_state() == state
    assert os.listdir(tmp_path) == []  # no file, not even a cut-short name


SAVES = [("snapshot", "b.snap", b"VokLVEmu"), ("snapshot", "plain", b"VokLVEmu"),
         ("snapshot", "c.VokLVE", b"VokLVEmu"), ("snapshot", "d.VokLVE.bak", b"VokLVEmu"),
         ("dump", "e.bin", b"LVOV/DUMP"), ("dump", "f.Sav", b"LVOV/DUMP")]


@pytest.mark.parametrize("kind,name,magic", SAVES, ids=[s[1] for s in SAVES])
def test_a_save_writes_exactly_the_name_given_and_loads_back(emu, tmp_path, kind, name, magic):
    target = tmp_path / name
    emu.write(0x9000, b"saved")
    (emu.save_snapshot if kind == "snapshot" else emu.save_dump)(str(target))
    assert sorted(os.listdir(tmp_path)) == [name]
    assert target.read_bytes().startswith(magic)
    emu.write(0x9000, b"-----")
    emu.load(target)
    assert emu.read(0x9000, 5) == b"saved"


def test_a_save_replaces_a_file_only_when_it_succeeds(emu, tmp_path):
    target = tmp_path / "keep.VokLVE"
    target.write_bytes(b"old contents")
    os.chmod(tmp_path, 0o500)  # the folder cannot take the new file
    try:
        if os.access(tmp_path, os.W_OK):
            pytest.skip("the folder stays writable (running as root)")
        with pytest.raises(OSError) as caught:
            emu.save_snapshot(target)
        assert caught.value.filename == str(target)
    finally:
        os.chmod(tmp_path, 0o700)
    assert target.read_bytes() == b"old contents"


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="needs /dev/full")
def test_a_device_is_written_into_never_replaced(emu):
    with pytest.raises(OSError) as caught:
        emu.save_snapshot("/dev/full")
    assert caught.value.filename == "/dev/full"
    assert not os.path.isfile("/dev/full") and not os.path.exists("/dev/full.VokLVE")
    emu.save_dump(os.devnull)  # a device that takes it
    assert not os.path.isfile(os.devnull)


def test_a_save_into_a_missing_folder_names_the_target(emu, tmp_path):
    target = tmp_path / "missing" / "x.VokLVE"
    with pytest.raises(OSError) as caught:
        emu.save_snapshot(target)
    assert caught.value.filename == str(target)
    assert not (tmp_path / "missing").exists()


def test_step_frames_counts_the_frames_run_up_to_a_breakpoint(emu):
    emu.write(0x9000, bytes([0x3C, 0xC3, 0x00, 0x90]))  # INR A; JMP 9000
    emu.pc = 0x9000
    emu.a = 0
    assert emu.step_frames(3) == 3
    emu.set_breakpoint(0x9000, "A==0")  # A wraps to 0 every 256 rounds: within a frame
    emu.a = 1
    assert emu.step_frames(100) == 1
    assert emu.pc == 0x9000 and emu.a == 0
    assert emu.stop_reason.startswith("breakpoint 9000") and emu.stopped
    emu.pause(False)
    assert not emu.stopped


def test_printed_right_after_log_output_is_the_scripts_own(emu):
    emu.log_output()
    assert emu.printed() == ""
    emu.step_frames(50)
    assert emu.printed() == ""  # the banner came before the log
    emu.type_text("PRINT 6*7\n")
    assert emu.printed().split() == ["PRINT", "6*7", "42", "GO"]
    assert "BASIC" in emu.screen_text()


def test_one_emulator_at_a_time(emu):
    with pytest.raises(RuntimeError, match="one Emulator at a time"):
        Emulator()
    assert emu.pc  # the first goes on


def run_script(code, cwd=None, **env_changes):
    env = dict(os.environ)
    for key, value in env_changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, capture_output=True,
                          text=True, timeout=120)


def test_a_script_is_headless_quiet_and_leaves_no_home_behind(tmp_path):
    # DISPLAY names a display that does not exist: a headless script never
    # needs it. Two emulators one after the other, neither closed by hand
    # the second: no Qt warning, and both temporary homes gone at exit.
    code = ("import os, sys, vokemu\n"
            "a = vokemu.Emulator(); a.type_text('PRINT 1\\n'); a.save_snapshot('s.VokLVE'); a.close()\n"
            "b = vokemu.Emulator(); b.step_frames(5)\n"
            "print(os.environ['QT_QPA_PLATFORM'], a.home, b.home)\n")
    package = os.path.dirname(os.path.dirname(os.path.abspath(vokemu.__file__)))
    result = run_script(code, DISPLAY=":98", QT_QPA_PLATFORM=None, XDG_RUNTIME_DIR=None,
                        TMPDIR=str(tmp_path), PYTHONPATH=package, cwd=str(tmp_path))
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    platform, first, second = result.stdout.split()
    assert platform == "offscreen"
    assert first.startswith(str(tmp_path)) and second.startswith(str(tmp_path))
    assert not os.path.exists(first) and not os.path.exists(second)


def test_the_library_refuses_a_foreign_thread_by_itself(emu):
    # Under the package's own check: the library's guard answers with its message.
    result = []

    def other():
        result.append(vokemu._lib.GetRgPC())
        result.append(vokemu._lib.VokLastError().decode())
    thread = threading.Thread(target=other)
    thread.start()
    thread.join()
    assert result[0] == 0 and "GetRgPC" in result[1] and "thread" in result[1]
