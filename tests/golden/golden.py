#!/usr/bin/env python3
"""The golden corpus: every shared program and a few BASIC pastes run headless at
the three speed presets; the picture, the printed text and the sound of each run
(and the tape it recorded) are hashed and compared with corpus.txt, so a change
that alters any output of the machine fails.

    tests/golden/golden.py --build build --software ../shared/software          # compare
    tests/golden/golden.py --build build --software ../shared/software --update # rewrite corpus.txt

Rewrite the corpus only for a change that is meant to change what the machine
does, and say so in the commit. basic-v02.VokLVE and basic-v32.VokLVE are the
paste-plot program 150 frames into its run, saved through the library as
snapshot variants 0x02 and 0x32: files of the older formats, which must keep
restoring as they do. The 0x02 file holds all 64 KB of memory; where it held
copies of the ROM's bytes those were replaced with bytes of our own (the ROM
images stay out of every other file of the tree), so its run shows what that
memory makes the machine do, no longer the plot. Exit status: 0 all match, 1 a difference (each
run that differs is named), 77 the shared programs are not there (skipped).
"""

import argparse
import concurrent.futures
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus.txt")

PRESETS = {"default": [], "real-speed": ["--real-speed"], "real-machine": ["--real-machine"]}

# Typed on the keyboard frame by frame, so the frames run as the window runs them.
TYPE_BLOAD = "b@20 l@24 o@28 a@32 d@36 enter@40"

# name, frames, arguments; "@NAME" is a shared program, "%NAME" a file of this
# folder, "#NAME" a file the run makes first (see PREPARED).
CASES = [
    ("boot", 150, []),
    ("aerocobra", 400, ["--keys", "space@10+5 space@60+5 left@100+50 right@200+30 up@250+40",
                        "@aerocobra.sav"]),
    ("bload-ready", 200, ["@bload-ready.sav"]),
    ("cload-ready", 200, ["@cload-ready.sav"]),
    ("xdev-asmtest", 200, ["@xdev-asmtest.lvt"]),
    ("xdev-demolvov", 300, ["@xdev-demolvov.lvt"]),
    ("xdev-demosprt", 300, ["@xdev-demosprt.lvt"]),
    ("xdev-lvov4-2021-05", 300, ["--keys", "space@100+5 left@150+20", "@xdev-lvov4-2021-05.lvt"]),
    ("xdev-lvov4", 300, ["@xdev-lvov4.lvt"]),
    ("snapshot-v02", 150, ["%basic-v02.VokLVE"]),
    ("snapshot-v32", 150, ["%basic-v32.VokLVE"]),
    ("tape-lvt", 900, ["--keys", TYPE_BLOAD, "--tape", "@xdev-demolvov.lvt"]),
    ("tape-wav", 900, ["--keys", TYPE_BLOAD, "--tape", "#demolvov.wav"]),
    ("paste-print", 120, ["--paste", "10 FOR I=1 TO 5:PRINT I*I:NEXT\rRUN\r"]),
    ("paste-plot", 250, ["--paste", "10 C=1\r20 FOR I=0 TO 255 STEP 3:PLOT I,I/2,C:SOUND 40,1:"
                                    "NEXT:C=C+1:IF C>3 THEN C=1\r30 GOTO 20\rRUN\r",
                         "--paste-variant", "1"]),
    ("paste-sound", 100, ["--paste", "SOUND 49,20\rCOLOR 1,2,3\rPRINT \"ЛЬВІВ\"\r"]),
    ("paste-csave", 700, ["--paste", "10 PRINT 2+3\rCSAVE\"DEMO\"\r", "--record-tape", "demo.wav"]),
]

# Inputs made by a tool before the runs: the tape image's sound as a cassette gives it.
PREPARED = {"demolvov.wav": ("lvtwav", "@xdev-demolvov.lvt")}


def picture_hash(path):
    """The PNG's pixels, unfiltered: a change of the encoder's settings is no change."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, depth, kind = 8, b"", 0, 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        elif tag == b"PLTE":
            palette = body
        pos += 12 + length
    raw = zlib.decompress(idat)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[kind]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind_byte, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride if kind_byte else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind_byte == 1:
                line[i] = (line[i] + a) & 255
            elif kind_byte == 2:
                line[i] = (line[i] + b) & 255
            elif kind_byte == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind_byte == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    h = hashlib.sha256(struct.pack(">IIBB", width, height, depth, kind))
    if kind == 3:
        h.update(palette)
    h.update(b"".join(rows))
    return h.hexdigest()[:16]


def sound_hash(path):
    """The samples and their format, not the file's header layout."""
    with wave.open(path, "rb") as w:
        h = hashlib.sha256(struct.pack(">III", w.getnchannels(), w.getsampwidth(), w.getframerate()))
        h.update(w.readframes(w.getnframes()))
    return h.hexdigest()[:16]


def bytes_hash(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def resolve(arg, software, prepared):
    if arg.startswith("@"):
        return os.path.join(software, arg[1:])
    if arg.startswith("%"):
        return os.path.join(HERE, arg[1:])
    if arg.startswith("#"):
        return os.path.join(prepared, arg[1:])
    return arg


def run_case(vokemu, software, prepared, name, frames, args, preset):
    with tempfile.TemporaryDirectory(prefix="golden-") as work:
        command = [vokemu, "--headless", "--frames", str(frames), *PRESETS[preset],
                   "--screenshot", "screen.png", "--tty-raw", "printed.txt", "--wav", "sound.wav"]
        command += [resolve(a, software, prepared) for a in args]
        done = subprocess.run(command, cwd=work, capture_output=True,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=120)
        if done.returncode != 0:
            return name, preset, "failed with status %d: %s" % (
                done.returncode, done.stderr.decode(errors="replace").strip())
        fields = ["picture=" + picture_hash(os.path.join(work, "screen.png")),
                  "text=" + bytes_hash(os.path.join(work, "printed.txt")),
                  "sound=" + sound_hash(os.path.join(work, "sound.wav"))]
        for out in sorted(os.listdir(work)):
            if out.startswith("demo"):
                fields.append("%s=%s" % (out, sound_hash(os.path.join(work, out)) if out.endswith(".wav")
                                         else bytes_hash(os.path.join(work, out))))
        return name, preset, " ".join(fields)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder (bin/vokemu, tools/lvtwav/lvtwav)")
    parser.add_argument("--software", required=True,
                        help="the shared programs' folder ($VOKEMU_SHARED_DIR/software instead when that is set)")
    parser.add_argument("--update", action="store_true", help="rewrite corpus.txt with this build's outputs")
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()

    options.build = os.path.abspath(options.build)
    if os.environ.get("VOKEMU_SHARED_DIR"):
        options.software = os.path.join(os.environ["VOKEMU_SHARED_DIR"], "software")
    vokemu = os.path.join(options.build, "bin", "vokemu")
    lvtwav = os.path.join(options.build, "tools", "lvtwav", "lvtwav")
    if not os.path.isfile(os.path.join(options.software, "aerocobra.sav")):
        print("skipped: no shared programs in %s" % options.software)
        return 77

    lines = []
    with tempfile.TemporaryDirectory(prefix="golden-inputs-") as prepared:
        for out, (tool, source) in PREPARED.items():
            subprocess.run([lvtwav, resolve(source, options.software, prepared), os.path.join(prepared, out)],
                           check=True, capture_output=True)
        with concurrent.futures.ProcessPoolExecutor(options.jobs) as pool:
            runs = [pool.submit(run_case, vokemu, options.software, prepared, name, frames, args, preset)
                    for name, frames, args in CASES for preset in PRESETS]
            for run in runs:
                name, preset, result = run.result()
                lines.append("%s %s %s" % (name, preset, result))

    if options.update:
        with open(CORPUS + ".new", "w") as f:
            f.write("# tests/golden/golden.py --update writes this file; see that script.\n")
            f.write("\n".join(lines) + "\n")
        os.replace(CORPUS + ".new", CORPUS)
        print("wrote %s (%d runs)" % (CORPUS, len(lines)))
        return 0

    with open(CORPUS) as f:
        expected = {" ".join(l.split()[:2]): l for l in f.read().splitlines() if l and not l.startswith("#")}
    differ = 0
    for line in lines:
        key = " ".join(line.split()[:2])
        before = expected.pop(key, None)
        if before != line:
            differ += 1
            print("differs: %s\n  corpus: %s\n  now:    %s" % (key, before, line))
    for key in expected:
        differ += 1
        print("missing: %s (in the corpus, no longer run)" % key)
    if differ:
        print("%d of %d runs differ from %s; if the change is meant, rerun with --update" %
              (differ, len(lines), CORPUS))
        return 1
    print("all %d runs match the corpus" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
