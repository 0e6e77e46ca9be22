#!/usr/bin/env python3
"""No file of the source tree but the ROM images carries a piece of them.

A distribution takes the tree without the ROM images (their licence is not
known); a copy of their bytes inside a test file or seed would take them in
again. Every tracked file is searched for a run of at least MIN_RUN bytes of
any ROM image, ignoring runs of one repeated byte (filler in both).
  rom_bytes_test.py SOURCE_DIR
"""
import os
import subprocess
import sys

# Every machine state of BASIC holds the tables (under 300 bytes) that the ROM
# itself copies into RAM at start; a longer run is a copy of the ROM.
MIN_RUN = 512
PROBE = 16  # a run of MIN_RUN bytes holds a whole ROM-aligned 16-byte block


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                             capture_output=True).stdout
        return [name for name in out.decode("utf-8", "surrogateescape").split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        # A tarball without git: every file below the tree, but built trees.
        names = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")
                       and d != "node_modules" and not d.startswith("obj-")]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
        return names


def main():
    root = sys.argv[1]
    rom_names = [f"emulator/core/lvov-v{n}.rom" for n in (1, 2, 3)]
    roms = []
    for name in rom_names:
        path = os.path.join(root, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                roms.append(f.read())
    if not roms:
        print("skipped: no ROM image in the tree to look for")
        return 77
    blocks = {}
    for r, rom in enumerate(roms):
        for start in range(0, len(rom) - PROBE + 1, PROBE):
            block = rom[start:start + PROBE]
            if len(set(block)) > 2:
                blocks.setdefault(block, []).append((r, start))
    found = []
    for name in tracked_files(root):
        if name in rom_names:
            continue
        path = os.path.join(root, name)
        if not os.path.isfile(path) or os.path.islink(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        at = 0
        while at + PROBE <= len(data):
            places = blocks.get(data[at:at + PROBE])
            if not places:
                at += 1
                continue
            longest = 0
            for r, start in places:
                rom = roms[r]
                back = 0
                while back < at and back < start and data[at - back - 1] == rom[start - back - 1]:
                    back += 1
                ahead = PROBE
                while at + ahead < len(data) and start + ahead < len(rom) and \
                        data[at + ahead] == rom[start + ahead]:
                    ahead += 1
                longest = max(longest, back + ahead)
            if longest >= MIN_RUN:
                found.append(f"{name}: {longest} bytes of a ROM image at about offset {at}")
                break
            at += 1
    if found:
        print("ROM bytes outside the ROM images:\n  " + "\n  ".join(found))
        return 1
    print("no ROM bytes outside the ROM images")
    return 0


if __name__ == "__main__":
    sys.exit(main())
