#!/usr/bin/env python3
"""Seeds of the image fuzzers from the renderer's test images.

Usage: make_image_fuzz_seeds.py images_dir fuzz_dir
PNG, GIF and JPEG files seed their decoders (a JPEG behind its mode byte,
once whole and once split into tables and image); every image and a few
lossless bodies seed the bitmap tag fuzzer behind their tag-code byte.
"""
import os
import sys
import zlib

CODES = [6, 20, 21, 35, 36, 90]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def split_tables(jpeg):
    tables, image, at = bytearray(b"\xff\xd8"), bytearray(b"\xff\xd8"), 2
    while at + 4 <= len(jpeg) and jpeg[at] == 0xFF:
        marker, length = jpeg[at + 1], (jpeg[at + 2] << 8 | jpeg[at + 3]) + 2
        (tables if marker in (0xDB, 0xC4) else image).extend(jpeg[at:at + length])
        at += length
        if marker == 0xDA:
            break
    image.extend(jpeg[at:])
    return bytes(tables + b"\xff\xd9"), bytes(image)


def main():
    images, fuzz = sys.argv[1], sys.argv[2]
    tag_seeds = os.path.join(fuzz, "bitmap_tag-seeds")
    for name in sorted(os.listdir(images)):
        data = open(os.path.join(images, name), "rb").read()
        if len(data) > 4000:
            continue
        stem, ext = os.path.splitext(name)
        if ext == ".png":
            write(os.path.join(fuzz, "png_decoder-seeds"), name, data)
        elif ext == ".gif":
            write(os.path.join(fuzz, "gif_decoder-seeds"), name, data)
        elif ext == ".jpg":
            folder = os.path.join(fuzz, "jpeg_decoder-seeds")
            write(folder, name, b"\x00" + data)
            tables, image = split_tables(data)
            if len(tables) < 256:
                write(folder, stem + ".tables", bytes([1, len(tables)]) + tables + image)
            write(tag_seeds, stem + ".tag6", bytes([CODES.index(6)]) + image)
        else:
            continue
        write(tag_seeds, stem + ".tag21", bytes([CODES.index(21)]) + data)
        alpha = zlib.compress(bytes(range(256)))
        write(tag_seeds, stem + ".tag35",
              bytes([CODES.index(35)]) + len(data).to_bytes(4, "little") + data + alpha)
    rows = bytes((i * 7) & 0xFF for i in range(4 * 8 * 6))
    write(tag_seeds, "argb.tag36", bytes([CODES.index(36), 5, 8, 0, 6, 0]) + zlib.compress(rows))
    palette = bytes(range(12)) + bytes(8 * 4)
    write(tag_seeds, "palette.tag20", bytes([CODES.index(20), 3, 5, 0, 4, 0, 3]) + zlib.compress(palette))
    write(tag_seeds, "stamp", b"")


main()
