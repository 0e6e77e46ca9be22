"""Driving the PK-01 Lvov emulator from Python.

The package loads libvokemu.so.1 with ctypes (standard library only) and
wraps its exports in one class:

    from vokemu import Emulator
    with Emulator() as emu:        # headless: Qt's offscreen platform, no window shown
        emu.type_text("PRINT 2+3\\n")
        print(emu.printed())       # what the ROM printed meanwhile
        emu.press("space")         # a key held for two frames
        emu.step_frames(50)        # one second of the machine, as the window runs it
        width, height, rgb = emu.screen()

There is one emulated machine per process: one Emulator at a time, and a new
one after close() (the machine starts afresh, as in a new process). Every call
must come from the thread that created the first Emulator; from another
thread, and on a closed Emulator, every method raises RuntimeError
(WrongThreadError, EmulatorClosedError) before anything runs. For many
machines at once, run one per process (vokemu.env.VectorEnv does).

The library is looked for beside this package (an installed copy), then at
$VOKEMU_LIBRARY, then in the source tree's build/bin, then by the system's
loader ("libvokemu.so.1"). Its version must be the package's: a mismatch is an
ImportError naming both.

Failures are Python exceptions: a file that cannot be loaded or saved raises
OSError with the path and the library's reason (in the language of the
locale, as the library's messages: LANG=uk_UA.UTF-8 gives Ukrainian); values out of range (a
register, port, address or length), unknown flag or key names and text that
cannot be typed raise ValueError; a value of the wrong type (write(0x9000, 5),
type_text(123), press(5)) raises TypeError, and a path with a NUL character
ValueError. Notices of the library (About, the paste's
progress) are collected in Emulator.messages.

ctypes rather than a compiled extension module: the library's interface is
plain C already, so there is nothing to build per Python version and no need
for python3-dev; any python3 loads it as it is.
"""

from __future__ import annotations

import ctypes
import errno
import functools
import os
import secrets
import shutil
import stat
import struct
import tempfile
import threading
import weakref
import zlib
from typing import Any, Callable, Iterator, List, NamedTuple, Optional, Tuple, Union

__version__ = "1.44"

__all__ = ["Emulator", "Memory", "Screen", "VideoRecording", "EmulatorClosedError",
           "WrongThreadError", "find_library", "library_version", "__version__",
           "SCREEN_WIDTH", "SCREEN_HEIGHT", "SNAPSHOT_EXTENSION", "DUMP_EXTENSION"]

SCREEN_WIDTH = 256
SCREEN_HEIGHT = 256
#: What the library's writers add to a name that does not end in them; the
#: package's saves write the name given all the same (see save_snapshot).
SNAPSHOT_EXTENSION = ".VokLVE"
DUMP_EXTENSION = ".Sav"

_LIBRARY_NAME = "libvokemu.so.1"
# Long runs go in slices, so that Ctrl+C (handled by Python between two
# foreign calls) stops them within a tenth of a second.
_QUICK_SLICE = 200_000
_PACED_SLICE = 2_000

_u8, _u16, _u32, _i32, _u64 = (ctypes.c_uint8, ctypes.c_uint16, ctypes.c_uint32,
                               ctypes.c_int32, ctypes.c_uint64)
_text = ctypes.c_char_p
_text_out = ctypes.POINTER(ctypes.c_char_p)
_bytes_in = ctypes.c_void_p
_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p)
_SOUND_HANDLER = ctypes.CFUNCTYPE(None, ctypes.POINTER(ctypes.c_int16), ctypes.c_uint32,
                                  ctypes.c_void_p)

# name: (result type, argument types), as the public header vokemu.h declares them.
_SIGNATURES = {
    "VokVersion": (ctypes.c_char_p, []),
    "VokSetMessageHandler": (None, [_HANDLER, ctypes.c_void_p]),
    "VokLastError": (ctypes.c_char_p, []),
    "VokClearError": (None, []),
    "VokStepFrames": (_u32, [_u32]),
    "VokKeyCode": (_i32, [_text]),
    "VokTypable": (_u8, [_u8]),
    "VokTypeText": (_u8, [_text]),
    "InitDLL": (_u8, []),
    "WaitClose": (None, []),
    "QuickResetComp": (None, []),
    "QuickResetCompAndRetRgPCD7D9": (None, []),
    "RunInMemLV": (None, [_u16]),
    "CallInMemLV": (None, [_u16]),
    "RunAndRetCom": (None, [_u64]),
    "QuickRunAndRetCom": (None, [_u64]),
    "RunAndRetRgPC": (None, [_u16]),
    "QuickRunAndRetRgPC": (None, [_u16]),
    "SetExitUnderCloseForm": (None, [_u8]),
    "LoadFromFile": (ctypes.c_bool, [_text]),
    "SaveToFile_": (None, [_text, _u8, _u8]),
    "MainFormEmuApplicationProcessMessages": (None, []),
    "MainFormEmuFormKeyDown": (None, [_u16, _u8]),
    "MainFormEmuFormKeyUp": (None, [_u16, _u8]),
    "SetKeyDown": (None, [_u8]),
    "SetKeyUp": (None, [_u8]),
    "mExit": (None, []),
    "mPause": (None, []),
    "mLog": (None, [_u8]),
    "mAbout": (None, []),
    "mFullResetCPU": (None, []),
    "mQuickResetCPU": (None, []),
    "SetPause": (None, [_u8]),
    "RestorePause": (None, []),
    "SetFreq": (None, [_i32]),
    "GetFreq": (_i32, []),
    "SetFPSscreen": (None, [_u8]),
    "GetFPSscreen": (_u8, []),
    "SetGraphicMode": (None, [_u16, _u16]),
    "SetMainFromDrawScreen": (None, [_u8]),
    "SetMenu": (None, [_u8]),
    "SetToolBar": (None, [_u8]),
    "SetAsmView": (None, [_u8]),
    "SetMemoryView": (None, [_u8]),
    "SetRegisterAndFlagsView": (None, [_u8]),
    "RefreshRegView": (None, []),
    "RefreshScreen": (None, []),
    "f_CloseForm": (_u8, []),
    "SetPorts": (None, [_u8, _u8]),
    "GetPorts": (_u8, [_u8]),
    "GetMainMemoryBlock": (None, [_u16, _bytes_in, _u32]),
    "SetMainMemoryBlock": (None, [_u16, _bytes_in, _u32]),
    "GetVideoMemoryBlock": (None, [_u16, _bytes_in, _u32]),
    "SetVideoMemoryBlock": (None, [_u16, _bytes_in, _u32]),
    "GetScreenBitmap": (None, [ctypes.POINTER(_u32)]),
    "PasteString": (None, [_text, _u8]),
    "VokExportByOrdinal": (ctypes.c_void_p, [_i32]),
    "GetInfo": (None, [_text_out]),
    "SetInfo": (None, [_text]),
    "VokSetBreakpoint": (_i32, [_u16, _text]),
    "VokSetBreakpointAt": (_i32, [_text, _text]),
    "VokClearBreakpoint": (None, [_u16]),
    "VokClearBreakpoints": (None, []),
    "VokSetWatchpoint": (_i32, [_u16, _u32, _u8]),
    "VokClearWatchpoints": (None, []),
    "VokStopReason": (ctypes.c_char_p, []),
    "VokStopped": (_u8, []),
    "VokStateSize": (_u32, []),
    "VokSaveState": (_u32, [_bytes_in, _u32]),
    "VokLoadState": (_u8, [_bytes_in, _u32]),
    "VokScreenText": (_u32, [ctypes.c_char_p, _u32]),
    "VokScreenPixels": (ctypes.c_void_p, []),
    "VokScreenRgb": (ctypes.c_void_p, []),
    "VokScreenIndices": (ctypes.c_void_p, []),
    "VokVideoMemory": (ctypes.c_void_p, []),
    "VokMainMemory": (ctypes.c_void_p, []),
    "VokSetSoundCapture": (_u8, [_u32]),
    "VokSoundSamples": (_u32, [ctypes.POINTER(ctypes.c_int16), _u32]),
    "VokSetSoundHandler": (None, [_SOUND_HANDLER, ctypes.c_void_p]),
}
_REGISTERS8 = ("a", "b", "c", "d", "e", "h", "l", "f")
_REGISTERS16 = ("sp", "pc", "bc", "de", "hl", "psw")
_FLAGS = ("S", "Z", "5", "Ac", "3", "P", "C")
for _r in _REGISTERS8:
    _SIGNATURES["GetRg" + _r.upper()] = (_u8, [])
    _SIGNATURES["SetRg" + _r.upper()] = (None, [_u8])
for _r in ("SP", "PC", "PSW"):
    _SIGNATURES["GetRg" + _r] = (_u16, [])
    _SIGNATURES["SetRg" + _r] = (None, [_u16])
for _r in ("BC", "DE", "HL"):
    _SIGNATURES["GetRg" + _r] = (_u16, [])
    _SIGNATURES["SetRg" + _r] = (None, [_u32])
for _f in _FLAGS:
    _SIGNATURES["Flag" + _f] = (_u8, [])
    _SIGNATURES["SetFlag" + _f] = (None, [_u8])


def _candidates() -> List[str]:
    here = os.path.dirname(os.path.abspath(__file__))
    found = [os.path.join(here, _LIBRARY_NAME)]
    explicit = os.environ.get("VOKEMU_LIBRARY")
    if explicit:
        found.append(explicit)
    found.append(os.path.normpath(os.path.join(here, "..", "..", "build", "bin", _LIBRARY_NAME)))
    found.append(_LIBRARY_NAME)
    return found


def find_library() -> str:
    """The path (or name) of the library that the package loads."""
    for candidate in _candidates():
        if os.path.sep not in candidate or os.path.exists(candidate):
            return candidate
    return _LIBRARY_NAME


def _load() -> Tuple[ctypes.CDLL, str]:
    tried = []
    for candidate in _candidates():
        if os.path.sep in candidate and not os.path.exists(candidate):
            continue
        try:
            return ctypes.CDLL(candidate), candidate
        except OSError as error:
            tried.append("%s (%s)" % (candidate, error))
    raise ImportError("vokemu: cannot load %s; tried %s" %
                      (_LIBRARY_NAME, "; ".join(tried) or "no candidate exists"))


_lib, _library_path = _load()
for _name, (_restype, _argtypes) in _SIGNATURES.items():
    try:
        _function = getattr(_lib, _name)
    except AttributeError:
        raise ImportError("vokemu: %s has no export %s (an older library?)" %
                          (_library_path, _name)) from None
    _function.restype = _restype
    _function.argtypes = _argtypes


def library_version() -> str:
    """The version of the loaded library."""
    return _lib.VokVersion().decode()


if library_version() != __version__:
    raise ImportError("vokemu: the package is version %s, the library %s is version %s" %
                      (__version__, _library_path, library_version()))


class Screen(NamedTuple):
    """A picture: width, height and the pixels as R, G, B bytes, row by row."""
    width: int
    height: int
    rgb: bytes


def _png(width: int, height: int, rgb: bytes) -> bytes:
    """A PNG file (8-bit RGB) of the pixels."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    stride = width * 3
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class EmulatorClosedError(RuntimeError):
    """A method of an Emulator that was closed."""


class WrongThreadError(RuntimeError):
    """A call from a thread other than the one that started the emulator."""


def _path(path: Any) -> str:
    """A path argument as text: TypeError for what is not a path, ValueError
    for a NUL inside (the library would end the name there)."""
    text = os.fsdecode(os.fspath(path))
    if "\0" in text:
        raise ValueError("embedded null character in path %r" % (text,))
    return text


def _data(what: str, data: Any) -> bytes:
    """Bytes from a bytes-like object or a sequence of byte values; an int
    (which bytes() would turn into that many zeros) or a text is a TypeError."""
    if isinstance(data, (int, str)):
        raise TypeError("%s must be bytes-like, not %s" % (what, type(data).__name__))
    try:
        return bytes(data)
    except TypeError:
        raise TypeError("%s must be bytes-like, not %s" % (what, type(data).__name__)) from None
    except ValueError as error:
        raise ValueError("%s: %s" % (what, error)) from None


def _library_name(path: str, extension: str) -> str:
    """The name the library's writers give a file: the extension is added
    unless its first occurrence ends the name (case-sensitive)."""
    at = path.find(extension)
    return path if at != -1 and at + len(extension) == len(path) else path + extension


# The thread that started the library's machine: the library refuses every
# other (and so does the package, before calling it).
_owner: Optional[int] = None
# The machine as the first Emulator found it, before its boot: a later one
# starts from it, as a new process would.
_pristine: Optional[Tuple[bytes, int, int]] = None
_current: Optional["weakref.ReferenceType[Emulator]"] = None
# Key names looked up already (an agent presses the same few all the time).
_KEY_CODES: dict = {}


def _write_whole(path: str, data: bytes) -> None:
    """Writes a file under exactly that name, replacing a regular file only
    once the new one is complete; a device or pipe is written into."""
    try:
        regular = stat.S_ISREG(os.stat(path).st_mode)
    except FileNotFoundError:
        regular = True
    if not regular:
        with open(path, "wb") as out:
            out.write(data)
        return
    scratch = os.path.join(os.path.dirname(os.path.abspath(path)),
                           ".%s.%s.part" % (os.path.basename(path), secrets.token_hex(6)))
    try:
        with open(scratch, "xb") as out:
            out.write(data)
        os.replace(scratch, path)
    except OSError as error:
        try:
            os.unlink(scratch)
        except OSError:
            pass
        raise OSError(error.errno, error.strerror, path) from None


def _check_range(what: str, value: int, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("%s must be an integer, not %s" % (what, type(value).__name__))
    if not low <= value <= high:
        raise ValueError("%s %d is out of range %d..%d" % (what, value, low, high))
    return value


class Memory:
    """The 64 KB of main memory as a sequence of bytes: emu.memory[0x9000]
    is one byte, emu.memory[0x9000:0x9004] four, and slices can be assigned
    bytes of the same length. Addresses are 0..65535 and do not wrap."""

    SIZE = 0x10000

    def __init__(self, emulator: "Emulator"):
        self._emu = emulator

    def __len__(self) -> int:
        return self.SIZE

    def _range(self, key: slice) -> Tuple[int, int]:
        if key.step not in (None, 1):
            raise ValueError("memory slices have no step")
        start, stop, _ = key.indices(self.SIZE)
        return start, max(start, stop)

    def __getitem__(self, key: Union[int, slice]) -> Union[int, bytes]:
        if isinstance(key, slice):
            start, stop = self._range(key)
            return self._emu.read(start, stop - start) if stop > start else b""
        address = key + self.SIZE if isinstance(key, int) and key < 0 else key
        _check_range("address", address, 0, self.SIZE - 1)
        return self._emu.read(address, 1)[0]

    def __setitem__(self, key: Union[int, slice], value: Any) -> None:
        if isinstance(key, slice):
            start, stop = self._range(key)
            data = _data("value", value)
            if len(data) != stop - start:
                raise ValueError("%d bytes for a slice of %d" % (len(data), stop - start))
            if data:
                self._emu.write(start, data)
            return
        address = key + self.SIZE if isinstance(key, int) and key < 0 else key
        _check_range("address", address, 0, self.SIZE - 1)
        self._emu.write(address, bytes([_check_range("byte", value, 0, 255)]))

    def __iter__(self) -> Iterator[int]:
        return iter(self._emu.read(0, self.SIZE))


def _register_property(name: str) -> property:
    getter = "GetRg" + name.upper()
    setter = "SetRg" + name.upper()
    top = 0xFF if name in _REGISTERS8 else 0xFFFF

    def get(self: "Emulator") -> int:
        self._check(name)
        return getattr(_lib, getter)()

    def set_(self: "Emulator", value: int) -> None:
        self._check(name)
        getattr(_lib, setter)(_check_range("register " + name.upper(), value, 0, top))
    return property(get, set_, doc="register " + name.upper())


class Emulator:
    """The emulator started hosted in this process.

    headless (default True): no visible window; the library's window is made
    on Qt's offscreen platform. headless=False shows it on the display (the
    first Emulator of a process decides: Qt keeps its platform). home: the
    folder of the emulator's files (TTY log, snapshots); by default a fresh
    temporary folder, removed by close() or, at the latest, when the
    interpreter exits. boot: reset the machine and run the ROM's start-up
    before returning.

    One Emulator at a time per process; a new one after close() starts a
    fresh machine (the state, breakpoints, speed and sound of the last one are
    gone). All calls must come from the thread that made the first one.
    """

    a: int
    b: int
    c: int
    d: int
    e: int
    h: int
    l: int  # noqa: E741
    f: int
    sp: int
    pc: int
    bc: int
    de: int
    hl: int
    psw: int

    def __init__(self, library: Optional[str] = None, home: Optional["os.PathLike[str] | str"] = None,
                 boot: bool = True, headless: bool = True):
        global _owner, _pristine, _current
        self._closed = True  # until it has started: a failed start leaves nothing to close
        me = threading.get_ident()
        if _owner is not None and me != _owner:
            raise WrongThreadError("Emulator: called from a thread other than the one that started "
                                   "the emulator; the call was refused")
        if _current is not None:
            other = _current()
            if other is not None and not other._closed and _lib.f_CloseForm():
                # Its window was closed (by the user): it is done with.
                other._closed = True
                other._discard_home()
            if other is not None and not other._closed:
                raise RuntimeError("one Emulator at a time per process: close() the other first "
                                   "(or run one per process)")
        if library is not None and os.path.realpath(library) != os.path.realpath(_library_path):
            raise ValueError("the package has loaded %s already" % _library_path)
        self._own_home = home is None
        self.home = tempfile.mkdtemp(prefix="vokemu-") if home is None else _path(home)
        # Removed when the interpreter exits, if close() did not.
        self._home_finalizer = (weakref.finalize(self, shutil.rmtree, self.home, ignore_errors=True)
                                if self._own_home else None)
        os.environ["VOKEMU_HOME"] = self.home
        self._quiet_qt()
        if headless:
            if os.environ.get("QT_QPA_PLATFORM") not in ("offscreen", "minimal"):
                os.environ["QT_QPA_PLATFORM"] = "offscreen"
        elif not (os.environ.get("QT_QPA_PLATFORM") or os.environ.get("DISPLAY") or
                  os.environ.get("WAYLAND_DISPLAY")):
            # Without a display the window is made offscreen rather than failing.
            os.environ["QT_QPA_PLATFORM"] = "offscreen"
        self._lib = _lib
        self.memory = Memory(self)
        #: (kind, text) of every message of the library: 0 information, 1 warning, 2 error.
        self.messages: List[Tuple[int, str]] = []
        self._handler = _HANDLER(self._on_message)
        _lib.VokSetMessageHandler(self._handler, None)
        self._log_read = 0
        self._views: dict = {}
        self._sound_rate = 0
        self._recording: Optional["VideoRecording"] = None
        if not _lib.InitDLL():
            self._discard_home()
            raise RuntimeError("vokemu: the emulator's window cannot start: %s" % self._failure())
        _owner = me
        self._closed = False
        _current = weakref.ref(self)
        if headless:
            # Nobody sees the window: the frames do not paint it, and the
            # picture is drawn from video memory when it is read.
            _lib.SetMainFromDrawScreen(0)
        else:
            _lib.SetMainFromDrawScreen(1)
        if _pristine is None:
            _pristine = (self._raw_save_state(), _lib.GetFreq(), _lib.GetFPSscreen())
        else:
            self._start_afresh(_pristine)
        if boot:
            self.reset()
            # On to the banner and BASIC's prompt, so that what the ROM prints
            # from now on (printed(), the screen) is the script's own.
            _lib.VokTypeText(b"")

    def _quiet_qt(self) -> None:
        # Qt warns on standard error when it has no runtime folder; a private
        # one in the home keeps a script's output clean.
        if not os.environ.get("XDG_RUNTIME_DIR"):
            runtime = os.path.join(tempfile.gettempdir(), "vokemu-runtime-%d" % os.getuid())
            try:
                os.makedirs(runtime, mode=0o700, exist_ok=True)
                info = os.lstat(runtime)
                if stat.S_ISDIR(info.st_mode) and info.st_uid == os.getuid():
                    os.chmod(runtime, 0o700)
                    os.environ["XDG_RUNTIME_DIR"] = runtime
            except OSError:
                pass  # Qt then says so itself

    def _start_afresh(self, pristine: Tuple[bytes, int, int]) -> None:
        state, freq, fps = pristine
        _lib.VokClearBreakpoints()
        _lib.VokClearWatchpoints()
        _lib.VokSetSoundCapture(0)
        _lib.mLog(0)
        _lib.SetPause(0)
        _lib.SetFreq(freq)
        _lib.SetFPSscreen(fps)
        if not _lib.VokLoadState(state, len(state)):
            raise RuntimeError("vokemu: the machine could not start afresh: %s" % self._failure())
        _lib.VokClearError()

    def _discard_home(self) -> None:
        if self._home_finalizer is not None:
            self._home_finalizer()

    def _check(self, name: str) -> None:
        if self._closed:
            raise EmulatorClosedError("%s: the emulator is closed" % name)
        if threading.get_ident() != _owner:
            raise WrongThreadError("%s: called from a thread other than the one that started the "
                                   "emulator; the call was refused" % name)

    def _on_message(self, text: bytes, kind: int, user: Any) -> None:
        self.messages.append((kind, text.decode("utf-8", errors="replace")))

    def _failure(self) -> str:
        return _lib.VokLastError().decode("utf-8", errors="replace")

    # ---- running guest code
    def reset(self) -> None:
        """Reset and boot the ROM unpaced until it waits for a key (PC = 0xD7D9)."""
        _lib.QuickResetCompAndRetRgPCD7D9()

    def full_reset(self) -> None:
        """File / Full Reset CPU, as the window's command (memory cleared)."""
        _lib.mFullResetCPU()

    def quick_reset(self) -> None:
        """File / Quick Reset CPU, as the window's command."""
        _lib.mQuickResetCPU()

    def run(self, instructions: int, paced: bool = False) -> None:
        """Execute that many instructions (at least one). Paced runs keep the
        machine's speed. Ctrl+C interrupts a long run between two slices."""
        if isinstance(instructions, int) and instructions < 0:
            raise ValueError("a negative number of instructions")
        _check_range("instructions", instructions, 0, 2 ** 64 - 1)
        run = _lib.RunAndRetCom if paced else _lib.QuickRunAndRetCom
        slice_ = _PACED_SLICE if paced else _QUICK_SLICE
        left = max(instructions, 1)
        while left > 0:
            step = min(left, slice_)
            run(step)
            left -= step
            if _lib.f_CloseForm():
                break

    def run_until(self, address: int, paced: bool = False) -> None:
        """Execute until the program counter is at address after an instruction."""
        address = _check_range("address", address, 0, 0xFFFF)
        if paced:
            _lib.RunAndRetRgPC(address)
        else:
            _lib.QuickRunAndRetRgPC(address)

    def call(self, address: int) -> None:
        """Call the routine at address, as a CALL would, until it returns."""
        _lib.CallInMemLV(_check_range("address", address, 0, 0xFFFF))

    def step_frames(self, frames: int = 1) -> int:
        """Run frames as the window does each frame tick (the cycles of a frame,
        keys, sound, the tape, the picture), unpaced. Returns the frames run:
        fewer when a breakpoint or watchpoint stopped the machine (up to and
        including the frame it stopped in; stop_reason says why) or the window
        closed."""
        _check_range("frames", frames, 0, 2 ** 32 - 1)
        if self._recording is not None:
            return self._recording._step(frames)
        return self._step_frames(frames)

    def _step_frames(self, frames: int) -> int:
        if frames <= 5:
            return _lib.VokStepFrames(frames)
        done = 0
        while done < frames:  # in slices, for Ctrl+C
            step = min(frames - done, 5)
            ran = _lib.VokStepFrames(step)
            done += ran
            if ran < step:
                break
        return done

    # ---- speed and pause
    @property
    def cycles_per_frame(self) -> int:
        """Processor cycles per frame (the speed)."""
        return _lib.GetFreq()

    @cycles_per_frame.setter
    def cycles_per_frame(self, value: int) -> None:
        _lib.SetFreq(_check_range("cycles per frame", value, 1, 2 ** 31 - 1))

    @property
    def frames_per_second(self) -> int:
        return _lib.GetFPSscreen()

    @frames_per_second.setter
    def frames_per_second(self, value: int) -> None:
        _lib.SetFPSscreen(_check_range("frames per second", value, 1, 255))

    def pause(self, on: bool = True) -> None:
        """Enter (or leave) the pause, remembering the state for resume()."""
        _lib.SetPause(1 if on else 0)

    def resume(self) -> None:
        """Back to the state before the last pause()."""
        _lib.RestorePause()

    def toggle_pause(self) -> None:
        _lib.mPause()

    # ---- memory and ports
    def read(self, address: int, length: int) -> bytes:
        """length bytes of main memory from address (wrapping at 64 KB)."""
        _check_range("address", address, 0, 0xFFFF)
        _check_range("length", length, 0, 0x10000)
        buffer = ctypes.create_string_buffer(length)
        _lib.GetMainMemoryBlock(address, buffer, length)
        return buffer.raw[:length]

    def write(self, address: int, data: bytes) -> None:
        """Write bytes (any bytes-like object) into main memory from address,
        wrapping at 64 KB. An int is a TypeError, not that many zeros."""
        _check_range("address", address, 0, 0xFFFF)
        data = _data("data", data)
        _check_range("length", len(data), 0, 0x10000)
        _lib.SetMainMemoryBlock(address, data, len(data))

    def read_video(self, offset: int = 0, length: int = 16384) -> bytes:
        _check_range("video offset", offset, 0, 16383)
        _check_range("length", length, 0, 16384)
        buffer = ctypes.create_string_buffer(length)
        _lib.GetVideoMemoryBlock(offset, buffer, length)
        return buffer.raw[:length]

    def write_video(self, offset: int, data: bytes) -> None:
        _check_range("video offset", offset, 0, 16383)
        data = _data("data", data)
        _check_range("length", len(data), 0, 16384)
        _lib.SetVideoMemoryBlock(offset, data, len(data))

    def port(self, index: int, value: Optional[int] = None) -> int:
        """The port latch cell; with value, set it first."""
        _check_range("port", index, 0, 255)
        if value is not None:
            _lib.SetPorts(index, _check_range("port value", value, 0, 255))
        return _lib.GetPorts(index)

    def flag(self, name: str, value: Optional[bool] = None) -> int:
        """Flag S, Z, 5, Ac, 3, P or C as 0 or 1; with value, set it first."""
        if not isinstance(name, str):
            raise TypeError("a flag name must be a str, not %s" % type(name).__name__)
        if name not in _FLAGS:
            raise ValueError("no flag %r; the flags are %s" % (name, ", ".join(_FLAGS)))
        if value is not None:
            getattr(_lib, "SetFlag" + name)(1 if value else 0)
        return getattr(_lib, "Flag" + name)()

    # ---- files and states
    def load(self, path: "os.PathLike[str] | str") -> bool:
        """Load a tape image, snapshot or memory dump. OSError when it is not taken."""
        path = _path(path)
        _lib.VokClearError()
        if not _lib.LoadFromFile(os.fsencode(path)):
            # The errno picks the subclass a Python caller expects (FileNotFoundError, ...).
            code = (errno.ENOENT if not os.path.lexists(path) else
                    errno.EISDIR if os.path.isdir(path) else errno.EINVAL)
            raise OSError(code, self._reason(path) or "not loaded", os.fspath(path))
        return True

    def _reason(self, path: Any) -> str:
        reason = self._failure()
        prefix = os.fsdecode(path) + ": "
        return reason[len(prefix):] if reason.startswith(prefix) else reason

    def save_snapshot(self, path: "os.PathLike[str] | str", variant: int = 0x31) -> None:
        """Write a snapshot (variant 0x01, 0x02, 0x31 or 0x32) under exactly the
        name given: no extension is added (the library's own writers and the
        window add ".VokLVE" to a name that does not end in it; loading goes by
        the file's contents, not its name). The file is replaced only once the
        new one is complete; an existing target that is not a regular file (a
        device, a pipe) is written into, never replaced. OSError on failure."""
        if isinstance(variant, bool) or not isinstance(variant, int):
            raise TypeError("the variant must be an integer, not %s" % type(variant).__name__)
        if variant not in (0x01, 0x02, 0x31, 0x32):
            raise ValueError("no snapshot variant %#x" % variant)
        self._save(path, 1, variant, SNAPSHOT_EXTENSION)

    def save_dump(self, path: "os.PathLike[str] | str", variant: int = 1) -> None:
        """Write a memory dump (variant 1..4) under exactly the name given, as
        save_snapshot does (the library would add ".Sav"). OSError on failure."""
        _check_range("dump variant", variant, 1, 4)
        self._save(path, 2, variant, DUMP_EXTENSION)

    def _save(self, path: Any, kind: int, variant: int, extension: str) -> None:
        target = _path(path)
        try:
            info: Optional[os.stat_result] = os.stat(target)
        except FileNotFoundError:
            info = None
        except OSError as error:
            raise OSError(error.errno, error.strerror, target) from None
        if info is not None and stat.S_ISDIR(info.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), target)
        regular = info is None or stat.S_ISREG(info.st_mode)
        # The library writes a name of its own beside the target (the same
        # file system, so the rename is atomic), or in the home for a target
        # that is written into.
        folder = os.path.dirname(os.path.abspath(target)) if regular else self.home
        for _ in range(100):
            scratch = os.path.join(folder, ".vokemu-save-%s%s" % (secrets.token_hex(6), extension))
            if not os.path.lexists(scratch) and not os.path.lexists(_library_name(scratch, extension)):
                break
        written = _library_name(scratch, extension)
        _lib.VokClearError()
        errors = len([m for m in self.messages if m[0] == 2])
        _lib.SaveToFile_(os.fsencode(scratch), kind, variant)
        failed = len([m for m in self.messages if m[0] == 2]) > errors or bool(self._failure())
        try:
            if failed or not os.path.isfile(written):
                raise OSError(errno.EIO, self._reason(scratch) or self._reason(written) or "not written",
                              target)
            if regular:
                os.replace(written, target)
            else:
                with open(written, "rb") as source, open(target, "wb") as out:
                    shutil.copyfileobj(source, out)
        except OSError as error:
            if error.filename != target:
                raise OSError(error.errno, error.strerror, target) from None
            raise
        finally:
            for leftover in {scratch, written}:
                try:
                    os.unlink(leftover)
                except OSError:
                    pass

    def save_state(self) -> bytes:
        """The whole machine as bytes, for load_state(): it then runs on
        exactly as it did after the save (no file is written)."""
        return self._raw_save_state()

    def _raw_save_state(self) -> bytes:
        size = _lib.VokStateSize()
        buffer = ctypes.create_string_buffer(size)
        written = _lib.VokSaveState(buffer, size)
        if written == 0:
            raise RuntimeError("the machine state was not saved: %s" % self._failure())
        return buffer.raw[:written]

    def load_state(self, state: bytes) -> None:
        """Put back a machine from save_state() (or a snapshot file's bytes,
        as earlier versions' save_state gave). Bytes that are neither raise
        ValueError, and the machine stays as it was."""
        data = _data("state", state)
        if data.startswith(b"VokLVEmu"):
            self._load_snapshot_bytes(data)
            return
        _lib.VokClearError()
        if not _lib.VokLoadState(data, len(data)):
            raise ValueError("no machine state: %s" % (self._failure() or "refused"))

    def _load_snapshot_bytes(self, data: bytes) -> None:
        path = os.path.join(self.home, ".state.VokLVE")
        with open(path, "wb") as f:
            f.write(data)
        try:
            self.load(path)
        except OSError as error:
            raise ValueError("no machine state: %s" % error.strerror) from None
        finally:
            os.unlink(path)

    # ---- keys and text
    def key_down(self, virtual_key: int, shift: int = 0) -> None:
        """Press a host key (virtual-key code); it reaches the keyboard at once."""
        _lib.MainFormEmuFormKeyDown(_check_range("key", virtual_key, 0, 0xFFFF),
                                    _check_range("shift", shift, 0, 7))

    def key_up(self, virtual_key: int) -> None:
        _lib.MainFormEmuFormKeyUp(_check_range("key", virtual_key, 0, 0xFFFF), 0)

    @staticmethod
    def key_code(name: str) -> int:
        """The virtual-key code of a key name of --keys ("space", "left", "a", ...)."""
        code = _KEY_CODES.get(name)
        if code is not None:
            return code
        if not isinstance(name, str):
            raise TypeError("a key name must be a str, not %s" % type(name).__name__)
        code = _lib.VokKeyCode(name.encode("ascii", errors="replace"))
        if code < 0:
            raise ValueError("no key named %r" % name)
        if len(_KEY_CODES) < 1024:
            _KEY_CODES[name] = code
        return code

    def press(self, name: str, frames: int = 2) -> None:
        """Hold the named key for that many frames of the frame loop, then let go."""
        code = self.key_code(name)
        _check_range("frames", frames, 1, 2 ** 32 - 1)
        _lib.MainFormEmuFormKeyDown(code, 0)
        try:
            if self._recording is not None:
                self._recording._step(frames)
            else:
                self._step_frames(frames)
        finally:
            _lib.MainFormEmuFormKeyUp(code, 0)

    def type_text(self, text: Union[str, bytes], variant: int = 0) -> None:
        """Type the text into the running ROM (newline or CR is Enter); the
        machine runs meanwhile. Variant 0 (the default) types as a person
        does, each key held until the ROM has read it, so nothing is lost
        while BASIC prints or scrolls; 1 and 2 are the clipboard paste's
        variants (1 paced by cycles, 2 waiting for the echo). Lower-case
        letters type as capitals, Cyrillic switches the alphabet; ValueError
        names characters the keyboard cannot type, RuntimeError tells that
        the computer stopped reading the keyboard before the end."""
        _check_range("variant", variant, 0, 2)
        if not isinstance(text, (str, bytes, bytearray)):
            raise TypeError("the text must be a str or bytes, not %s" % type(text).__name__)
        if isinstance(text, str):
            bad = []
            encoded = bytearray()
            for ch in text:
                try:
                    b = ch.encode("cp1251")
                except UnicodeEncodeError:
                    bad.append(ch)
                    continue
                if not _lib.VokTypable(b[0]):
                    bad.append(ch)
                encoded += b
            if bad:
                raise ValueError("cannot type %s" % ", ".join(sorted(set(map(repr, bad)))))
            data = bytes(encoded)
        else:
            data = bytes(text)
        errors = len([m for m in self.messages if m[0] == 2])
        if variant == 0:
            if b"\0" in data:
                raise ValueError("cannot type '\\x00'")
            if not _lib.VokTypeText(data):
                refused = [m[1] for m in self.messages if m[0] == 2][errors:]
                if refused:
                    raise ValueError(refused[-1])
                raise RuntimeError("the computer stopped reading the keyboard; the rest was not typed")
            return
        # The library refuses a text over its limit with an error in the
        # user's language, which becomes the exception.
        _lib.PasteString(data, variant)
        refused = [m[1] for m in self.messages if m[0] == 2][errors:]
        if refused:
            raise ValueError(refused[-1])

    def printed(self) -> str:
        """What the ROM has printed through its output routine since the last
        call (the TTY log; only code run by the paste or the frame loop prints
        there). Recording must be on: log_output()."""
        _lib.mPause()  # the pause command writes the log out
        _lib.mPause()
        path = os.path.join(self.home, "Log", "TTY.log")
        try:
            with open(path, "rb") as log:
                log.seek(self._log_read)
                data = log.read()
        except FileNotFoundError:
            data = b""
        self._log_read += len(data)
        return data.decode("cp1251", errors="replace")

    def log_output(self, on: bool = True) -> None:
        """Start (or stop) recording what the ROM prints, for printed()."""
        _lib.mLog(1 if on else 0)

    # ---- the screen and the window
    def screen(self) -> Screen:
        """The 256 x 256 picture as it stands now."""
        address = _lib.VokScreenRgb()
        if not address:
            raise RuntimeError("vokemu: %s" % (self._failure() or "the picture was refused"))
        return Screen(SCREEN_WIDTH, SCREEN_HEIGHT,
                      ctypes.string_at(address, SCREEN_WIDTH * SCREEN_HEIGHT * 3))

    def screen_text_lines(self) -> List[Tuple[int, int, str]]:
        """The rows of text on the screen, read by the ROM's own font, as
        (x, y, text): the pixel position of each row's first character and its
        text (Latin, Cyrillic, digits, signs; a cell of graphics or the cursor
        reads as '?')."""
        size = _lib.VokScreenText(None, 0)
        buffer = ctypes.create_string_buffer(size + 1)
        if _lib.VokScreenText(buffer, size + 1) != size:
            raise RuntimeError("vokemu: the screen changed while it was read")
        lines = []
        for line in buffer.value.decode("utf-8").splitlines():
            y, x, text = line.split(" ", 2)
            lines.append((int(x), int(y), text))
        return lines

    def screen_text(self) -> str:
        """The text on the screen, one line per row of text (see
        screen_text_lines for positions)."""
        return "\n".join(text for _, _, text in self.screen_text_lines())

    def _view(self, kind: str) -> Any:
        view = self._views.get(kind)
        if view is None:
            import numpy  # only the views need it
            address = {"rgb": _lib.VokScreenRgb, "index": _lib.VokScreenIndices,
                       "video": _lib.VokVideoMemory, "memory": _lib.VokMainMemory}[kind]()
            if not address:
                raise RuntimeError("vokemu: %s" % (self._failure() or "the view was refused"))
            size = {"rgb": 3 * SCREEN_WIDTH * SCREEN_HEIGHT, "index": SCREEN_WIDTH * SCREEN_HEIGHT,
                    "video": 16384, "memory": 0x10000}[kind]
            cells = numpy.ctypeslib.as_array((ctypes.c_uint8 * size).from_address(address))
            if kind == "rgb":
                view = cells.reshape(SCREEN_HEIGHT, SCREEN_WIDTH, 3)
            elif kind == "index":
                view = cells.reshape(SCREEN_HEIGHT, SCREEN_WIDTH)
            else:
                view = cells
            view.flags.writeable = False
            self._views[kind] = view
        return view

    def screen_array(self, copy: bool = False, indices: bool = False) -> Any:
        """The picture as a numpy array (needs numpy): shape (256, 256, 3),
        dtype uint8, R, G, B; with indices=True shape (256, 256) of the colour
        indices 0..3 before the palette (what the program drew, in whatever
        colours).

        Without copy it is a read-only view of the library's own picture, made
        once: no bytes are copied, and each call (or any later one) brings it
        up to date, so the same array shows the screen as of the latest
        screen_array() call. Keep a frame with copy=True (or .copy()). The
        buffer belongs to the loaded library and is never freed, so a view
        kept after close() still reads valid memory (the last picture); the
        methods themselves refuse a closed emulator."""
        if indices:
            _lib.VokScreenIndices()
            view = self._view("index")
        else:
            _lib.VokScreenRgb()
            view = self._view("rgb")
        return view.copy() if copy else view

    def video_memory(self, copy: bool = False) -> Any:
        """The 16 KB of video memory as a numpy uint8 array: a read-only view
        of the library's memory (always current), or a copy. Bytes: read_video()."""
        view = self._view("video")
        return view.copy() if copy else view

    @property
    def ram(self) -> Any:
        """The 64 KB of main memory as a read-only numpy uint8 view, always
        current (emu.ram[0xBE1D] costs no call into the library). Write with
        write() or emu.memory[...] = ..."""
        return self._view("memory")

    # ---- sound
    def capture_sound(self, rate: int = 44100) -> None:
        """Keep the sound of the frames run from now on (step_frames, press,
        type_text) as mono 16-bit samples at rate per second (8000..192000;
        0 stops); sound_samples() takes them."""
        if rate != 0:
            _check_range("sample rate", rate, 8000, 192000)
        if not _lib.VokSetSoundCapture(rate):
            raise ValueError(self._failure() or "no sample rate %d" % rate)
        self._sound_rate = rate

    @property
    def sound_rate(self) -> int:
        """The capture's samples per second; 0 when off."""
        return self._sound_rate

    def sound_samples(self) -> Any:
        """The samples captured since the last call, as a numpy int16 array
        (after step_frames(1): that frame's sound, about rate / 50 samples)."""
        import numpy
        count = _lib.VokSoundSamples(None, 0)
        out = numpy.empty(count, dtype=numpy.int16)
        if count:
            got = _lib.VokSoundSamples(out.ctypes.data_as(ctypes.POINTER(ctypes.c_int16)), count)
            out = out[:got]
        return out

    def record_video(self, path: "os.PathLike[str] | str", kind: str = "auto",
                     fps: Optional[int] = None) -> "VideoRecording":
        """Record the frames that step_frames and press run from now on, and
        their sound, until the recording's stop() (or the end of its with
        block). kind "video" writes one file under exactly that name with
        ffmpeg (Debian's ffmpeg; the container by the name's extension, e.g.
        .mp4, .mkv, .avi), replacing the target only once it is complete; "png"
        makes the folder path (new, or empty) with one PNG per frame
        (000000.png, ...) and sound.wav; "auto" is "video" when ffmpeg is
        installed, else "png"."""
        if self._recording is not None:
            raise RuntimeError("a recording is running; stop() it first")
        if kind not in ("auto", "video", "png"):
            raise ValueError("kind must be 'auto', 'video' or 'png', not %r" % (kind,))
        if fps is None:
            fps = _lib.GetFPSscreen() or 50
        _check_range("frames per second", fps, 1, 1000)
        recording = VideoRecording(self, _path(path), kind, fps)
        self._recording = recording
        return recording

    def save_png(self, path: "os.PathLike[str] | str") -> None:
        width, height, rgb = self.screen()
        _write_whole(_path(path), _png(width, height, rgb))

    def set_graphic_mode(self, width: int, height: int) -> None:
        """The window's drawing area (toolbar included), at most 4096 x 4096."""
        _lib.SetGraphicMode(_check_range("width", width, 1, 4096),
                            _check_range("height", height, 1, 4096))

    # ---- debugger
    def set_breakpoint(self, address, condition: str = "") -> None:
        """Stop before the instruction at address, when the condition holds
        ("A==3", "HL>=9000", "[BE1D]&80"; hexadecimal numbers). The machine then
        pauses; step_frames and guest calls end there. The address may also be
        a text as the debugger's fields take it: a label ("Draw"), a label with
        an offset ("Draw+2"), a source line ("game.asm:40") or hexadecimal
        digits. ValueError for a place or a condition that is not one."""
        if isinstance(address, str):
            if not _lib.VokSetBreakpointAt(address.encode("utf-8", errors="replace"),
                                           condition.encode("cp1251", errors="replace")):
                raise ValueError("breakpoint at %s: %s" % (address, self._failure() or condition))
            return
        address = _check_range("address", address, 0, 0xFFFF)
        if not _lib.VokSetBreakpoint(address, condition.encode("cp1251", errors="replace")):
            raise ValueError("breakpoint at %04X: %s" % (address, self._failure() or condition))

    def clear_breakpoint(self, address: int) -> None:
        _lib.VokClearBreakpoint(_check_range("address", address, 0, 0xFFFF))

    def clear_breakpoints(self) -> None:
        _lib.VokClearBreakpoints()

    def set_watchpoint(self, start: int, length: int = 1, kind: str = "w") -> None:
        """Stop after an instruction that reads ("r"), writes ("w") or either
        ("rw") a byte of start..start+length-1. Every instruction takes the
        single step while a watchpoint is set."""
        kinds = {"r": 1, "w": 2, "rw": 3}
        if kind not in kinds:
            raise ValueError("kind must be 'r', 'w' or 'rw', not %r" % (kind,))
        start = _check_range("start", start, 0, 0xFFFF)
        length = _check_range("length", length, 1, 0x10000)
        if not _lib.VokSetWatchpoint(start, length, kinds[kind]):
            raise ValueError("watchpoint: " + (self._failure() or "refused"))

    def clear_watchpoints(self) -> None:
        _lib.VokClearWatchpoints()

    @property
    def stop_reason(self) -> str:
        """Why the machine stopped last: "breakpoint C000", "watchpoint: write
        9000 00->FF at PC 0105", ...; "" before any stop."""
        return _lib.VokStopReason().decode("cp1251")

    @property
    def stopped(self) -> bool:
        """True while the machine stands at a breakpoint's or watchpoint's
        stop; pause(False) resumes it."""
        return bool(_lib.VokStopped())

    def show_views(self, assembler: Optional[bool] = None, memory: Optional[bool] = None,
                   registers: Optional[bool] = None) -> None:
        """Show or hide the assembler, memory and register windows."""
        if assembler is not None:
            _lib.SetAsmView(1 if assembler else 0)
        if memory is not None:
            _lib.SetMemoryView(1 if memory else 0)
        if registers is not None:
            _lib.SetRegisterAndFlagsView(1 if registers else 0)

    def about(self) -> str:
        """The window's title, as About shows it."""
        count = len(self.messages)
        _lib.mAbout()
        return self.messages[-1][1] if len(self.messages) > count else ""

    def process_messages(self) -> None:
        _lib.MainFormEmuApplicationProcessMessages()

    @property
    def closed(self) -> bool:
        """True after close() (or once the window was closed)."""
        return self._closed or bool(_lib.f_CloseForm())

    def wait_close(self) -> None:
        """Let the window work until the user closes it."""
        _lib.WaitClose()

    def close(self) -> None:
        """Close the window and remove a temporary home folder. Every method
        but close() and closed raises EmulatorClosedError afterwards; a new
        Emulator may then be made."""
        if self._closed:
            return
        self._check("close")
        try:
            if self._recording is not None:
                self._recording.stop()
        finally:
            self._closed = True
            _lib.VokSetSoundCapture(0)
            _lib.VokSetSoundHandler(_SOUND_HANDLER(), None)
            _lib.mExit()
            _lib.WaitClose()
            _lib.VokSetMessageHandler(_HANDLER(), None)
            self._discard_home()

    def export(self, ordinal: int, restype: Any, *argtypes: Any) -> Callable[..., Any]:
        """The export of an ordinal (1..164) as a ctypes function."""
        address = _lib.VokExportByOrdinal(ordinal)
        if not address:
            raise ValueError("no export has ordinal %d" % ordinal)
        return ctypes.CFUNCTYPE(restype, *argtypes)(address)

    def __enter__(self) -> "Emulator":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


class VideoRecording:
    """A recording of the frames an Emulator runs (Emulator.record_video).
    kind is "video" or "png" as chosen; path the file or folder; frames the
    frames recorded so far."""

    def __init__(self, emu: "Emulator", path: str, kind: str, fps: int):
        self._emu = emu
        self.path = path
        self.fps = fps
        self.frames = 0
        self._ffmpeg = shutil.which("ffmpeg")
        if kind == "auto":
            kind = "video" if self._ffmpeg else "png"
        if kind == "video" and not self._ffmpeg:
            raise RuntimeError("record_video: ffmpeg is not installed (Debian: apt install ffmpeg); "
                               "kind='png' writes PNG frames instead")
        self.kind = kind
        self._done = False
        if kind == "png":
            if os.path.lexists(path) and not (os.path.isdir(path) and not os.listdir(path)):
                raise FileExistsError(errno.EEXIST, "not a new or empty folder", path)
            os.makedirs(path, exist_ok=True)
            self._work = path
        else:
            if os.path.isdir(path):
                raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
            self._work = tempfile.mkdtemp(prefix="recording-", dir=emu.home)
            self._raw = open(os.path.join(self._work, "frames.rgb"), "wb")
        self._sound: List[bytes] = []
        self._rate = emu.sound_rate or 44100
        self._own_capture = emu.sound_rate == 0
        if self._own_capture:
            emu.capture_sound(self._rate)
        else:
            emu.sound_samples()  # from here on

    def _step(self, frames: int) -> int:
        done = 0
        while done < frames:
            # The sound of frames run otherwise (type_text) is not recorded,
            # as their pictures are not: the two stay in step.
            if _lib.VokSoundSamples(None, 0):
                self._emu.sound_samples()
            ran = self._emu._step_frames(1)
            if ran == 0:
                break
            done += ran
            self._frame()
        return done

    def _frame(self) -> None:
        picture = self._emu.screen_array()
        self._sound.append(self._emu.sound_samples().tobytes())
        if self.kind == "png":
            _write_whole(os.path.join(self._work, "%06d.png" % self.frames),
                         _png(SCREEN_WIDTH, SCREEN_HEIGHT, picture.tobytes()))
        else:
            self._raw.write(picture.tobytes())
        self.frames += 1

    def stop(self) -> None:
        """Ends the recording and writes the file (or the folder's sound.wav)."""
        if self._done:
            return
        self._done = True
        emu = self._emu
        emu._recording = None
        if self._own_capture:
            emu.capture_sound(0)
        try:
            import wave
            sound = os.path.join(self._work, "sound.wav")
            with wave.open(sound, "wb") as wav:
                wav.setnchannels(1)
                wav.setsampwidth(2)
                wav.setframerate(self._rate)
                wav.writeframes(b"".join(self._sound))
            if self.kind == "video":
                self._raw.close()
                self._encode(sound)
        finally:
            if self.kind == "video":
                self._raw.close()
                shutil.rmtree(self._work, ignore_errors=True)

    def _encode(self, sound: str) -> None:
        import subprocess
        base, extension = os.path.splitext(self.path)
        folder = os.path.dirname(os.path.abspath(self.path))
        scratch = os.path.join(folder, ".%s.%s%s" % (os.path.basename(base), secrets.token_hex(6),
                                                     extension or ".mkv"))
        command = [self._ffmpeg, "-nostdin", "-loglevel", "error", "-y",
                   "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (SCREEN_WIDTH, SCREEN_HEIGHT),
                   "-r", str(self.fps), "-i", os.path.join(self._work, "frames.rgb"),
                   "-i", sound, "-pix_fmt", "yuv420p", "-shortest"]
        if not extension:
            command += ["-f", "matroska"]
        result = subprocess.run(command + [scratch], capture_output=True, text=True)
        if result.returncode != 0 or not os.path.isfile(scratch):
            try:
                os.unlink(scratch)
            except OSError:
                pass
            raise OSError(errno.EIO, "ffmpeg failed: %s" % (result.stderr.strip() or result.returncode),
                          self.path)
        try:
            os.replace(scratch, self.path)
        except OSError as error:
            os.unlink(scratch)
            raise OSError(error.errno, error.strerror, self.path) from None

    def __enter__(self) -> "VideoRecording":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.stop()


# Every public method and property of Emulator refuses a closed emulator and a
# foreign thread before it calls into the library.
_UNGUARDED = {"close", "closed", "key_code"}


def _guarded(name: str, function: Callable[..., Any]) -> Callable[..., Any]:
    @functools.wraps(function)
    def call(self: "Emulator", *args: Any, **kwargs: Any) -> Any:
        self._check(name)
        return function(self, *args, **kwargs)
    return call


for _name, _member in list(vars(Emulator).items()):
    if _name.startswith("_") or _name in _UNGUARDED:
        continue
    if isinstance(_member, property):
        setattr(Emulator, _name, property(
            _guarded(_name, _member.fget) if _member.fget else None,
            _guarded(_name, _member.fset) if _member.fset else None,
            doc=_member.__doc__))
    elif callable(_member):
        setattr(Emulator, _name, _guarded(_name, _member))

for _name in _REGISTERS8 + _REGISTERS16:
    setattr(Emulator, _name, _register_property(_name))
