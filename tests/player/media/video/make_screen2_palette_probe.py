#!/usr/bin/env python3
"""Writes an FLV stream of one second-version screen video key frame whose
only block codes every pixel through the palette: each of the 128 default
palette entries, then every 15-bit colour, then entry 0 to the block's end.
ffmpeg's decoding of it shows the colours each code stands for."""
import struct
import sys
import zlib

WIDTH, HEIGHT = 256, 129

codes = bytearray(range(128))
for colour in range(1 << 15):
    codes += struct.pack(">H", 0x8000 | colour)
codes += bytes(WIDTH * HEIGHT - 128 - (1 << 15))

block = bytes([0x10]) + zlib.compress(bytes(codes), 9)
# Blocks of 256 x 256: the picture is one block.
body = bytes([0x16]) + struct.pack(">HH", 0xF000 | WIDTH, 0xF000 | HEIGHT) + bytes([0])
body += struct.pack(">H", len(block)) + block

tag = bytes([9]) + len(body).to_bytes(3, "big") + bytes(7) + body
flv = b"FLV\x01\x01" + struct.pack(">I", 9) + bytes(4) + tag + struct.pack(">I", len(tag))
with open(sys.argv[1], "wb") as out:
    out.write(flv)
