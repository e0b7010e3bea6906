#!/usr/bin/env python3
"""Writes Horn.wav: a short two-tone car horn made of two detuned square waves."""
import math
import struct
import sys
import wave

RATE = 22050
SECONDS = 0.6


def sample(t):
    # Two horn notes a minor third apart, each slightly detuned against itself for a beat.
    value = 0.0
    for frequency in (370.0, 373.0, 440.0, 444.0):
        value += 1.0 if math.sin(2 * math.pi * frequency * t) >= 0 else -1.0
    value /= 4
    attack = min(1.0, t / 0.02)
    release = min(1.0, (SECONDS - t) / 0.08)
    return value * attack * release * 0.5


def main(path):
    frames = b"".join(
        struct.pack("<h", int(32767 * sample(i / RATE))) for i in range(int(RATE * SECONDS)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main(sys.argv[1])
