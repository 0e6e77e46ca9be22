"""Driving the PK-01 Lvov emulator from Python.

The package loads libvokemu.so.1 with ctypes (standard library only) and
wraps its exports in one class:

    from vokemu import Emulator
    with Emulator() as emu:        # offscreen by itself when there is no display
        emu.type_text("PRINT 2+3\\n")
        print(emu.printed())       # what the ROM printed meanwhile
        emu.press("space")         # a key held for two frames
        emu.step_frames(50)        # one second of the machine, as the window runs it
        width, height, rgb = emu.screen()

There is one emulated machine per process, and every call must come from the
thread that created the Emulator.

The library is looked for beside this package (an installed copy), then at
$VOKEMU_LIBRARY, then in the source tree's build/bin, then by the system's
loader ("libvokemu.so.1"). Its version must be the package's: a mismatch is an
ImportError naming both.

Failures are Python exceptions: a file that cannot be loaded or saved raises
OSError with the path and the library's reason (in the language of the
locale, as the library's messages: LANG=uk_UA.UTF-8 gives Ukrainian); values out of range (a
register, port, address or length), unknown flag or key names and text that
cannot be typed raise ValueError. Notices of the library (About, the paste's
progress) are collected in Emulator.messages.

ctypes rather than a compiled extension module: the library's interface is
plain C already, so there is nothing to build per Python version and no need
for python3-dev; any python3 loads it as it is.
"""

from __future__ import annotations

import ctypes
import errno
import os
import shutil
import struct
import tempfile
import zlib
from typing import Any, Callable, Iterator, List, NamedTuple, Optional, Tuple, Union

__version__ = "1.44"

__all__ = ["Emulator", "Memory", "Screen", "find_library", "library_version", "__version__",
           "SCREEN_WIDTH", "SCREEN_HEIGHT"]

SCREEN_WIDTH = 256
SCREEN_HEIGHT = 256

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
    "VokStateSize": (_u32, []),
    "VokSaveState": (_u32, [_bytes_in, _u32]),
    "VokLoadState": (_u8, [_bytes_in, _u32]),
    "VokScreenText": (_u32, [ctypes.c_char_p, _u32]),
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
            data = bytes(value)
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
        return getattr(_lib, getter)()

    def set_(self: "Emulator", value: int) -> None:
        getattr(_lib, setter)(_check_range("register " + name.upper(), value, 0, top))
    return property(get, set_, doc="register " + name.upper())


class Emulator:
    """The emulator started hosted in this process.

    home: the folder of the emulator's files (TTY log, snapshots); by default
    a fresh temporary folder, removed by close(). boot: reset the machine and
    run the ROM's start-up before returning.
    """

    _started = False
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

    def __init__(self, library: Optional[str] = None, home: Optional[str] = None,
                 boot: bool = True):
        if Emulator._started:
            raise RuntimeError("the emulator can be started once per process")
        if library is not None and os.path.realpath(library) != os.path.realpath(_library_path):
            raise ValueError("the package has loaded %s already" % _library_path)
        self._own_home = home is None
        self.home = tempfile.mkdtemp(prefix="vokemu-") if home is None else home
        os.environ["VOKEMU_HOME"] = self.home
        # Without a display the window is made offscreen rather than failing.
        if not (os.environ.get("QT_QPA_PLATFORM") or os.environ.get("DISPLAY") or
                os.environ.get("WAYLAND_DISPLAY")):
            os.environ["QT_QPA_PLATFORM"] = "offscreen"
        self._lib = _lib
        self.memory = Memory(self)
        #: (kind, text) of every message of the library: 0 information, 1 warning, 2 error.
        self.messages: List[Tuple[int, str]] = []
        self._handler = _HANDLER(self._on_message)
        _lib.VokSetMessageHandler(self._handler, None)
        self._log_read = 0
        self._closed = False
        Emulator._started = True
        if not _lib.InitDLL():
            raise RuntimeError("vokemu: the emulator's window cannot start: %s" % self._failure())
        if boot:
            self.reset()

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
        keys, sound, the tape, the picture), unpaced. Returns the frames run."""
        _check_range("frames", frames, 0, 2 ** 32 - 1)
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
        _check_range("address", address, 0, 0xFFFF)
        data = bytes(data)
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
        data = bytes(data)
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
        if name not in _FLAGS:
            raise ValueError("no flag %r; the flags are %s" % (name, ", ".join(_FLAGS)))
        if value is not None:
            getattr(_lib, "SetFlag" + name)(1 if value else 0)
        return getattr(_lib, "Flag" + name)()

    # ---- files and states
    def load(self, path: "os.PathLike[str] | str") -> bool:
        """Load a tape image, snapshot or memory dump. OSError when it is not taken."""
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
        """Write a snapshot (variant 0x01, 0x02, 0x31 or 0x32). OSError on failure."""
        if variant not in (0x01, 0x02, 0x31, 0x32):
            raise ValueError("no snapshot variant %#x" % variant)
        self._save(path, 1, variant)

    def save_dump(self, path: "os.PathLike[str] | str", variant: int = 1) -> None:
        """Write a memory dump (variant 1..4). OSError on failure."""
        _check_range("dump variant", variant, 1, 4)
        self._save(path, 2, variant)

    def _save(self, path: Any, kind: int, variant: int) -> None:
        _lib.VokClearError()
        errors = len([m for m in self.messages if m[0] == 2])
        _lib.SaveToFile_(os.fsencode(path), kind, variant)
        if len([m for m in self.messages if m[0] == 2]) > errors or self._failure():
            raise OSError(errno.EIO, self._reason(path) or "not written", os.fspath(path))

    def save_state(self) -> bytes:
        """The whole machine as bytes, for load_state(): it then runs on
        exactly as it did after the save (no file is written)."""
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
        data = bytes(state)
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
        code = _lib.VokKeyCode(name.encode("ascii", errors="replace"))
        if code < 0:
            raise ValueError("no key named %r" % name)
        return code

    def press(self, name: str, frames: int = 2) -> None:
        """Hold the named key for that many frames of the frame loop, then let go."""
        code = self.key_code(name)
        _check_range("frames", frames, 1, 2 ** 32 - 1)
        self.key_down(code)
        try:
            self.step_frames(frames)
        finally:
            self.key_up(code)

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
        pixels = (_u32 * (SCREEN_WIDTH * SCREEN_HEIGHT))()
        _lib.GetScreenBitmap(pixels)
        rgbx = bytes(pixels)
        rgb = bytearray(SCREEN_WIDTH * SCREEN_HEIGHT * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rgbx[0::4], rgbx[1::4], rgbx[2::4]
        return Screen(SCREEN_WIDTH, SCREEN_HEIGHT, bytes(rgb))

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

    def screen_array(self) -> Any:
        """The picture as a numpy array of shape (256, 256, 3), dtype uint8
        (needs numpy)."""
        import numpy  # only this method needs it
        width, height, rgb = self.screen()
        return numpy.frombuffer(rgb, dtype=numpy.uint8).reshape(height, width, 3).copy()

    def save_png(self, path: "os.PathLike[str] | str") -> None:
        width, height, rgb = self.screen()
        with open(path, "wb") as out:
            out.write(_png(width, height, rgb))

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
        return bool(_lib.f_CloseForm())

    def wait_close(self) -> None:
        """Let the window work until the user closes it."""
        _lib.WaitClose()

    def close(self) -> None:
        """Close the window and remove a temporary home folder."""
        if not self._closed:
            self._closed = True
            _lib.mExit()
            _lib.WaitClose()
            if self._own_home:
                shutil.rmtree(self.home, ignore_errors=True)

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


for _name in _REGISTERS8 + _REGISTERS16:
    setattr(Emulator, _name, _register_property(_name))
