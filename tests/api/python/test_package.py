"""The package as installed and imported, each case in a fresh interpreter."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "python"))


def run_python(code, env_changes, cwd=None):
    env = dict(os.environ)
    for key, value in env_changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd,
                          capture_output=True, text=True, timeout=120)


class Package(unittest.TestCase):
    def test_a_library_of_another_version_is_an_import_error(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copytree(os.path.join(SOURCE, "vokemu"), os.path.join(folder, "vokemu"))
            init = os.path.join(folder, "vokemu", "__init__.py")
            with open(init) as f:
                text = f.read()
            with open(init, "w") as f:
                f.write(text.replace('__version__ = "', '__version__ = "0.0-', 1))
            result = run_python("import vokemu", {"PYTHONPATH": folder})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("ImportError", result.stderr)
        self.assertIn("0.0-", result.stderr)
        import vokemu
        self.assertIn(vokemu.library_version(), result.stderr)

    def test_without_a_display_it_starts_offscreen(self):
        code = ("import os, vokemu\n"
                "with vokemu.Emulator() as emu:\n"
                "    assert 'BASIC' in emu.screen_text()\n"
                "print(os.environ['QT_QPA_PLATFORM'])\n")
        result = run_python(code, {"QT_QPA_PLATFORM": None, "DISPLAY": None,
                                   "WAYLAND_DISPLAY": None, "PYTHONPATH": SOURCE})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "offscreen")

    def test_version_is_the_library_version(self):
        import vokemu
        self.assertEqual(vokemu.__version__, vokemu.library_version())


if __name__ == "__main__":
    unittest.main()
