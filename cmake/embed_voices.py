#!/usr/bin/env python3
"""Speaks each line of a text file with espeak-ng and writes the clips as C++ arrays.

embed_voices.py LINES OUT.cpp [ESPEAK]   without ESPEAK the file holds no clips.
"""
import os
import subprocess
import sys
import tempfile
import wave


def speak(espeak, text, path):
    subprocess.run([espeak, "-v", "en-us", "-s", "155", "-w", path, text], check=True,
                   stdout=subprocess.DEVNULL)
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit(f"embed_voices: {path}: not 16-bit mono")
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    samples = [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), 2)]
    # The synthesiser pads with silence; a tenth of a second is kept at either end.
    loud = [i for i, s in enumerate(samples) if abs(s) > 64]
    if loud:
        keep = rate // 10
        samples = samples[max(0, loud[0] - keep):loud[-1] + keep]
    return rate, samples


def main():
    lines_path, out_path = sys.argv[1], sys.argv[2]
    espeak = sys.argv[3] if len(sys.argv) > 3 else ""
    with open(lines_path, encoding="utf-8") as f:
        lines = [l.strip() for l in f if l.strip()]
    clips = []
    if espeak:
        with tempfile.TemporaryDirectory() as tmp:
            for i, text in enumerate(lines):
                clips.append(speak(espeak, text, os.path.join(tmp, f"{i}.wav")))
    out = ["// Made by cmake/embed_voices.py from TutorialVoices.txt; do not edit.",
           '#include "content/TutorialVoices.h"', "", "#include <array>", "#include <cstdint>",
           "#include <span>", "", "namespace content {", "namespace {", ""]
    for i, (rate, samples) in enumerate(clips):
        out.append(f"const std::int16_t kVoice{i}[] = {{")
        for at in range(0, len(samples), 24):
            out.append("    " + ",".join(str(s) for s in samples[at:at + 24]) + ",")
        out.append("};")
    out.append("struct Clip { std::span<const std::int16_t> samples; int rate; };")
    body = ", ".join(f"Clip{{kVoice{i}, {rate}}}" for i, (rate, _) in enumerate(clips))
    out.append(f"const std::array<Clip, {len(clips)}> kVoices{{{{{body}}}}};")
    out += ["", "}  // namespace", "", "std::span<const std::int16_t> tutorialVoiceSamples(int step, int& rate) {",
            "  if (step < 0 || step >= static_cast<int>(kVoices.size())) return {};",
            "  rate = kVoices[static_cast<size_t>(step)].rate;",
            "  return kVoices[static_cast<size_t>(step)].samples;", "}", "",
            "}  // namespace content", ""]
    tmp_out = out_path + ".tmp"
    with open(tmp_out, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    os.replace(tmp_out, out_path)


if __name__ == "__main__":
    main()
