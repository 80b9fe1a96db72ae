#!/usr/bin/env python3
"""Writes the course's procedural pictures into content/textures/ (standard library only).

    python3 tools/gen_textures.py

hazard_stripes.png: diagonal red and near-black bands, the look of a surface the figure cannot
jump from ("NoJump" blocks); the mesh colour it is multiplied with stays white.
"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "textures")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hazard(x, y, size=128, bands=4):
    red, dark = (226, 74, 60), (40, 26, 30)
    period = size / bands
    t = ((x + y) % period) / period
    # a soft edge of two pixels keeps the bands from shimmering when seen small
    edge = 2.0 / period
    def mix(a, b, k):
        return tuple(int(a[i] + (b[i] - a[i]) * k) for i in range(3))
    if t < 0.5 - edge:
        return red
    if t < 0.5:
        return mix(red, dark, (t - (0.5 - edge)) / edge)
    if t < 1.0 - edge:
        return dark
    return mix(dark, red, (t - (1.0 - edge)) / edge)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "hazard_stripes.png"), 128, 128, hazard)
    print("wrote content/textures/hazard_stripes.png")
