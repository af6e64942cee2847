#!/usr/bin/python3
"""Writes the demo's example signal: a few bars of drums, bass and chords.

Usage: scripts/demo-signal.py OUT.wav [SECONDS]

Only the standard library, so that the demo needs nothing beyond python3.
The result is the same on every run (fixed seed), 44.1 kHz stereo, 24-bit.
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
BPM = 112
BEAT = 60.0 / BPM


def envelope(t, attack, decay):
    if t < 0:
        return 0.0
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def saw(phase):
    return 2.0 * (phase - math.floor(phase + 0.5))


def render(seconds):
    rng = random.Random(7)
    frames = int(seconds * RATE)
    left = [0.0] * frames
    right = [0.0] * frames
    bass_notes = [41.2, 41.2, 49.0, 36.7]  # E1 E1 G1 D1, one per bar
    chords = [[164.8, 196.0, 246.9], [164.8, 196.0, 246.9], [196.0, 246.9, 293.7], [146.8, 185.0, 220.0]]
    for i in range(frames):
        t = i / RATE
        beat = t / BEAT
        in_beat = (beat - math.floor(beat)) * BEAT
        bar = int(beat // 4) % 4
        # Kick on every beat, a falling sine.
        kick = math.sin(2 * math.pi * (50 * in_beat + 90 * (1 - math.exp(-in_beat * 30)) / 30)) * envelope(in_beat, 0.002, 0.12)
        # Snare on beats 2 and 4: noise with a short body.
        snare = 0.0
        if int(beat) % 2 == 1:
            snare = (rng.uniform(-1, 1) * 0.6 + 0.4 * math.sin(2 * math.pi * 190 * in_beat)) * envelope(in_beat, 0.001, 0.07)
        # Hats on eighths.
        eighth = (beat * 2 - math.floor(beat * 2)) * BEAT / 2
        hat = rng.uniform(-1, 1) * envelope(eighth, 0.0005, 0.02)
        # Bass: a saw an octave above the root, plucked on eighths.
        bass = saw(bass_notes[bar] * 2 * t) * envelope(eighth, 0.003, 0.18)
        # Chords: three detuned saws, swelling each bar.
        in_bar = (beat - 4 * math.floor(beat / 4)) * BEAT
        pad = sum(saw(f * t * 1.003) + saw(f * t * 0.997) for f in chords[bar]) / 6
        pad *= 0.6 * envelope(in_bar, 0.25, 1.6)
        mono = 0.55 * kick + 0.25 * snare + 0.3 * bass
        left[i] = mono + 0.07 * hat + 0.22 * pad
        right[i] = mono + 0.05 * hat + 0.22 * pad * 0.9
    peak = max(max(abs(x) for x in left), max(abs(x) for x in right))
    scale = 0.7 / peak  # about -3 dBFS, room for the effect to add
    return [x * scale for x in left], [x * scale for x in right]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[2])
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 8.0
    left, right = render(seconds)
    full = (1 << 23) - 1
    frames = bytearray()
    for l, r in zip(left, right):
        frames += struct.pack("<i", int(round(l * full)))[:3]
        frames += struct.pack("<i", int(round(r * full)))[:3]
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
