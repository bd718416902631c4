#!/usr/bin/env python3
"""Writes the video packet fuzzer's seeds: the video tags of the streams the
video tests decode, each behind the byte that picks its decoder."""
import pathlib
import sys

fixtures, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
out.mkdir(parents=True, exist_ok=True)
pickers = {"screen-70x36.flv": 0, "sorenson-72x40.flv": 2, "sorenson-48x32.flv": 2}
index = 0
for name, picker in pickers.items():
    data = (fixtures / name).read_bytes()
    at = 13
    while at + 11 <= len(data):
        size = int.from_bytes(data[at + 1:at + 4], "big")
        body = data[at + 11:at + 11 + size]
        if data[at] == 9:
            (out / f"seed{index}").write_bytes(bytes([picker]) + body)
            (out / f"seed{index + 1}").write_bytes(bytes([3]) + body[1:])
            index += 2
        at += 11 + size + 4
(out / "stamp").write_text(str(index))
