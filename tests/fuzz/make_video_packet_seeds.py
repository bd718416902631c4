#!/usr/bin/env python3
"""Writes the video packet fuzzer's seeds: the video tags of the streams the
video tests decode, each behind the byte that picks its decoder; for the
second version of screen video, each frame after the key frame before it."""
import pathlib
import sys

fixtures, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
out.mkdir(parents=True, exist_ok=True)


def video_tags(name):
    data = (fixtures / name).read_bytes()
    at = 13
    while at + 11 <= len(data):
        size = int.from_bytes(data[at + 1:at + 4], "big")
        if data[at] == 9:
            yield data[at + 11:at + 11 + size]
        at += 11 + size + 4


seeds = []
pickers = {"screen-70x36.flv": 0, "sorenson-72x40.flv": 2, "sorenson-48x32.flv": 2}
for name, picker in pickers.items():
    for body in video_tags(name):
        seeds += [bytes([picker]) + body, bytes([3]) + body[1:]]
for name in ("screen2-palette-150x90.flv", "screen2-24bit-150x90.flv"):
    key = b""
    for body in video_tags(name):
        if body[0] >> 4 == 1:
            key = body
        seeds.append(bytes([1]) + len(key).to_bytes(2, "big") + key + body)
for index, seed in enumerate(seeds):
    (out / f"seed{index}").write_bytes(seed)
(out / "stamp").write_text(str(len(seeds)))
