#!/usr/bin/env python3
"""Writes the G.711 reference tables as ffmpeg's pcm_alaw and pcm_mulaw codecs
produce them: every 16-bit sample encoded (65,536 bytes per law, in the order
-32768 to 32767) and every coded byte decoded (256 little-endian 16-bit
samples per law). Run once by hand; the tables are checked in beside it.

    make_g711_tables.py <output folder>
"""
import os
import struct
import subprocess
import sys
import tempfile


def ffmpeg(input_format, input_path, output_format, output_path):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", input_format, "-ar", "8000", "-ac", "1",
                    "-i", input_path, "-f", output_format, output_path], check=True)


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        samples = os.path.join(work, "samples.raw")
        with open(samples, "wb") as f:
            f.write(struct.pack("<65536h", *range(-32768, 32768)))
        codes = os.path.join(work, "codes.raw")
        with open(codes, "wb") as f:
            f.write(bytes(range(256)))
        for law in ("alaw", "mulaw"):
            ffmpeg("s16le", samples, law, os.path.join(out, law + "-encoded.bin"))
            ffmpeg(law, codes, "s16le", os.path.join(out, law + "-decoded.bin"))
    for law in ("alaw", "mulaw"):
        assert os.path.getsize(os.path.join(out, law + "-encoded.bin")) == 65536
        assert os.path.getsize(os.path.join(out, law + "-decoded.bin")) == 512


if __name__ == "__main__":
    main()
