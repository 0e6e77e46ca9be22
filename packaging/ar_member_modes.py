#!/usr/bin/env python3
"""Sets the mode of every member of the given .deb (ar) archives to 0644.

CPack writes each member's mode as the file had it in its temporary folder,
which follows the packager's umask; dpkg-deb writes 0644. The bytes inside
the members are not touched.
"""
import sys

MAGIC = b"!<arch>\n"


def fix(path):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if not data.startswith(MAGIC):
            raise SystemExit(f"{path}: not an ar archive")
        at = len(MAGIC)
        while at + 60 <= len(data):
            header = data[at:at + 60]
            if header[58:60] != b"`\n":
                raise SystemExit(f"{path}: damaged member header at {at}")
            data[at + 40:at + 48] = b"100644  "
            size = int(header[48:58].decode("ascii").strip())
            at += 60 + size + (size & 1)
        f.seek(0)
        f.write(data)


for name in sys.argv[1:]:
    if name.endswith(".deb") or name.endswith(".ddeb"):
        fix(name)
