#!/usr/bin/env python3
"""Writes the game's window icon: a 32 x 32 BMP of the lighthouse lamp shining at dusk.

Run by the build (demo/CMakeLists.txt): python3 icon.py OUT.bmp. Standard library only.
"""
import struct
import sys

SIZE = 32
DUSK = (40, 48, 96)
TOWER = (235, 235, 225)
STRIPE = (190, 40, 40)
LIGHT = (255, 214, 90)


def colour(x, y):
    # Rays of light around the lamp room at the top, a striped tower below it.
    if 3 <= y <= 11:
        dx, dy = x - 15.5, y - 7.5
        if abs(dx) <= 2.5 and abs(dy) <= 2.5:
            return LIGHT
        if abs(dy) <= 0.5 + abs(dx) / 5 and abs(dx) <= 15:
            return LIGHT
    if 12 <= y <= 29:
        half = 3 + (y - 12) // 4
        if abs(x - 15.5) <= half:
            return STRIPE if (y - 12) // 5 % 2 else TOWER
    return DUSK


def main():
    rows = []
    for y in reversed(range(SIZE)):  # BMP rows go bottom up
        row = b"".join(bytes((b, g, r)) for r, g, b in (colour(x, y) for x in range(SIZE)))
        rows.append(row)  # 96 bytes: already a multiple of 4
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main()
