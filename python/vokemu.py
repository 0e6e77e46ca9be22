"""Driving the PK-01 Lvov emulator from Python.

The binding loads libvokemu.so with ctypes (standard library only) and wraps
its exports in one class:

    from vokemu import Emulator
    emu = Emulator()          # the hosted window, offscreen if QT_QPA_PLATFORM says so
    emu.type_text("PRINT 2+3\\r")
    print(emu.printed())      # what the ROM printed meanwhile
    emu.save_png("screen.png")
    emu.close()

There is one emulated machine per process, and every call must come from the
thread that created the Emulator.

The library is found through $VOKEMU_LIBRARY, then beside this file in a build
folder (../build/bin), then by the system's loader ("libvokemu.so").

ctypes rather than a compiled extension module: the library's interface is
plain C already, so there is nothing to build per Python version and no need
for python3-dev; any python3 loads it as it is.
"""

import ctypes
import os
import shutil
import struct
import tempfile
import zlib

__all__ = ["Emulator", "find_library"]

SCREEN_WIDTH = 256
SCREEN_HEIGHT = 256

_u8, _u16, _u32, _i32, _u64 = (ctypes.c_uint8, ctypes.c_uint16, ctypes.c_uint32,
                               ctypes.c_int32, ctypes.c_uint64)
_text = ctypes.c_char_p
_text_out = ctypes.POINTER(ctypes.c_char_p)
_bytes_in = ctypes.c_void_p

# name: (result type, argument types), as the public header vokemu.h declares them.
_SIGNATURES = {
    "InitDLL": (None, []),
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
    "mExit": (None, []),
    "mPause": (None, []),
    "mLog": (None, [_u8]),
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
}
for _r in "ABCDEHLF":
    _SIGNATURES["GetRg" + _r] = (_u8, [])
    _SIGNATURES["SetRg" + _r] = (None, [_u8])
for _r in ("SP", "PC", "PSW"):
    _SIGNATURES["GetRg" + _r] = (_u16, [])
    _SIGNATURES["SetRg" + _r] = (None, [_u16])
for _r in ("BC", "DE", "HL"):
    _SIGNATURES["GetRg" + _r] = (_u16, [])
    _SIGNATURES["SetRg" + _r] = (None, [_u32])
for _f in ("S", "Z", "5", "Ac", "3", "P", "C"):
    _SIGNATURES["Flag" + _f] = (_u8, [])
    _SIGNATURES["SetFlag" + _f] = (None, [_u8])

_REGISTERS8 = ("a", "b", "c", "d", "e", "h", "l", "f")
_REGISTERS16 = ("sp", "pc", "bc", "de", "hl", "psw")


def find_library():
    """The path of libvokemu.so that the binding loads."""
    explicit = os.environ.get("VOKEMU_LIBRARY")
    if explicit:
        return explicit
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.join(here, "..", "build", "bin", "libvokemu.so")
    if os.path.exists(built):
        return os.path.abspath(built)
    return "libvokemu.so"


def _png(width, height, rgb_rows):
    """A PNG file (8-bit RGB) of the given rows, each width * 3 bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rgb_rows)  # filter 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def _register_property(name):
    getter = "GetRg" + name.upper()
    setter = "SetRg" + name.upper()
    return property(lambda self: getattr(self._lib, getter)(),
                    lambda self, value: getattr(self._lib, setter)(value),
                    doc="register " + name.upper())


class Emulator:
    """The emulator started hosted in this process.

    home: the folder of the emulator's files (TTY log, snapshots); by default
    a fresh temporary folder, removed by close(). boot: reset the machine and
    run the ROM's start-up before returning.
    """

    _started = False

    def __init__(self, library=None, home=None, boot=True):
        if Emulator._started:
            raise RuntimeError("the emulator can be started once per process")
        self._own_home = home is None
        self.home = tempfile.mkdtemp(prefix="vokemu-") if home is None else home
        os.environ["VOKEMU_HOME"] = self.home
        self._lib = ctypes.CDLL(library or find_library())
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(self._lib, name)
            function.restype = restype
            function.argtypes = argtypes
        self._log_read = 0
        self._closed = False
        Emulator._started = True
        self._lib.InitDLL()
        if boot:
            self.reset()

    # ---- running guest code
    def reset(self):
        """Reset and boot the ROM unpaced until it waits for a key (PC = 0xD7D9)."""
        self._lib.QuickResetCompAndRetRgPCD7D9()

    def run(self, instructions, paced=False):
        """Execute that many instructions (at least one)."""
        if instructions < 0:
            raise ValueError("a negative number of instructions")
        if paced:
            self._lib.RunAndRetCom(instructions)
        else:
            self._lib.QuickRunAndRetCom(instructions)

    def run_until(self, address, paced=False):
        """Execute until the program counter is at address after an instruction."""
        if paced:
            self._lib.RunAndRetRgPC(address & 0xFFFF)
        else:
            self._lib.QuickRunAndRetRgPC(address & 0xFFFF)

    def call(self, address):
        """Call the routine at address, as a CALL would, until it returns."""
        self._lib.CallInMemLV(address & 0xFFFF)

    # ---- memory and ports
    def read(self, address, length):
        """length bytes of main memory from address (wrapping at 64 KB)."""
        buffer = ctypes.create_string_buffer(length)
        self._lib.GetMainMemoryBlock(address & 0xFFFF, buffer, length)
        return buffer.raw

    def write(self, address, data):
        data = bytes(data)
        self._lib.SetMainMemoryBlock(address & 0xFFFF, data, len(data))

    def read_video(self, offset=0, length=16384):
        buffer = ctypes.create_string_buffer(length)
        self._lib.GetVideoMemoryBlock(offset & 0xFFFF, buffer, length)
        return buffer.raw

    def write_video(self, offset, data):
        data = bytes(data)
        self._lib.SetVideoMemoryBlock(offset & 0xFFFF, data, len(data))

    def port(self, index, value=None):
        """The port latch cell; with value, set it first."""
        if value is not None:
            self._lib.SetPorts(index, value)
        return self._lib.GetPorts(index)

    def flag(self, name, value=None):
        """Flag S, Z, 5, Ac, 3, P or C as 0 or 1; with value, set it first."""
        if value is not None:
            getattr(self._lib, "SetFlag" + name)(1 if value else 0)
        return getattr(self._lib, "Flag" + name)()

    # ---- files, keys, text
    def load(self, path):
        """Load a tape image, snapshot or memory dump; True when it was taken."""
        return bool(self._lib.LoadFromFile(os.fsencode(path)))

    def save_snapshot(self, path):
        self._lib.SaveToFile_(os.fsencode(path), 1, 0x31)

    def type_text(self, text, variant=1):
        """Type the text into the running ROM (newline or CR is Enter); the
        machine runs meanwhile. Variant 1 is paced by cycles, 2 waits for the echo."""
        if isinstance(text, str):
            text = text.encode("cp1251", errors="replace")
        self._lib.PasteString(text, variant)

    def key_down(self, virtual_key, shift=0):
        self._lib.MainFormEmuFormKeyDown(virtual_key, shift)

    def key_up(self, virtual_key):
        self._lib.MainFormEmuFormKeyUp(virtual_key, 0)

    def printed(self):
        """What the ROM has printed through its output routine since the last
        call (the TTY log; only code run by the paste or the frame loop prints
        there). Recording must be on: log_output()."""
        self._lib.mPause()  # the pause command writes the log out
        self._lib.mPause()
        path = os.path.join(self.home, "Log", "TTY.log")
        try:
            with open(path, "rb") as log:
                log.seek(self._log_read)
                data = log.read()
        except FileNotFoundError:
            data = b""
        self._log_read += len(data)
        return data.decode("cp1251", errors="replace")

    def log_output(self, on=True):
        """Start (or stop) recording what the ROM prints, for printed()."""
        self._lib.mLog(1 if on else 0)

    # ---- the screen
    def screen(self):
        """The 256 x 256 picture: bytes R, G, B, 255 per pixel, row by row."""
        pixels = (_u32 * (SCREEN_WIDTH * SCREEN_HEIGHT))()
        self._lib.GetScreenBitmap(pixels)
        return bytes(pixels)

    def save_png(self, path):
        rgbx = self.screen()
        rows = []
        stride = SCREEN_WIDTH * 4
        for y in range(SCREEN_HEIGHT):
            row = rgbx[y * stride:(y + 1) * stride]
            rgb = bytearray(SCREEN_WIDTH * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[0::4], row[1::4], row[2::4]
            rows.append(bytes(rgb))
        with open(path, "wb") as out:
            out.write(_png(SCREEN_WIDTH, SCREEN_HEIGHT, rows))

    # ---- the window
    def process_messages(self):
        self._lib.MainFormEmuApplicationProcessMessages()

    @property
    def closed(self):
        return bool(self._lib.f_CloseForm())

    def wait_close(self):
        """Let the window work until the user closes it."""
        self._lib.WaitClose()

    def close(self):
        """Close the window and remove a temporary home folder."""
        if not self._closed:
            self._closed = True
            self._lib.mExit()
            self._lib.WaitClose()
            if self._own_home:
                shutil.rmtree(self.home, ignore_errors=True)

    def export(self, ordinal, restype, *argtypes):
        """The export of an ordinal (1..164) as a ctypes function."""
        address = self._lib.VokExportByOrdinal(ordinal)
        if not address:
            raise ValueError("no export has ordinal %d" % ordinal)
        return ctypes.CFUNCTYPE(restype, *argtypes)(address)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


for _name in _REGISTERS8 + _REGISTERS16:
    setattr(Emulator, _name, _register_property(_name))
