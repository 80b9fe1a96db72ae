#!/usr/bin/env python3
"""Synthesises the game's sound effects as small WAV files (22050 Hz, mono, 16-bit).

    python3 tools/gen_sounds.py [OUTPUT_FOLDER]     (default: content/sounds next to this folder)

Writes jump.wav (a rising blip), fall.wav (a soft thud), congratulation.wav (a major-arpeggio
jingle), coin.wav (a bright two-note ding), click.wav (a short tick for buttons), purchase.wav (a
sparkling rising run), denied.wav (a soft low "uh-uh" for a swipe in the air or a skin too dear),
music.wav (a quiet 16-second loop that ends where it starts), star.wav (a sparkle for each star
of the level-complete card), gift.wav (a rattle and a rising run for the daily gift) and
rival_beaten.wav (a short fanfare for a rival beaten to the finish). Only the standard library is
used and the noise is seeded, so the same files come out every time.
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


def arpeggio(notes, step, tail, decay, last_decay, attack, release, shimmer=0.0):
    """The notes struck `step` seconds apart, each ringing to the end; the last one rings longest,
    with an optional 18 Hz shimmer."""
    length = step * len(notes) + tail
    out = [0.0] * int(length * RATE)
    for n, f in enumerate(notes):
        start = n * step
        ring = length - start
        last = n == len(notes) - 1
        for i in range(int(ring * RATE)):
            t = i / RATE
            wobble = 1 + (shimmer * math.sin(2 * math.pi * 18 * t) if last and shimmer else 0)
            out[int(start * RATE) + i] += (bell(f, t, last_decay if last else decay) * wobble
                                           * envelope(t, ring, attack, release))
    return out


def congratulation():
    """C major arpeggio C5 E5 G5 C6, then the chord rings out."""
    return arpeggio([523.25, 659.25, 783.99, 1046.50], 0.12, 0.75, 0.25, 0.4, 0.004, 0.1)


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


def click():
    """A short wooden tick: a 1.6 kHz tone gone in 40 ms over a pinch of noise."""
    length = 0.05
    rng = random.Random(11)
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        tone = math.sin(2 * math.pi * 1600 * t) * math.exp(-t / 0.008)
        tick = rng.uniform(-1, 1) * math.exp(-t / 0.002)
        out.append((tone + 0.4 * tick) * envelope(t, length, 0.0005, 0.02))
    return out


def purchase():
    """A rising run G5 B5 D6 G6, quick, with a shimmer on the last note."""
    return arpeggio([783.99, 987.77, 1174.66, 1567.98], 0.06, 0.5, 0.08, 0.3, 0.002, 0.08, shimmer=0.3)


def denied():
    """Two soft low notes falling a tone, like "uh-uh"."""
    length = 0.3
    out = [0.0] * int(length * RATE)
    for start, f in ((0.0, 330.0), (0.13, 294.0)):
        ring = 0.15
        for i in range(int(ring * RATE)):
            t = i / RATE
            tone = math.sin(2 * math.pi * f * t) + 0.2 * math.sin(4 * math.pi * f * t)
            out[int(start * RATE) + i] += tone * envelope(t, ring, 0.01, 0.07)
    return out


def music():
    """A calm loop: a soft pad on four chords and a plucked pentatonic line, 96 beats a minute.

    Every voice fades out before the end of its bar, so the last sample leads into the first."""
    beat = 60 / 96
    bars = 8
    length = bars * 4 * beat
    out = [0.0] * int(length * RATE)
    # C, A minor, F, G: roots of the pads (Hz) and the tones of each chord.
    chords = [(130.81, (261.63, 329.63, 392.00)), (110.00, (220.00, 261.63, 329.63)),
              (87.31, (174.61, 220.00, 261.63)), (98.00, (196.00, 246.94, 293.66))]
    for bar in range(bars):
        root, tones = chords[bar % len(chords)]
        start = int(bar * 4 * beat * RATE)
        span = 4 * beat
        for i in range(int(span * RATE)):
            t = i / RATE
            pad = sum(math.sin(2 * math.pi * f * t) for f in tones) / 3
            bass = math.sin(2 * math.pi * root * t)
            out[start + i] += (0.35 * pad + 0.3 * bass) * envelope(t, span, 0.4, 0.6)
    rng = random.Random(5)
    scale = [523.25, 587.33, 659.25, 783.99, 880.00]
    for n in range(bars * 8):
        if rng.random() < 0.35:
            continue  # rests keep the line airy
        f = scale[rng.randrange(len(scale))]
        start = int(n * beat / 2 * RATE)
        ring = min(0.6, length - n * beat / 2)
        for i in range(int(ring * RATE)):
            t = i / RATE
            out[start + i] += 0.25 * bell(f, t, 0.18) * envelope(t, ring, 0.003, 0.15)
    return out


def star():
    """A bright sparkle: E6 and B6 struck together over a quick glissando up, ringing briefly.

    The card plays it once per star, each a little higher (the game raises the pitch)."""
    length = 0.5
    out = [0.0] * int(length * RATE)
    for i in range(int(0.06 * RATE)):
        t = i / RATE
        f = 1200 + 1400 * t / 0.06
        out[i] += 0.35 * math.sin(2 * math.pi * f * t) * envelope(t, 0.06, 0.002, 0.03)
    for f, weight in ((1318.51, 1.0), (1975.53, 0.6)):
        for i in range(int(0.04 * RATE), len(out)):
            t = i / RATE - 0.04
            out[i] += weight * bell(f, t, 0.12) * envelope(t, length - 0.04, 0.002, 0.12)
    return out


def gift():
    """The daily gift opening: a shaken rattle of noise, then a rising major run C6 E6 G6 C7."""
    rng = random.Random(23)
    shake = 0.18
    rattle = []
    for i in range(int(shake * RATE)):
        t = i / RATE
        pulse = 0.5 + 0.5 * math.cos(2 * math.pi * 28 * t)
        rattle.append(0.35 * rng.uniform(-1, 1) * pulse * envelope(t, shake, 0.005, 0.05))
    run = arpeggio([1046.50, 1318.51, 1567.98, 2093.00], 0.07, 0.6, 0.1, 0.35, 0.002, 0.1, shimmer=0.2)
    return rattle + run


def rival_beaten():
    """A rival beaten: a short fanfare, G5 G5 C6 with the last note held over a low C."""
    length = 0.9
    out = [0.0] * int(length * RATE)
    for start, f, ring in ((0.0, 783.99, 0.12), (0.13, 783.99, 0.12), (0.26, 1046.50, 0.64)):
        for i in range(int(ring * RATE)):
            t = i / RATE
            tone = (math.sin(2 * math.pi * f * t) + 0.5 * math.sin(4 * math.pi * f * t)
                    + 0.25 * math.sin(6 * math.pi * f * t)) / 1.75
            out[int(start * RATE) + i] += tone * envelope(t, ring, 0.006, 0.08)
    for i in range(int(0.26 * RATE), len(out)):
        t = i / RATE - 0.26
        out[i] += 0.4 * math.sin(2 * math.pi * 261.63 * t) * envelope(t, length - 0.26, 0.01, 0.3)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(folder, exist_ok=True)
    # Peak levels balance the sounds against each other at the volumes the game plays them at
    # (the fall sound plays at a quarter volume).
    # The music is kept low: it sits under everything else.
    sounds = (("jump", jump, 0.55), ("fall", fall, 0.9), ("congratulation", congratulation, 0.8), ("coin", coin, 0.7),
              ("click", click, 0.45), ("purchase", purchase, 0.7), ("denied", denied, 0.5), ("music", music, 0.3),
              ("star", star, 0.6), ("gift", gift, 0.7), ("rival_beaten", rival_beaten, 0.7))
    for name, make, level in sounds:
        path = os.path.join(folder, name + ".wav")
        write_wav(path, make(), level)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
