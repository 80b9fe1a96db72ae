#!/usr/bin/env python3
"""Draws the pictures of the game's menus as small RGBA PNG files.

    python3 tools/gen_menu_sprites.py [OUTPUT_FOLDER]     (default: content/ui/menus next to this folder)

Most pictures are white so that a widget's colour tints them (buttons and cards are the widget
kit's own rounded rectangles and need no picture):
  speaker_on.png, speaker_off.png   the sound switch's icons
  video.png    the badge of a button that plays a rewarded video
  arrow.png    a right-pointing arrow (next, skip)
  restart.png  a circular arrow
  lock.png     a padlock (a shop slot not owned yet)
  hand.png     a pointing hand with a dark outline (the swipe hint), not tinted
  star_slot.png  a star's shape, the place of a star not earned (tinted dark)
star.png (a gold star with an orange rim), gift.png (a red gift box with a gold ribbon) and
flag.png (a chequered flag on a pole, the end of the progress bar) keep their own colours too.
coin.png and check.png (the green badge of the worn skin) keep its own gold colours. Only the standard library is used; the files come out the
same every time.
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # supersampling per axis for smooth edges


def write_png(path, width, height, pixels):
    """`pixels`: rows top to bottom of (r, g, b, a) tuples in 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def render(width, height, shade):
    """`shade(x, y)` gives (r, g, b, a) in 0..1 for a point (y up, pixel units) or None."""
    rows = []
    for py in range(height - 1, -1, -1):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    c = shade(x, y)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a <= 0:
                row.append((255, 255, 255, 0))
                continue
            row.append(tuple(int(round(255 * min(1.0, v))) for v in (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a)))
        rows.append(row)
    return rows


def in_round_rect(x, y, x0, y0, x1, y1, radius):
    cx = min(max(x, x0 + radius), x1 - radius)
    cy = min(max(y, y0 + radius), y1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def in_ring(x, y, cx, cy, r0, r1, a0=0.0, a1=360.0):
    d = math.hypot(x - cx, y - cy)
    if d < r0 or d > r1:
        return False
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
    return a0 <= angle <= a1 if a0 <= a1 else (angle >= a0 or angle <= a1)


def in_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half_width


WHITE = (1.0, 1.0, 1.0, 1.0)


def coin():
    size = 96
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 46:
            return None
        if d > 40:
            return (0.85, 0.55, 0.05, 1.0)
        if 30 < d < 34:
            return (0.93, 0.66, 0.10, 1.0)
        # The coin's face, lighter toward the upper left.
        light = 0.5 + 0.5 * ((c - x) + (y - c)) / 80.0
        return (1.0, 0.78 + 0.12 * light, 0.20 + 0.15 * light, 1.0)

    return size, size, render(size, size, shade)


def speaker(with_waves):
    size = 96

    def shade(x, y):
        body = [(14, 36), (30, 36), (52, 16), (52, 80), (30, 60), (14, 60)]
        if in_polygon(x, y, body):
            return WHITE
        if with_waves:
            if in_ring(x, y, 52, 48, 12, 19, 300, 60) or in_ring(x, y, 52, 48, 26, 33, 300, 60):
                return WHITE
        else:
            if in_segment(x, y, 62, 32, 86, 64, 4.5) or in_segment(x, y, 62, 64, 86, 32, 4.5):
                return WHITE
        return None

    return size, size, render(size, size, shade)


def video():
    size = 96

    def shade(x, y):
        if in_polygon(x, y, [(36, 26), (36, 70), (72, 48)]):
            return None  # the play triangle is cut out of the card
        if in_round_rect(x, y, 8, 16, 88, 80, 16):
            return WHITE
        return None

    return size, size, render(size, size, shade)


def arrow():
    size = 96
    shape = [(14, 38), (52, 38), (52, 18), (84, 48), (52, 78), (52, 58), (14, 58)]
    return size, size, render(size, size, lambda x, y: WHITE if in_polygon(x, y, shape) else None)


def restart():
    size = 96

    def shade(x, y):
        if in_ring(x, y, 48, 48, 22, 32, 110, 30):
            return WHITE
        # Arrow head at the ring's open end (about 30 degrees).
        if in_polygon(x, y, [(60, 52), (90, 52), (75, 74)]):
            return WHITE
        return None

    return size, size, render(size, size, shade)


def lock():
    size = 96

    def shade(x, y):
        if in_round_rect(x, y, 16, 8, 80, 56, 10):
            # The keyhole is cut out of the body.
            if math.hypot(x - 48, y - 38) <= 7 or (44 <= x <= 52 and 18 <= y <= 38):
                return None
            return WHITE
        if y >= 48 and in_ring(x, y, 48, 56, 15, 24, 0, 180):
            return WHITE
        if 24 <= x <= 33 and 48 <= y <= 58 or 63 <= x <= 72 and 48 <= y <= 58:
            return WHITE
        return None

    return size, size, render(size, size, shade)


def check():
    size = 96

    def shade(x, y):
        d = math.hypot(x - 48, y - 48)
        if d > 46:
            return None
        if in_segment(x, y, 26, 50, 42, 33, 7) or in_segment(x, y, 42, 33, 72, 66, 7):
            return WHITE
        if d > 42:
            return WHITE  # a white rim keeps the badge clear of any background
        return (0.18, 0.76, 0.42, 1.0)

    return size, size, render(size, size, shade)


def hand():
    """A hand pointing up with its index finger, white with a dark outline, 128 x 160."""
    width, height = 128, 160

    def inside(x, y, grow):
        return (in_round_rect(x, y, 34 - grow, 14 - grow, 100 + grow, 86 + grow, 22 + grow)
                or in_round_rect(x, y, 52 - grow, 60 - grow, 74 + grow, 152 + grow, 11 + grow)  # index finger
                or in_round_rect(x, y, 72 - grow, 56 - grow, 92 + grow, 100 + grow, 10 + grow)  # curled fingers
                or in_round_rect(x, y, 86 - grow, 48 - grow, 106 + grow, 90 + grow, 10 + grow)
                or in_segment(x, y, 40, 52, 16, 80, 10 + grow))  # thumb

    def shade(x, y):
        if inside(x, y, 0):
            # A soft shade toward the lower right reads as a rounded hand.
            light = 0.88 + 0.12 * max(0.0, min(1.0, (y - 14) / 140.0))
            return (light, light, light, 1.0)
        if inside(x, y, 6):
            return (0.1, 0.1, 0.2, 1.0)
        return None

    return width, height, render(width, height, shade)


def star_points(cx, cy, outer, inner):
    points = []
    for k in range(10):
        a = math.radians(90 + 36 * k)
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def star(filled):
    """A five-pointed star, 128 x 128: gold with a rim and a highlight, or a plain white shape."""
    size = 128
    c = size / 2
    outer = star_points(c, c - 2, 62, 27)
    face = star_points(c, c - 2, 50, 21.5)

    def shade(x, y):
        if not in_polygon(x, y, outer):
            return None
        if not filled:
            return (1.0, 1.0, 1.0, 1.0)
        if not in_polygon(x, y, face):
            return (0.93, 0.48, 0.05, 1.0)
        light = 0.5 + 0.5 * ((c - x) + (y - c)) / 90.0
        return (1.0, 0.80 + 0.15 * light, 0.18 + 0.25 * light, 1.0)

    return size, size, render(size, size, shade)


def gift():
    """A red box with a lid, a gold ribbon and a bow, 128 x 128."""
    size = 128

    def shade(x, y):
        ribbon = (1.0, 0.82, 0.22, 1.0)
        # The bow: two loops above the lid.
        for cx in (50, 78):
            if in_ring(x, y, cx, 104, 8, 15):
                return ribbon
        if 58 <= x <= 70 and 92 <= y <= 104:
            return ribbon
        if in_round_rect(x, y, 10, 68, 118, 92, 6):  # the lid
            return ribbon if 56 <= x <= 72 else (0.95, 0.25, 0.30, 1.0)
        if in_round_rect(x, y, 18, 8, 110, 70, 6):  # the box
            if 56 <= x <= 72:
                return ribbon
            return (0.82, 0.14, 0.22, 1.0) if y > 62 else (0.90, 0.18, 0.26, 1.0)
        return None

    return size, size, render(size, size, shade)


def flag():
    """A chequered flag on a pole, 96 x 128."""
    width, height = 96, 128

    def shade(x, y):
        if 8 <= x <= 16 and 4 <= y <= 124:
            return (0.22, 0.23, 0.32, 1.0)
        if 16 < x <= 88 and 70 <= y <= 122:
            cell = (int((x - 16) // 12) + int((y - 70) // 13)) % 2
            return (0.10, 0.11, 0.18, 1.0) if cell else (1.0, 1.0, 1.0, 1.0)
        return None

    return width, height, render(width, height, shade)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "ui", "menus")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "coin.png": coin(),
        "speaker_on.png": speaker(True),
        "speaker_off.png": speaker(False),
        "video.png": video(),
        "arrow.png": arrow(),
        "restart.png": restart(),
        "lock.png": lock(),
        "check.png": check(),
        "hand.png": hand(),
        "star.png": star(True),
        "star_slot.png": star(False),
        "gift.png": gift(),
        "flag.png": flag(),
    }
    for name, (w, h, pixels) in pictures.items():
        write_png(os.path.join(out, name), w, h, pixels)
        print("wrote", name)


if __name__ == "__main__":
    main()
