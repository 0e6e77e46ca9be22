"""The failures a user meets first, in each interface language: the headless
runner, the tape tools and the Python package, run as a user runs them under
LANG=C.UTF-8, uk_UA.UTF-8 and ru_RU.UTF-8, and in the original program's texts.

Arguments: the vokemu program, tapedasm, tapedasm0, KLEMB, libvokemu.so.1, lvasm,
lvtwav.
"""
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

VOKEMU, TAPEDASM, TAPEDASM0, KLEMB, LIBRARY, LVASM, LVTWAV = sys.argv[1:8]
PACKAGE = os.path.join(os.path.dirname(__file__), "..", "..", "python")
CYRILLIC = re.compile("[\u0400-\u04FF]")

# A word or two that only that language's text of the failure has.
LOCALES = {
    "C.UTF-8": {"missing": "no such file", "format": "not a tape image", "two": "one file at a time",
                "folder": "folder", "long": "longer than 48000", "open": "Cannot open",
                "machine code": "not a tape image of machine code", "klemb": "KLEMB header",
                "no input": "No file was named", "system missing": "No such file or directory",
                "system folder": "Is a directory", "bad source": "bad label",
                "one source": "one source file only", "neither": "neither a tape image nor a sound file",
                "two files": "needs an input and an output file", "usage": "for more information"},
    "uk_UA.UTF-8": {"missing": "такого файлу немає", "format": "це не образ стрічки",
                    "two": "лише один файл", "folder": "це тека", "long": "48000 символів",
                    "open": "Не вдалося відкрити", "machine code": "з машинним кодом",
                    "klemb": "заголовком KLEMB", "no input": "не вказано файл",
                    "system missing": "Немає такого файлу чи теки", "system folder": "Це тека",
                    "bad source": "хибна мітка", "one source": "лише один файл програми",
                    "neither": "не образ стрічки і не звуковий файл",
                    "two files": "потрібні вхідний і вихідний файли", "usage": "Докладніше"},
    "ru_RU.UTF-8": {"missing": "такого файла нет", "format": "это не образ ленты",
                    "two": "только один файл", "folder": "это папка", "long": "48000 символов",
                    "open": "Не удалось открыть", "machine code": "с машинным кодом",
                    "klemb": "заголовком KLEMB", "no input": "не указан файл",
                    "system missing": "Нет такого файла или папки", "system folder": "Это папка",
                    "bad source": "неверная метка", "one source": "только один исходный файл",
                    "neither": "не образ ленты и не звуковой файл",
                    "two files": "нужны входной и выходной файлы", "usage": "Подробнее"},
}


def run(program, args, folder, locale=None, language=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "VOKEMU_LANGUAGE")}
    env.update(QT_QPA_PLATFORM="offscreen", VOKEMU_HOME=folder)
    if locale:
        env["LANG"] = locale
    if language:
        env["VOKEMU_LANGUAGE"] = language
    result = subprocess.run([program] + args, cwd=folder, env=env, capture_output=True, timeout=120)
    return result.returncode, result.stderr.decode("utf-8")


class Files:
    """The fixtures: a missing file, a text file, a folder, a paste too long;
    one of them with a Cyrillic name, which must come out as written."""

    def __init__(self, folder):
        self.folder = folder
        self.missing = os.path.join(folder, "немає.lvt")
        self.junk = os.path.join(folder, "notes.lvt")
        with open(self.junk, "w") as f:
            f.write("10 PRINT 1\n")
        self.directory = os.path.join(folder, "games.lvt")
        os.mkdir(self.directory)
        self.long = os.path.join(folder, "long.txt")
        with open(self.long, "w") as f:
            f.write("A" * 48001)
        # Past any paste in any encoding: refused unread, with the same words.
        self.huge = os.path.join(folder, "huge.txt")
        with open(self.huge, "w") as f:
            f.write("A" * 300000)


class Languages(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.files = Files(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def check(self, text, locale, word, name):
        self.assertIn(LOCALES[locale][word], text)
        if name:
            self.assertIn(name, text)
        if locale == "C.UTF-8":
            without_names = text
            for n in (self.files.missing, self.files.junk, self.files.directory, self.files.long, self.files.huge):
                without_names = without_names.replace(n, "")
            self.assertIsNone(CYRILLIC.search(without_names), text)

    def test_headless_runner(self):
        f = self.files
        cases = [
            ("missing", [f.missing], f.missing),
            ("format", [f.junk], f.junk),
            ("two", [f.junk, f.missing], f.missing),
            ("folder", [f.directory], f.directory),
            ("long", ["--frames", "1", "--paste-file", f.long], f.long),
            ("long", ["--frames", "1", "--paste-file", f.huge], f.huge),
        ]
        for locale in LOCALES:
            for word, args, name in cases:
                with self.subTest(locale=locale, case=word):
                    status, text = run(VOKEMU, ["--headless"] + args, f.folder, locale)
                    self.assertNotEqual(status, 0)
                    self.check(text, locale, word, name)
                    self.assertEqual(text.count(name), 1, "named once: " + text)

    def test_tools(self):
        f = self.files
        # The program, what it says, its arguments, the file it names, its exit
        # status, the words of its second line (a usage error's hint) if any.
        cases = [
            (TAPEDASM, "open", [f.missing], f.missing, 1, None),
            (TAPEDASM0, "machine code", [f.junk], f.junk, 1, None),
            (TAPEDASM, "folder", [f.directory], f.directory, 1, None),
            (KLEMB, "klemb", [f.junk], f.junk, 1, None),
            (KLEMB, "no input", [], "_res.KLEMB", 1, None),
            (LVASM, "system missing", [f.missing], f.missing, 1, None),
            (LVASM, "system folder", [f.directory], f.directory, 1, None),
            (LVASM, "bad source", [f.junk, "-o", "out.bin"], f.junk + ":1:", 1, None),
            (LVASM, "one source", [f.junk, f.missing], None, 2, "usage"),
            (LVTWAV, "missing", [f.missing, "out.wav"], f.missing, 1, None),
            (LVTWAV, "neither", ["/dev/zero", "out.wav"], "/dev/zero", 1, None),
            (LVTWAV, "system folder", [f.directory, "out.wav"], f.directory, 1, None),
            (LVTWAV, "two files", [f.junk], None, 2, "usage"),
        ]
        for locale in LOCALES:
            for program, word, args, name, code, second in cases:
                with self.subTest(locale=locale, program=os.path.basename(program), case=word):
                    status, text = run(program, args, f.folder, locale)
                    self.assertEqual(status, code, text)
                    lines = text.strip().splitlines()
                    self.check(lines[0], locale, word, name)
                    if second:
                        self.assertEqual(len(lines), 2, text)
                        self.check(lines[1], locale, second, None)
                    elif program != LVASM:
                        self.assertEqual(len(lines), 1, "one line: " + text)
                    self.check(text, locale, word, None)

    def test_listing_comments(self):
        # A one-byte program (RET at 8000h): the listing's comments are text
        # for the reader, in Windows-1251 as the whole listing.
        image = b"LVOV/2.0/\xd0TEST01" + bytes([0x00, 0x80, 0x00, 0x80, 0x00, 0x80]) + b"\xc9"
        path = os.path.join(self.files.folder, "prog.lvt")
        with open(path, "wb") as f:
            f.write(image)
        expected = {"C.UTF-8": "Disassembled file", "uk_UA.UTF-8": "Дизасембльований файл",
                    "ru_RU.UTF-8": "Дизассемблированный файл"}
        for locale, title in expected.items():
            with self.subTest(locale=locale):
                status, text = run(TAPEDASM, ["prog.lvt", "out.asm"], self.files.folder, locale)
                self.assertEqual(status, 0, text)
                with open(os.path.join(self.files.folder, "out.asm"), "rb") as f:
                    listing = f.read().decode("cp1251")
                self.assertIn(title + ": 'prog.lvt'", listing)
                if locale == "C.UTF-8":
                    self.assertIsNone(CYRILLIC.search(listing), listing)

    def test_python_package(self):
        f = self.files
        script = textwrap.dedent("""
            import sys, vokemu
            with vokemu.Emulator() as emu:
                for path in sys.argv[1:]:
                    try:
                        emu.load(path)
                    except OSError as e:
                        print(e)
                try:
                    emu.type_text("A" * 48001)
                except ValueError as e:
                    print(e)
            """)
        for locale in LOCALES:
            with self.subTest(locale=locale):
                env = {k: v for k, v in os.environ.items()
                       if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "VOKEMU_LANGUAGE")}
                env.update(LANG=locale, QT_QPA_PLATFORM="offscreen", VOKEMU_HOME=f.folder,
                           VOKEMU_LIBRARY=LIBRARY, PYTHONPATH=PACKAGE, PYTHONDONTWRITEBYTECODE="1")
                result = subprocess.run([sys.executable, "-c", script, f.missing, f.junk],
                                        env=env, capture_output=True, timeout=120)
                lines = result.stdout.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 3, result.stdout + result.stderr)
                self.check(lines[0], locale, "missing", f.missing)
                self.check(lines[1], locale, "format", f.junk)
                self.check(lines[2], locale, "long", None)


class OriginalTexts(unittest.TestCase):
    """Each message the original program gave, character for character."""

    def test_messages(self):
        with tempfile.TemporaryDirectory() as folder:
            f = Files(folder)
            cases = [
                (VOKEMU, ["--headless", f.missing], "Ошибка открытия файла:" + f.missing),
                (VOKEMU, ["--headless", "--frames", "1", "--paste-file", f.long],
                 "Длинна текста более 48000 символов!"),
                (TAPEDASM, [], "Не указан файл в командной строке."),
                (KLEMB, [], "Не указан файл в командной строке."),
                (TAPEDASM, [f.missing], "Ошибка открытия файла:  %s\nIOresult = 2" % f.missing),
                (KLEMB, [f.missing], "Ошибка открытия файла:  %s\nIOresult = 2" % f.missing),
                (TAPEDASM0, [f.junk], "Формат не является LVT-форматом."),
                (KLEMB, [f.junk], "Файл %s не является файлом формата \"KLEMB\"" % f.junk),
            ]
            for program, args, expected in cases:
                for how in ("environment", "option"):
                    if how == "option" and program == VOKEMU:
                        continue
                    with self.subTest(program=os.path.basename(program), args=args, how=how):
                        if how == "option":
                            status, text = run(program, ["--original-texts"] + args, folder, "C.UTF-8")
                        else:
                            status, text = run(program, args, folder, "C.UTF-8", "original")
                        self.assertNotEqual(status, 0)
                        self.assertEqual(text, expected + "\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[8:], verbosity=2)
