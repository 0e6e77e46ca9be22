#!/usr/bin/env python3
"""Draws the program's icon, a PK-01 with BASIC on its screen, as SVG and as PNGs.

Both come from one pixel grid, so every size shows the same picture.
Usage: make_icons.py OUTPUT_FOLDER SIZE...
"""
import struct
import sys
import zlib

# 16 x 16 cells. Letters name the colours below.
GRID = [
    "................",
    ".gggggggggggggg.",
    ".gkkkkkkkkkkkkg.",
    ".gkyyyykkkkkkkg.",
    ".gkkkkkkkkkkkkg.",
    ".gkcccckcckkkkg.",
    ".gkkkkkkkkkkkkg.",
    ".gkrrkrrrrkkkkg.",
    ".gkkkkkkkkkkkkg.",
    ".gkcckykwkkkkkg.",
    ".gkkkkkkkkkkkkg.",
    ".gggggggggggggg.",
    "................",
    "bbbbbbbbbbbbbbbb",
    "bwbwbwbwbwbwbwbb",
    "bbbbbbbbbbbbbbbb",
]

COLOURS = {
    "g": (0x8C, 0x8C, 0x96),   # the monitor's case
    "k": (0x10, 0x10, 0x28),   # the screen
    "y": (0xF0, 0xE0, 0x30),   # the Lvov's four colours on it
    "c": (0x30, 0xC8, 0x40),
    "r": (0xE0, 0x30, 0x30),
    "w": (0xF0, 0xF0, 0xF0),
    "b": (0x50, 0x48, 0x40),   # the keyboard
}
CELLS = len(GRID)


def svg():
    rects = []
    for y, row in enumerate(GRID):
        for x, c in enumerate(row):
            if c in COLOURS:
                r, g, b = COLOURS[c]
                rects.append(f'<rect x="{x}" y="{y}" width="1" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            f'viewBox="0 0 {CELLS} {CELLS}" shape-rendering="crispEdges">\n'
            + "\n".join(rects) + "\n</svg>\n")


def png(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # no filter
        for px in range(size):
            c = GRID[py * CELLS // size][px * CELLS // size]
            row += bytes(COLOURS[c]) + b"\xff" if c in COLOURS else b"\0\0\0\0"
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    with open(f"{out}/vokemu.svg", "w", encoding="utf-8") as f:
        f.write(svg())
    for size in map(int, sys.argv[2:]):
        with open(f"{out}/vokemu-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
