#!/usr/bin/env python3
"""Synthesises the game's sound effects as small WAV files (22050 Hz, mono, 16-bit).

    python3 tools/gen_sounds.py [OUTPUT_FOLDER]     (default: content/sounds next to this folder)

Writes jump.wav (a rising blip), fall.wav (a soft thud), congratulation.wav (a major-arpeggio
jingle) and coin.wav (a bright two-note ding). Only the standard library is used and the noise is
seeded, so the same files come out every time.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(t, length, attack, release):
    """Linear attack, then a curved fall to silence at `length`."""
    if t < attack:
        return t / attack
    left = length - t
    if left < release:
        return max(0.0, left / release) ** 2
    return 1.0


def write_wav(path, samples, level):
    """Writes `samples` with their peak at `level` of full scale."""
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = level * 32767 / peak
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def jump():
    """A quick rising blip: a soft square-ish tone sweeping 280 Hz to 820 Hz."""
    length = 0.16
    phase = 0.0
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        f = 280 + (820 - 280) * (t / length) ** 0.7
        phase += 2 * math.pi * f / RATE
        tone = math.sin(phase) + 0.3 * math.sin(3 * phase) / 3 + 0.15 * math.sin(5 * phase) / 5
        out.append(tone * envelope(t, length, 0.008, 0.09))
    return out


def fall():
    """A soft thud: a low tone dropping 110 Hz to 45 Hz under a puff of filtered noise."""
    length = 0.28
    rng = random.Random(7)
    phase = 0.0
    noise = 0.0
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        f = 45 + 65 * math.exp(-t / 0.05)
        phase += 2 * math.pi * f / RATE
        noise += 0.08 * (rng.uniform(-1, 1) - noise)  # one-pole low-pass
        body = math.sin(phase) * math.exp(-t / 0.09)
        puff = noise * 2.5 * math.exp(-t / 0.03)
        out.append((body + puff) * envelope(t, length, 0.003, 0.05))
    return out


def bell(f, t, decay):
    """A bright partial stack that fades with `decay` seconds."""
    return (math.sin(2 * math.pi * f * t) + 0.35 * math.sin(4 * math.pi * f * t)
            + 0.12 * math.sin(6 * math.pi * f * t)) * math.exp(-t / decay)


def congratulation():
    """C major arpeggio C5 E5 G5 C6, then the chord rings out."""
    notes = [523.25, 659.25, 783.99, 1046.50]
    step = 0.12
    length = step * len(notes) + 0.75
    out = [0.0] * int(length * RATE)
    for n, f in enumerate(notes):
        start = n * step
        ring = length - start
        decay = 0.25 if n < len(notes) - 1 else 0.4
        for i in range(int(ring * RATE)):
            t = i / RATE
            out[int(start * RATE) + i] += bell(f, t, decay) * envelope(t, ring, 0.004, 0.1)
    return out


def coin():
    """Two quick notes, B5 then E6, the second left to ring."""
    length = 0.42
    out = [0.0] * int(length * RATE)
    for start, f, decay in ((0.0, 987.77, 0.05), (0.07, 1318.51, 0.14)):
        ring = length - start
        for i in range(int(ring * RATE)):
            t = i / RATE
            out[int(start * RATE) + i] += bell(f, t, decay) * envelope(t, ring, 0.002, 0.08)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(folder, exist_ok=True)
    # Peak levels balance the sounds against each other at the volumes the game plays them at
    # (the fall sound plays at a quarter volume).
    sounds = (("jump", jump, 0.55), ("fall", fall, 0.9), ("congratulation", congratulation, 0.8), ("coin", coin, 0.7))
    for name, make, level in sounds:
        path = os.path.join(folder, name + ".wav")
        write_wav(path, make(), level)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
