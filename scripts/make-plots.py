#!/usr/bin/python3
"""Measures the built Keldarro through plughost and draws the pictures in docs/.

Usage: scripts/make-plots.py [--host PATH] [--plugin PATH] [--out FOLDER]

- docs/magnitude-response.png: the gain from input to output over frequency for
  several Cutoff settings, estimated from white noise rendered through the plug-in
  (cross spectrum over input spectrum, so the aliasing the curve resampler adds
  averages out instead of being counted as response), smoothed over 1/24 octave.
- docs/drive-transfer.png: the level out against the level in of a sine for several
  Drive settings, from a sine stepped through levels in one render per setting.

Every render uses the 64-bit path, which adds no dither, and a fixed noise seed, so
the pictures change only when the plug-in does.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CUTOFFS = [0.2, 0.35, 0.5, 0.75, 1.0]
DRIVES = [0.1, 0.2, 0.3, 0.5, 1.0]
NOISE_SECONDS = 20.0
NOISE_RMS = 0.1  # -20 dBFS: loud enough to measure, far from the clipper at unity drive
SEGMENT = 16384
SMOOTHING_OCTAVES = 1.0 / 24  # the band each plotted point averages over
SETTLE_SECONDS = 0.5  # the parameter glide and the filters settle first
SINE_HZ = 500.0
LEVELS_DB = np.arange(-60.0, 1.0, 2.0)
STEP_SECONDS = 0.25


def write_wav(path, samples):
    """Mono 64-bit float WAV (format tag 3), the simplest file plughost reads exactly."""
    data = np.asarray(samples, dtype="<f8").tobytes()
    fmt = struct.pack("<HHIIHH", 3, 1, RATE, RATE * 8, 8, 64)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        out.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """Reads the 64-bit float WAV files plughost writes with --format wav:double."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    at, channels, data = 12, None, None
    while at + 8 <= len(blob):
        tag, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        body = blob[at + 8:at + 8 + size]
        if tag == b"fmt ":
            code, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if code not in (3, 0xFFFE) or bits != 64:
                raise ValueError(path + ": expected 64-bit float samples")
        elif tag == b"data":
            data = body
        at += 8 + size + (size & 1)
    if channels is None or data is None:
        raise ValueError(path + ": no format or no data")
    return np.frombuffer(data, dtype="<f8").reshape(-1, channels)


def render(host, plugin, work, name, signal, settings):
    source = os.path.join(work, name + "-in.wav")
    target = os.path.join(work, name + "-out.wav")
    write_wav(source, signal)
    command = [host, "render", plugin, source, target, "--precision", "64", "--format", "wav:double",
               "--quiet", "--force"]
    for key, value in settings.items():
        command += ["--set", "%s=%g" % (key, value)]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("make-plots: " + " ".join(command) + " failed: " + result.stderr.strip())
    return read_wav(target)[:, 0]


def transfer_estimate(x, y):
    """Welch estimate of Y/X: averaged cross spectrum over averaged input spectrum."""
    window = np.hanning(SEGMENT)
    cross = np.zeros(SEGMENT // 2 + 1, dtype=complex)
    power = np.zeros(SEGMENT // 2 + 1)
    for start in range(0, len(x) - SEGMENT + 1, SEGMENT // 2):
        X = np.fft.rfft(window * x[start:start + SEGMENT])
        Y = np.fft.rfft(window * y[start:start + SEGMENT])
        cross += Y * np.conj(X)
        power += np.abs(X) ** 2
    frequencies = np.fft.rfftfreq(SEGMENT, 1.0 / RATE)
    return frequencies, np.abs(smoothed(cross, frequencies)) / np.maximum(smoothed(power, frequencies), 1e-30)


def smoothed(spectrum, frequencies):
    """Fractional-octave averaging: each bin becomes the mean over the band around it."""
    totals = np.concatenate(([0], np.cumsum(spectrum)))
    spacing = frequencies[1]
    half = 2 ** (SMOOTHING_OCTAVES / 2)
    low = np.clip(np.floor(frequencies / half / spacing).astype(int), 0, len(spectrum) - 1)
    high = np.clip(np.ceil(frequencies * half / spacing).astype(int), low + 1, len(spectrum))
    return (totals[high] - totals[low]) / (high - low)


def draw_magnitude(host, plugin, work, out):
    rng = np.random.default_rng(20240607)
    noise = rng.standard_normal(int(NOISE_SECONDS * RATE)) * NOISE_RMS
    settle = int(SETTLE_SECONDS * RATE)
    figure, axes = plt.subplots(figsize=(9, 5.2))
    for cutoff in CUTOFFS:
        output = render(host, plugin, work, "cutoff-%g" % cutoff, noise, {"Cutoff": cutoff})
        frequencies, gain = transfer_estimate(noise[settle:], output[settle:])
        keep = (frequencies >= 20) & (frequencies <= 20000)
        axes.semilogx(frequencies[keep], 20 * np.log10(np.maximum(gain[keep], 1e-6)), label="Cutoff %g" % cutoff)
    axes.set_xlim(20, 20000)
    axes.set_ylim(-60, 12)
    axes.set_xlabel("Frequency (Hz)")
    axes.set_ylabel("Gain (dB)")
    axes.set_title("Keldarro magnitude response by Cutoff\n"
                   "white noise at -20 dBFS RMS, 44.1 kHz, 1/24-octave smoothing, other parameters at defaults")
    axes.grid(True, which="both", alpha=0.3)
    axes.legend(loc="lower left")
    figure.tight_layout()
    figure.savefig(out, dpi=110, metadata={"Software": None})
    plt.close(figure)


def stepped_sine():
    step = int(STEP_SECONDS * RATE)
    t = np.arange(step * len(LEVELS_DB)) / RATE
    amplitude = np.repeat(10 ** (LEVELS_DB / 20), step)
    return np.sin(2 * np.pi * SINE_HZ * t) * amplitude, step


def draw_transfer(host, plugin, work, out):
    signal, step = stepped_sine()
    figure, axes = plt.subplots(figsize=(9, 5.2))
    for drive in DRIVES:
        output = render(host, plugin, work, "drive-%g" % drive, signal, {"Drive": drive, "Cutoff": 1.0})
        levels = []
        for index in range(len(LEVELS_DB)):
            # The second half of each step, once the level has settled.
            piece = output[index * step + step // 2:(index + 1) * step]
            levels.append(20 * np.log10(max(np.sqrt(np.mean(piece ** 2)) * np.sqrt(2), 1e-9)))
        axes.plot(LEVELS_DB, levels, marker=".", label="Drive %g (%+.0f dB)" % (drive, 80 * np.log10(10 * drive)))
    axes.plot(LEVELS_DB, LEVELS_DB, color="gray", linestyle=":", label="unity")
    axes.set_xlim(LEVELS_DB[0], LEVELS_DB[-1])
    axes.set_ylim(-62, 6)
    axes.set_xlabel("Input level (dBFS, sine peak)")
    axes.set_ylabel("Output level (dBFS, sine peak)")
    axes.set_title("Keldarro level in to level out by Drive\n"
                   "%g Hz sine, Cutoff 1, other parameters at their defaults" % SINE_HZ)
    axes.grid(True, alpha=0.3)
    axes.legend(loc="lower right")
    figure.tight_layout()
    figure.savefig(out, dpi=110, metadata={"Software": None})
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "linux", "host", "plughost"))
    parser.add_argument("--plugin", default=os.path.join(ROOT, "dist", "Keldarro.so"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    arguments = parser.parse_args()
    for needed in (arguments.host, arguments.plugin):
        if not os.path.exists(needed):
            sys.exit("make-plots: %s is missing; build first (make)" % needed)
    os.makedirs(arguments.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="keldarro-plots-") as work:
        magnitude = os.path.join(arguments.out, "magnitude-response.png")
        transfer = os.path.join(arguments.out, "drive-transfer.png")
        draw_magnitude(arguments.host, arguments.plugin, work, magnitude)
        draw_transfer(arguments.host, arguments.plugin, work, transfer)
    print("make-plots: wrote %s and %s" % (magnitude, transfer))


if __name__ == "__main__":
    main()
