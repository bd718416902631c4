#!/usr/bin/env python3
"""Writes the movie source fuzzer's seeds: small movies the ffmpeg program
makes from its test pattern, in the containers and codecs the player reads."""
import pathlib
import subprocess
import sys

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
pattern = ["-f", "lavfi", "-i", "testsrc=size=16x16:rate=10", "-t", "0.3"]
movies = {
    "h264.mp4": ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart"],
    "mpeg4.mp4": ["-c:v", "mpeg4", "-q:v", "9"],
    "sound.m4a": None,
}
for name, options in movies.items():
    inputs = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "0.2", "-c:a", "aac"] \
        if options is None else pattern + options
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", *inputs, str(out / name)], check=True)
(out / "stamp").write_text("written\n")
