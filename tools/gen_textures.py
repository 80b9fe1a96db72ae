#!/usr/bin/env python3
"""Writes the course's procedural pictures into content/textures/ (standard library only).

    python3 tools/gen_textures.py

hazard_stripes.png: diagonal red and near-black bands, the look of a surface the figure cannot
jump from ("NoJump" blocks); the mesh colour it is multiplied with stays white.
hazard_tile.png: one red and one near-black diagonal band that tile on every side, for strips
built of square tiles (the hazard edge along a thin "NoJump" face).
trampoline_bed.png: the trampoline's mat, blue woven fabric with a light stitched hem all round
and a ring in the middle, seen over the whole top of the bed.
spring_coil.png: light steel turns with dark gaps between them, in bands across the picture, so
that a cylinder wears it as a coiled spring (six turns along its side).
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


def hazard_tile(x, y, size=64):
    # one period of the bands along x + y: the picture repeats seamlessly across and down
    return hazard(x, y, size=size, bands=1)


def bed(x, y, size=256):
    u, v = (x + 0.5) / size, (y + 0.5) / size
    blue, deep, hem = (52, 120, 236), (30, 78, 178), (214, 232, 255)
    # the hem: a light band near each edge, with darker stitches across it
    edge = min(u, v, 1 - u, 1 - v)
    if 0.035 < edge < 0.085:
        along = u if min(v, 1 - v) < min(u, 1 - u) else v
        return (170, 196, 236) if int(along * 64) % 2 == 0 and abs(edge - 0.06) < 0.012 else hem
    if edge <= 0.035:
        return deep
    # the weave: a fine grid of slightly darker threads
    c = blue
    if x % 6 == 0 or y % 6 == 0:
        c = tuple(int(k * 0.86) for k in c)
    # a ring in the middle
    r = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
    if 0.13 < r < 0.165:
        c = hem
    return c


def coil(x, y, height=96, turns=12):
    # `turns` turns over the picture's height: a cylinder's side shows the middle half of it
    t = (y % (height / turns)) / (height / turns)
    shade = 1.0 - abs(t - 0.42) * 1.6  # a rounded wire, lit from above
    if t > 0.78:
        return (58, 62, 74)
    k = max(0.55, min(1.0, shade))
    return (int(226 * k), int(232 * k), int(240 * k))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "hazard_stripes.png"), 128, 128, hazard)
    write_png(os.path.join(OUT, "hazard_tile.png"), 64, 64, hazard_tile)
    write_png(os.path.join(OUT, "trampoline_bed.png"), 256, 256, bed)
    write_png(os.path.join(OUT, "spring_coil.png"), 16, 96, coil)
    for name in ("hazard_stripes", "hazard_tile", "trampoline_bed", "spring_coil"):
        print(f"wrote content/textures/{name}.png")
