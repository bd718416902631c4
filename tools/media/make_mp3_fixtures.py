#!/usr/bin/env python3
"""Writes MP3 files encoded by lame from synthesized tones, and ffmpeg's
decoding of each as little-endian 16-bit samples (<name>.ffmpeg.raw).

    make_mp3_fixtures.py [--no-reference] <output folder> [name ...]

Without names, every fixture but the three-minute one is written;
--no-reference leaves out ffmpeg's decodings. The files carry no encoder tag
frame (lame -t), so every frame holds sound.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

# name: (rate in Hz, channels, kbit/s, seconds)
FIXTURES = {
    "mono-44100": (44100, 1, 64, 1.0),
    "stereo-44100": (44100, 2, 128, 1.0),
    "stereo-22050": (22050, 2, 64, 1.0),
    "mono-8000": (8000, 1, 16, 1.0),
    "short-stereo-44100": (44100, 2, 128, 0.12),
    "twelve-seconds": (44100, 2, 128, 12.0),
    "three-minutes": (44100, 2, 128, 180.0),
}
DEFAULT = [name for name in FIXTURES if name != "three-minutes"]


def tones(rate, channels, seconds):
    """A chord that sweeps in loudness, a different one per channel."""
    frames = int(rate * seconds)
    chords = [(440.0, 660.0, 1375.0), (330.0, 987.0, 2093.0)]
    samples = []
    for n in range(frames):
        t = n / rate
        envelope = 0.35 + 0.3 * math.sin(2 * math.pi * 1.5 * t)
        for c in range(channels):
            value = sum(math.sin(2 * math.pi * f * t) / (k + 1) for k, f in enumerate(chords[c]))
            samples.append(int(max(-32768, min(32767, 16000 * envelope * value))))
    return struct.pack("<%dh" % len(samples), *samples)


def write_fixture(out, name, reference):
    rate, channels, kbps, seconds = FIXTURES[name]
    mp3 = os.path.join(out, name + ".mp3")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, name + ".wav")
        with wave.open(source, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(tones(rate, channels, seconds))
        subprocess.run(["lame", "--quiet", "-t", "-m", "m" if channels == 1 else "j", "-b", str(kbps),
                        "--resample", str(rate / 1000.0), source, mp3], check=True)
    if reference:
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", mp3, "-f", "s16le", "-acodec", "pcm_s16le",
                        os.path.join(out, name + ".ffmpeg.raw")], check=True)


def main():
    args = sys.argv[1:]
    reference = "--no-reference" not in args
    args = [a for a in args if a != "--no-reference"]
    out = args[0]
    os.makedirs(out, exist_ok=True)
    for name in args[1:] or DEFAULT:
        write_fixture(out, name, reference)


if __name__ == "__main__":
    main()
