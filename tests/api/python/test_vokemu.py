"""The Python binding over the real library, in one hosted emulator (one
machine per process)."""

import ctypes
import os
import struct
import tempfile
import unittest
import zlib

from vokemu import Emulator

# The real programs of the shared data folder; $VOKEMU_SHARED_DIR, when set,
# names the folder at run time. Without it the tests that need it are skipped.
_SHARED = os.environ.get("VOKEMU_SHARED_DIR", "")
SOFTWARE = os.path.join(_SHARED, "software") if _SHARED else os.environ.get("VOKEMU_SOFTWARE", "")
if not os.path.isdir(SOFTWARE):
    SOFTWARE = ""


class BindingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.emu = Emulator()

    @classmethod
    def tearDownClass(cls):
        home = cls.emu.home
        cls.emu.close()
        assert cls.emu.closed
        assert not os.path.exists(home)  # the temporary home went with it

    def setUp(self):
        self.emu.reset()

    def test_boot_leaves_the_rom_waiting_for_a_key(self):
        self.assertEqual(self.emu.pc, 0xD7D9)

    def test_registers_are_properties(self):
        emu = self.emu
        emu.bc = 0x1234
        self.assertEqual((emu.b, emu.c, emu.bc), (0x12, 0x34, 0x1234))
        emu.hl = 0xBEEF
        self.assertEqual((emu.h, emu.l), (0xBE, 0xEF))
        emu.a = 0x5A
        self.assertEqual(emu.psw >> 8, 0x5A)
        self.assertEqual(emu.flag("C", 1), 1)
        self.assertEqual(emu.flag("C", 0), 0)

    def test_memory_is_bytes_and_wraps(self):
        emu = self.emu
        emu.write(0xBFFE, b"\x01\x02")
        self.assertEqual(emu.read(0xBFFE, 2), b"\x01\x02")
        emu.write(0x9000, bytes(range(16)))
        self.assertEqual(emu.read(0x9000, 16), bytes(range(16)))
        self.assertEqual(emu.read(0xFFFF, 2)[1:], emu.read(0x0000, 1))
        emu.write_video(16383, b"\xAA\x55")  # the second byte lands at offset 0
        self.assertEqual(emu.read_video(0, 1), b"\x55")
        self.assertEqual(len(emu.read_video()), 16384)

    def test_call_and_counted_runs(self):
        emu = self.emu
        emu.write(0x9000, bytes([0x3E, 0x07, 0x87, 0xC9]))  # MVI A,7; ADD A; RET
        sp = emu.sp
        emu.call(0x9000)
        self.assertEqual((emu.a, emu.pc, emu.sp), (14, 0x8003, sp))
        emu.write(0x9100, bytes(4))
        emu.pc = 0x9100
        emu.run(0)
        self.assertEqual(emu.pc, 0x9101)
        emu.run(2, paced=True)
        self.assertEqual(emu.pc, 0x9103)
        emu.write(0x9200, bytes([0x3C, 0xC3, 0x00, 0x92]))  # INR A; JMP 9200
        emu.a = 0
        emu.pc = 0x9200
        emu.run_until(0x9200)
        self.assertEqual(emu.a, 1)
        with self.assertRaises(ValueError):
            emu.run(-1)

    def test_typed_text_is_printed(self):
        self.emu.log_output()
        # Typed as a person types (the default), and pasted.
        cases = ((0, '10 PRINT "NAT";2+3\nRUN\n', "NAT 5"), (1, "PRINT 6*7\n", " 42"))
        for variant, text, shown in cases:
            with self.subTest(variant=variant):
                self.emu.printed()
                self.emu.type_text(text, variant)
                self.assertIn(shown, self.emu.printed())

    @unittest.skipUnless(SOFTWARE, "the shared data folder's software/ is absent")
    def test_load_a_real_program(self):
        path = os.path.join(SOFTWARE, "xdev-demolvov.lvt")
        with open(path, "rb") as f:
            run = struct.unpack_from("<H", f.read(22), 20)[0]
        self.assertTrue(self.emu.load(path))
        self.assertEqual(self.emu.pc, run)
        with self.assertRaises(FileNotFoundError):
            self.emu.load(path + ".missing")

    def test_screen_as_png(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "screen.png")
            self.emu.save_png(path)
            with open(path, "rb") as f:
                png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack_from(">II", png, 16)
        self.assertEqual((width, height), (256, 256))
        start = png.index(b"IDAT") + 4
        length = struct.unpack_from(">I", png, start - 8)[0]
        raw = zlib.decompress(png[start:start + length])
        self.assertEqual(len(raw), 256 * (1 + 256 * 3))
        width, height, rgb = self.emu.screen()
        self.assertEqual((width, height, len(rgb)), (256, 256, 256 * 256 * 3))

    def test_exports_by_ordinal(self):
        out = ctypes.c_char_p()
        for ordinal in (39, 58):  # both copies of ZERKALKA
            zerkalka = self.emu.export(ordinal, None, ctypes.c_char_p,
                                       ctypes.POINTER(ctypes.c_char_p))
            zerkalka(b"abc", ctypes.byref(out))
            self.assertEqual(out.value, b"cba")
        with self.assertRaises(ValueError):
            self.emu.export(165, None)


if __name__ == "__main__":
    unittest.main()
