#!/usr/bin/env python3
"""Writes the game's short sounds: a rising chime, a falling two-tone and a click.

Run from anywhere; the WAV files land beside this script. 22050 Hz, mono, 16-bit.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def envelope(t, length, attack=0.01, release=0.08):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, volume=0.5, decay=3.0):
    samples = []
    for i in range(int(RATE * length)):
        t = i / RATE
        # A bell-like note: the fundamental with a soft octave, fading out.
        value = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        samples.append(volume * value / 1.3 * math.exp(-decay * t) * envelope(t, length))
    return samples


def glide(start, end, length, volume=0.45):
    samples = []
    phase = 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        freq = start + (end - start) * t / length
        phase += 2 * math.pi * freq / RATE
        value = math.sin(phase) + 0.25 * math.sin(3 * phase)
        samples.append(volume * value / 1.25 * envelope(t, length, release=0.15))
    return samples


def mix(parts):
    """Lays (offset seconds, samples) parts over one another."""
    total = max(int(offset * RATE) + len(s) for offset, s in parts)
    out = [0.0] * total
    for offset, s in parts:
        at = int(offset * RATE)
        for i, v in enumerate(s):
            out[at + i] += v
    return out


def write(name, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = min(1.0, 0.9 / peak)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * scale)) * 32767)) for v in samples)
    with wave.open(os.path.join(HERE, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    # "Barakalla": C, E, G and the high C, one after another, ringing together at the end.
    notes = [523.25, 659.25, 783.99, 1046.5]
    write("barakalla.wav", mix([(i * 0.11, tone(f, 0.75 - i * 0.08)) for i, f in enumerate(notes)]))
    # "Ming afsus": two falling notes, the second sliding down.
    write("ming_afsus.wav", mix([(0.0, glide(392.0, 370.0, 0.28)), (0.3, glide(330.0, 247.0, 0.5))]))
    # The click: a short burst of noise that dies away within a few milliseconds.
    rng = random.Random(7)
    click = [rng.uniform(-1, 1) * math.exp(-i / (RATE * 0.0025)) for i in range(int(RATE * 0.02))]
    write("click.wav", click)


if __name__ == "__main__":
    main()
