#!/usr/bin/env python3
"""Draws the web build's icons: the home-screen icons of its manifest and the favicon.

    python3 tools/gen_web_icons.py [PAGE_FOLDER]     (default: web/ next to this folder)

Writes icons/icon-192.png and icons/icon-512.png (a rounded tile: an orange figure leaping over a
green hill under a blue sky, its arc dotted behind it), icons/icon-maskable-512.png (the same
picture to the edges, the figure inside the middle 80 % that every mask keeps),
icons/apple-touch-icon.png (180 px, square) and favicon.ico (16 and 32 px PNGs in one ICO).
Only the standard library is used; the files come out the same every time.
"""

import math
import os
import struct
import sys
import zlib

SKY_TOP = (58, 134, 214)
SKY_LOW = (150, 212, 243)
HILL = (92, 178, 84)
HILL_DARK = (70, 146, 66)
FIGURE = (243, 150, 40)
FIGURE_DARK = (200, 104, 22)
TRAIL = (255, 255, 255)


def png_bytes(size, pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


# The figure mid-leap, in a unit square (0,0 top left): bones as thick segments, a round head.
BONES = [
    ((0.50, 0.47), (0.58, 0.36), 0.052),  # body
    ((0.58, 0.36), (0.70, 0.30), 0.032),  # upper arm, reaching forward
    ((0.70, 0.30), (0.78, 0.21), 0.030),
    ((0.57, 0.38), (0.46, 0.31), 0.032),  # the other arm, flung back
    ((0.46, 0.31), (0.40, 0.22), 0.030),
    ((0.50, 0.47), (0.62, 0.55), 0.036),  # legs, one tucked and one trailing
    ((0.62, 0.55), (0.60, 0.66), 0.033),
    ((0.50, 0.47), (0.40, 0.56), 0.036),
    ((0.40, 0.56), (0.30, 0.58), 0.033),
]
HEAD = ((0.63, 0.26), 0.065)


def colour_at(u, v):
    """The picture at (u, v) of the unit square, without the tile's shape."""
    # Sky.
    t = min(1.0, max(0.0, v / 0.8))
    c = tuple(SKY_TOP[i] + (SKY_LOW[i] - SKY_TOP[i]) * t for i in range(3))
    # The dotted arc of the leap, from the hill's top on the left up to the figure.
    for k in range(6):
        s = k / 6.0
        px, py = 0.14 + s * 0.30, 0.78 - math.sin(s * math.pi * 0.55) * 0.30
        if math.hypot(u - px, v - py) < 0.018 + 0.004 * k:
            c = TRAIL
    # Two hills.
    if v > 0.80 - 0.10 * math.cos((u - 0.2) * 2.4):
        c = HILL
    if v > 0.86 - 0.06 * math.cos((u - 0.85) * 3.0):
        c = HILL_DARK
    # The figure, with a darker edge.
    (hx, hy), hr = HEAD
    d = math.hypot(u - hx, v - hy) - hr
    for (a, b, w) in BONES:
        d = min(d, segment_distance(u, v, a[0], a[1], b[0], b[1]) - w)
    if d < 0:
        c = FIGURE if d < -0.012 else FIGURE_DARK
    # The eye.
    if math.hypot(u - (hx + 0.028), v - (hy - 0.010)) < 0.013:
        c = (40, 30, 20)
    return c


def render(size, inset, rounded, samples=3):
    """The icon as rows of RGBA: the picture scaled into the middle `1 - 2*inset` of the square."""
    rows = []
    radius = 0.2
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    fx, fy = (x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size
                    if rounded:
                        qx, qy = max(radius - fx, fx - (1 - radius), 0), max(radius - fy, fy - (1 - radius), 0)
                        if math.hypot(qx, qy) > radius:
                            continue
                    u, v = (fx - inset) / (1 - 2 * inset), (fy - inset) / (1 - 2 * inset)
                    c = colour_at(u, v)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 1
            n = samples * samples
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                            round(255 * acc[3] / n)))
        rows.append(row)
    return rows


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "web")
    write(os.path.join(out, "icons", "icon-512.png"), png_bytes(512, render(512, 0.0, True, 2)))
    write(os.path.join(out, "icons", "icon-192.png"), png_bytes(192, render(192, 0.0, True)))
    # A mask may cut away everything outside a circle of 40 % radius: the picture shrinks into it.
    write(os.path.join(out, "icons", "icon-maskable-512.png"), png_bytes(512, render(512, 0.1, False, 2)))
    write(os.path.join(out, "icons", "apple-touch-icon.png"), png_bytes(180, render(180, 0.0, False)))
    # favicon.ico: an ICO directory of PNG images.
    images = [png_bytes(s, render(s, 0.0, True, 4)) for s in (16, 32)]
    ico = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((16, 32), images):
        ico += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    write(os.path.join(out, "favicon.ico"), ico + b"".join(images))


if __name__ == "__main__":
    main()
