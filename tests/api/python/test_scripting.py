"""The package as scripts and automated players use it: errors as Python
exceptions, keys by name through the frame loop, the machine state in memory,
memory as a sequence. One hosted emulator for the module (one per process)."""

import os
import signal
import tempfile
import unittest

from vokemu import Emulator

_SHARED = os.environ.get("VOKEMU_SHARED_DIR", "")
SOFTWARE = os.path.join(_SHARED, "software") if _SHARED else os.environ.get("VOKEMU_SOFTWARE", "")
if not os.path.isdir(SOFTWARE):
    SOFTWARE = ""

try:
    import numpy
except ImportError:
    numpy = None


def setUpModule():
    global emu
    emu = Emulator()


def tearDownModule():
    emu.close()


class Errors(unittest.TestCase):
    def setUp(self):
        emu.reset()

    def test_refused_loads_raise_oserror_with_path_and_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [("/dev/null", OSError), (folder, IsADirectoryError),
                     (os.path.join(folder, "missing.lvt"), FileNotFoundError)]
            for path, error in cases:
                with self.subTest(path=path):
                    with self.assertRaises(error) as caught:
                        emu.load(path)
                    self.assertEqual(caught.exception.filename, path)
                    self.assertTrue(caught.exception.strerror)

    def test_a_failed_save_raises_at_once(self):
        with self.assertRaises(OSError) as caught:
            emu.save_snapshot("/nonexistent/x.VokLVE")
        self.assertEqual(caught.exception.filename, "/nonexistent/x.VokLVE")
        self.assertIn("No such file", caught.exception.strerror)
        with tempfile.TemporaryDirectory() as folder:
            emu.save_snapshot(os.path.join(folder, "good.VokLVE"))  # the next one works

    def test_values_out_of_range_are_refused_not_truncated(self):
        pc = emu.pc
        cases = [
            lambda: setattr(emu, "a", 256), lambda: setattr(emu, "pc", -1),
            lambda: setattr(emu, "hl", 0x10000), lambda: emu.port(256),
            lambda: emu.port(0xC1, 300), lambda: emu.read(0x10000, 1),
            lambda: emu.read(0, 0x10001), lambda: emu.run_until(0x10000),
            lambda: emu.call(-5), lambda: emu.memory.__getitem__(0x10000),
            lambda: emu.memory.__setitem__(0x9000, 256),
            lambda: emu.memory.__setitem__(slice(0x9000, 0x9004), b"12"),
            lambda: emu.flag("Q"), lambda: emu.press("nokey"),
            lambda: emu.set_graphic_mode(5000, 256), lambda: emu.run(-1),
        ]
        for i, case in enumerate(cases):
            with self.subTest(case=i):
                with self.assertRaises(ValueError):
                    case()
        self.assertEqual(emu.pc, pc)

    def test_text_that_cannot_be_typed_names_its_characters(self):
        with self.assertRaises(ValueError) as caught:
            emu.type_text("PRINT \u263A\u00E9")
        self.assertIn("\u263A", str(caught.exception))
        self.assertIn("\u00E9", str(caught.exception))
        emu.type_text("\u043f\u0440\u0438\u0432\u0435\u0442\n")  # lower-case Cyrillic types as capitals

    def test_messages_reach_the_script(self):
        title = emu.about()
        self.assertTrue(title)
        self.assertEqual(emu.messages[-1], (0, title))

    def test_ctrl_c_interrupts_a_long_run(self):
        def interrupt(*_):
            raise KeyboardInterrupt
        previous = signal.signal(signal.SIGALRM, interrupt)
        try:
            signal.setitimer(signal.ITIMER_REAL, 0.2)
            with self.assertRaises(KeyboardInterrupt):
                emu.run(10 ** 12)  # hours of the machine, were it not for the slices
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, previous)


class Debugger(unittest.TestCase):
    def setUp(self):
        emu.reset()
        emu.clear_breakpoints()
        emu.clear_watchpoints()

    def tearDown(self):
        emu.clear_breakpoints()
        emu.clear_watchpoints()
        emu.pause(False)

    def test_a_conditional_breakpoint_stops_the_frame_loop(self):
        emu.memory[0x9000:0x9004] = b"\x3C\xC3\x00\x90"  # INR A; JMP 9000
        emu.pc = 0x9000
        emu.a = 0
        emu.set_breakpoint(0x9001, "A==10")
        emu.step_frames(3)
        self.assertEqual((emu.pc, emu.a), (0x9001, 0x10))
        self.assertEqual(emu.stop_reason, "breakpoint 9001 (A==10)")
        # The place as the debugger's fields take it: here hexadecimal text.
        emu.clear_breakpoints()
        emu.pc = 0x9000
        emu.a = 0
        emu.set_breakpoint("9001h", "A==3")
        emu.pause(False)  # the stop above paused it
        emu.step_frames(3)
        self.assertEqual((emu.pc, emu.a), (0x9001, 0x03))
        for bad in [lambda: emu.set_breakpoint(0x9001, "A=="),
                    lambda: emu.set_breakpoint("NoSuchLabel"),
                    lambda: emu.set_breakpoint("game.asm:12"),
                    lambda: emu.set_breakpoint(0x10000),
                    lambda: emu.set_breakpoint(0x9001, "A==\u2603"),
                    lambda: emu.set_watchpoint(0x9000, 1, "x"),
                    lambda: emu.set_watchpoint(0x9000, 0)]:
            with self.assertRaises(ValueError):
                bad()

    def test_a_write_watchpoint_stops_after_the_store(self):
        emu.memory[0x9000:0x9007] = b"\x00\x32\x00\x91\x00\x00\x00"  # NOP; STA 9100; NOPs
        emu.memory[0x9100] = 0
        emu.pc = 0x9000
        emu.a = 0x5A
        emu.set_watchpoint(0x9100, 1, "w")
        emu.step_frames(1)
        self.assertEqual(emu.pc, 0x9004)
        self.assertEqual(emu.stop_reason, "watchpoint: write 9100 00->5A at PC 9001")


class Scripting(unittest.TestCase):
    def setUp(self):
        emu.reset()

    def test_keys_by_name_type_into_basic(self):
        emu.step_frames(50)  # the ROM prints its banner first
        emu.log_output()
        emu.printed()
        for key in ["p", "r", "i", "n", "t", "space", "4", "2", "enter"]:
            emu.press(key)
        emu.step_frames(10)
        self.assertIn(" 42", emu.printed())
        emu.log_output(False)

    def test_memory_is_a_sliceable_sequence(self):
        emu.memory[0x9000:0x9004] = b"\x3E\x07\x87\xC9"
        self.assertEqual(emu.memory[0x9000:0x9004], b"\x3E\x07\x87\xC9")
        self.assertEqual(emu.memory[0x9001], 0x07)
        emu.memory[0x9001] = 9
        emu.call(0x9000)
        self.assertEqual(emu.a, 18)
        self.assertEqual(len(emu.memory), 65536)
        self.assertEqual(emu.memory[-1], emu.memory[0xFFFF])

    def test_state_round_trip(self):
        emu.step_frames(20)
        state = emu.save_state()
        registers = (emu.pc, emu.sp, emu.psw, emu.bc, emu.de, emu.hl)
        memory = emu.memory[0:0x10000]
        video = emu.read_video()
        emu.memory[0x9000:0x9010] = bytes(16)
        emu.pc = 0x1234
        emu.step_frames(20)
        emu.load_state(state)
        self.assertEqual((emu.pc, emu.sp, emu.psw, emu.bc, emu.de, emu.hl), registers)
        self.assertEqual(emu.memory[0:0x10000], memory)
        self.assertEqual(emu.read_video(), video)
        with self.assertRaises(ValueError):
            emu.load_state(b"no machine")

    @unittest.skipUnless(SOFTWARE, "the shared data folder's software/ is absent")
    def test_a_loaded_state_replays_the_game_exactly(self):
        emu.load(os.path.join(SOFTWARE, "aerocobra.sav"))
        emu.step_frames(30)
        emu.press("space", frames=5)
        saved = emu.save_state()

        def machine(state):
            # The state without the frame counter: the hosted window's own
            # timer counts frames by the host's clock too, to pace the paced
            # calls, whether or not the machine runs them.
            at = 16
            while at < len(state):
                tag, length = state[at:at + 4], int.from_bytes(state[at + 4:at + 8], "little")
                if tag == b"TIME":
                    counters = at + 8 + 12
                    return state[:counters] + bytes(16) + state[counters + 16:]
                at += 8 + length
            return state

        def play():
            # Five frames with a key held and let go: the state and picture of each.
            out = []
            for name in ("right", None, "left", None, None):
                if name:
                    emu.press(name, frames=1)
                else:
                    emu.step_frames(1)
                out.append((machine(emu.save_state()), emu.screen()))
            return out

        straight = play()
        for k in range(0, 21, 4):
            with self.subTest(run_on=k):
                emu.step_frames(k)
                emu.load_state(saved)
                self.assertEqual(emu.save_state(), saved)
                self.assertTrue(play() == straight)
        # Loads over loads do not drift.
        emu.load_state(saved)
        for _ in range(5):
            emu.load_state(emu.save_state())
        self.assertTrue(play() == straight)
        # The bytes of a snapshot file, as save_state gave them before, still load.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "s.VokLVE")
            emu.load_state(saved)
            emu.save_snapshot(path)
            with open(path, "rb") as f:
                snapshot = f.read()
        emu.step_frames(3)
        emu.load_state(snapshot)
        self.assertEqual(emu.save_state(), saved)
        # A state cut short is refused and leaves the machine as it was.
        before = emu.save_state()
        with self.assertRaises(ValueError):
            emu.load_state(saved[:-1])
        self.assertEqual(emu.save_state(), before)

    @unittest.skipUnless(SOFTWARE, "the shared data folder's software/ is absent")
    def test_a_game_answers_a_key_through_the_frame_loop(self):
        emu.load(os.path.join(SOFTWARE, "aerocobra.sav"))
        emu.step_frames(50)
        before = emu.screen()
        emu.step_frames(50)
        self.assertEqual(emu.screen(), before)  # its title waits for a key
        emu.press("space", frames=5)
        emu.step_frames(50)
        after = emu.screen()
        changed = sum(1 for i in range(0, len(after.rgb), 3)
                      if after.rgb[i:i + 3] != before.rgb[i:i + 3])
        self.assertGreater(changed, 1000)
        if numpy is not None:
            picture = emu.screen_array()
            self.assertEqual(picture.shape, (256, 256, 3))
            self.assertEqual(picture.tobytes(), after.rgb)


if __name__ == "__main__":
    unittest.main()


class ScreenText(unittest.TestCase):
    """The screen read by the ROM's font, on real BASIC screens and a game's."""

    def setUp(self):
        emu.reset()
        emu.step_frames(100)

    def test_basic_screens_in_both_alphabets(self):
        cases = [('10 PRINT "NAT";2+3\nRUN\n', "NAT 5"),
                 ('PRINT "ПРИВЕТ МАМА";7\n', "ПРИВЕТ МАМА 7"),
                 ('PRINT "ЛЬВIВ-2 (ЧЩЖ)"\n', "ЛЬВIВ-2 (ЧЩЖ)")]
        for typed, shown in cases:
            with self.subTest(typed=typed):
                emu.type_text(typed, 2)
                emu.step_frames(20)
                texts = [text for _, _, text in emu.screen_text_lines()]
                self.assertIn(shown, texts)
                self.assertIn(shown, emu.screen_text().split("\n"))
        # The positions are the cells' pixels on the ROM's grid.
        lines = emu.screen_text_lines()
        self.assertIn((50, 25, "BASIC 2.0  ПК-01 'ЛЬВIВ'"), lines)
        self.assertTrue(all((x - 2) % 6 == 0 and (y - 7) % 9 == 0 for x, y, _ in lines))

    @unittest.skipUnless(SOFTWARE, "the shared data folder's software/ is absent")
    def test_a_games_graphics_read_as_placeholders(self):
        emu.load(os.path.join(SOFTWARE, "aerocobra.sav"))
        emu.step_frames(300)
        lines = emu.screen_text_lines()
        self.assertEqual(lines[-1][2], "(С) ЧИСТЯКОВ А.С. 1990")
        # Above the title line is the picture: placeholders, no letters.
        for _, _, text in lines[:-1]:
            self.assertEqual(set(text) - {"?", " "}, set(), text)
