#!/usr/bin/python3
"""Writes the program's two sounds, resources/ding.wav (error) and resources/Exit.wav (start and
success): short sine chimes with a soft attack and an exponential decay, 22050 Hz, 16-bit mono."""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def chime(notes, note_length, decay):
    samples = []
    for index, freq in enumerate(notes):
        start = int(index * note_length * RATE)
        length = int((len(notes) - index) * note_length * RATE)
        while len(samples) < start + length:
            samples.append(0.0)
        for n in range(length):
            t = n / RATE
            envelope = min(1.0, t / 0.005) * math.exp(-t / decay)
            tone = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
            samples[start + n] += 0.35 * envelope * tone
    return samples


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources"
    write(folder / "ding.wav", chime([880.0], 0.30, 0.08))
    write(folder / "Exit.wav", chime([659.25, 987.77], 0.18, 0.10))


if __name__ == "__main__":
    main()
