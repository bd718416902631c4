#!/usr/bin/env python3
"""Writes a media component fuzzer's seeds: each stream's video tags as one
run of pictures, each behind its length in two bytes.
Usage: make_component_seeds.py FIXTURES OUT STREAM.flv..."""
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


for index, name in enumerate(sys.argv[3:]):
    run = b"".join(len(body).to_bytes(2, "big") + body for body in video_tags(name) if len(body) < 0x10000)
    (out / f"seed{index}").write_bytes(run)
(out / "stamp").write_text(str(len(sys.argv) - 3))
