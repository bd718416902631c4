#!/usr/bin/env python3
"""The two-bitmap operations of BitmapData written out in numpy over opaque
bitmaps, to judge the player's. Reads a request file and writes the words
the destination must hold afterwards (for compare, the difference image).

Request (little-endian int32/uint32): operation (0 merge, 1 copyChannel,
2 paletteMap, 3 threshold, 4 compare), width, height, eight parameters,
width x height source words, width x height destination words, and for
paletteMap 4 x 256 table words. The source rectangle is the whole source
and the destination point (0, 0).
"""
import sys

import numpy as np

SHIFTS = {1: 16, 2: 8, 4: 0, 8: 24}


def channel(words, shift):
    return (words >> np.uint32(shift)) & np.uint32(0xFF)


def merge(src, dst, p):
    out = np.zeros_like(dst)
    for shift, m in zip((16, 8, 0), (min(p[0], 256), min(p[1], 256), min(p[2], 256))):
        mixed = (channel(src, shift).astype(np.int64) * m + channel(dst, shift).astype(np.int64) * (256 - m)) >> 8
        out |= (mixed.astype(np.uint32) & np.uint32(0xFF)) << np.uint32(shift)
    return out | np.uint32(0xFF000000)


def copy_channel(src, dst, p):
    source_channel, dest_channel = p[0], p[1]
    if dest_channel not in SHIFTS:
        return dst
    byte = channel(src, SHIFTS[source_channel]) if source_channel in SHIFTS else np.zeros_like(src)
    shift = np.uint32(SHIFTS[dest_channel])
    return ((dst & ~(np.uint32(0xFF) << shift)) | (byte << shift)) | np.uint32(0xFF000000)


def palette_map(src, dst, tables):
    total = np.zeros(src.shape, dtype=np.uint64)
    for table, shift in zip(tables, (16, 8, 0, 24)):
        total += table[channel(src, shift)].astype(np.uint64)
    return (total & 0xFFFFFFFF).astype(np.uint32) | np.uint32(0xFF000000)


def threshold(src, dst, p):
    operation, limit, colour, mask, copy_source = p[0], np.uint32(p[1]), np.uint32(p[2]), np.uint32(p[3]), p[4]
    value = src & mask
    limit = limit & mask
    tests = [value < limit, value > limit, value == limit, value != limit, value <= limit, value >= limit]
    passed = tests[operation]
    kept = src if copy_source else dst
    return np.where(passed, colour, kept).astype(np.uint32)


def compare(mine, other):
    differs = mine != other
    out = np.uint32(0xFF000000)
    for shift in (16, 8, 0):
        out = out | (((channel(mine, shift).astype(np.int64) - channel(other, shift)) & 0xFF).astype(np.uint32)
                     << np.uint32(shift))
    return np.where(differs, out, np.uint32(0)).astype(np.uint32)


def main(request_path, answer_path):
    data = np.fromfile(request_path, dtype='<u4')
    operation, width, height = int(data[0]), int(data[1]), int(data[2])
    p = [int(v) for v in data[3:11]]
    count = width * height
    src = data[11:11 + count]
    dst = data[11 + count:11 + 2 * count]
    if operation == 0:
        out = merge(src, dst, p)
    elif operation == 1:
        out = copy_channel(src, dst, p)
    elif operation == 2:
        tables = data[11 + 2 * count:11 + 2 * count + 1024].reshape(4, 256)
        out = palette_map(src, dst, tables)
    elif operation == 3:
        out = threshold(src, dst, p)
    else:
        out = compare(dst, src)
    out.astype('<u4').tofile(answer_path)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
