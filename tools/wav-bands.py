#!/usr/bin/env python3
"""Energy of a 16-bit PCM WAV over time: overall, low (below ~120 Hz), high (differences), and
narrow bands at chosen frequencies (Goertzel). Prints one row per window.

usage: wav-bands.py FILE [--window S] [--from S] [--to S] [--hz F,F,...]
"""
import argparse
import math
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    channels, rate = struct.unpack_from("<HI", data, 22)
    bits = struct.unpack_from("<H", data, 34)[0]
    if bits != 16:
        sys.exit(f"{path}: {bits}-bit samples; only 16-bit PCM is read")
    pcm = data[44:]
    n = len(pcm) // 2
    raw = struct.unpack(f"<{n}h", pcm[: n * 2])
    left = [v / 32768 for v in raw[0::channels]]
    right = [v / 32768 for v in raw[channels - 1 :: channels]]
    return rate, left, right


def goertzel(xs, rate, hz):
    w = 2 * math.pi * hz / rate
    c = 2 * math.cos(w)
    s1 = s2 = 0.0
    for x in xs:
        s1, s2 = x + c * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - c * s1 * s2
    return math.sqrt(max(power, 0)) / len(xs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--window", type=float, default=0.1)
    ap.add_argument("--from", dest="start", type=float, default=0)
    ap.add_argument("--to", type=float, default=1e9)
    ap.add_argument("--hz", default="")
    a = ap.parse_args()
    rate, left, right = read(a.file)
    mono = [(l + r) / 2 for l, r in zip(left, right)]
    freqs = [float(f) for f in a.hz.split(",") if f]
    step = max(1, int(a.window * rate))
    print("time   rms    L/R    low    high  " + " ".join(f"{f:>7.0f}" for f in freqs))
    low = 0.0
    k = 2 * math.pi * 120 / rate
    for i in range(int(a.start * rate), min(len(mono), int(a.to * rate)), step):
        xs = mono[i : i + step]
        if len(xs) < step // 2:
            break
        rms = math.sqrt(sum(x * x for x in xs) / len(xs))
        el = math.sqrt(sum(x * x for x in left[i : i + step]) / len(xs))
        er = math.sqrt(sum(x * x for x in right[i : i + step]) / len(xs))
        lows = []
        for x in xs:
            low += (x - low) * k
            lows.append(low)
        lrms = math.sqrt(sum(v * v for v in lows) / len(xs))
        hrms = math.sqrt(sum((xs[j] - xs[j - 1]) ** 2 for j in range(1, len(xs))) / len(xs))
        bands = " ".join(f"{goertzel(xs, rate, f):7.4f}" for f in freqs)
        bal = el / er if er > 1e-6 else float("inf")
        print(f"{i / rate:6.2f} {rms:.4f} {bal:5.2f} {lrms:.4f} {hrms:.4f} {bands}")


if __name__ == "__main__":
    main()
