#!/usr/bin/env python3
"""The two-bitmap operations of BitmapData written out in numpy, to judge
the player's. Reads a request file and writes the words the destination
must hold afterwards (for compare, the difference image).

Request (little-endian int32/uint32): operation (0 merge, 1 copyChannel,
2 paletteMap, 3 threshold, 4 compare, 5 copyPixels through an alpha
bitmap), plus 0x100 when both bitmaps are transparent (their words
premultiplied), width, height, eight parameters, width x height source
words, width x height destination words, and for paletteMap 4 x 256 table
words, for copyPixels width x height alpha bitmap words. The source
rectangle is the whole source and the destination point (0, 0).

Over transparent bitmaps merge, copyChannel and paletteMap work on the
words unpremultiplied through the reciprocal table and premultiply what
they make with its alpha, rounded; copyPixels multiplies the source by the
alpha bitmap's alpha and then replaces the destination's words or, with
mergeAlpha (parameter 0), blends over them, all on premultiplied words.
"""
import sys

import numpy as np

SHIFTS = {1: 16, 2: 8, 4: 0, 8: 24}


def channel(words, shift):
    return (words >> np.uint32(shift)) & np.uint32(0xFF)


def unpremultiply(words):
    """Each colour channel times 65280 // alpha, rounded by 127 >> 8."""
    alpha = channel(words, 24).astype(np.int64)
    reciprocal = np.where(alpha > 0, 65280 // np.maximum(alpha, 1), 0)
    out = alpha << 24
    for shift in (16, 8, 0):
        out |= ((channel(words, shift).astype(np.int64) * reciprocal + 127) >> 8) << shift
    keep = (alpha == 255) | (words == 0)
    return np.where(keep, words, out.astype(np.uint32)).astype(np.uint32)


def premultiply(words):
    """Every channel times the word's alpha / 255, rounded: q = c * k plus
    (c * k + 127) >> 8, then (q + 128) >> 8."""
    k = channel(words, 24).astype(np.int64)
    out = np.zeros(words.shape, dtype=np.int64)
    for shift in (24, 16, 8, 0):
        c = 255 if shift == 24 else channel(words, shift).astype(np.int64)
        product = c * k
        out |= ((product + ((product + 127) >> 8) + 128) >> 8) << shift
    out = np.where(k == 255, words.astype(np.int64), np.where(k == 0, 0, out))
    return out.astype(np.uint32)


def multiply_by_mask_alpha(words, mask):
    a = (mask >> np.uint32(24)).astype(np.uint64)
    w = words.astype(np.uint64)
    alpha_green = (a * ((w >> np.uint64(8)) & np.uint64(0x00FF00FF))) & np.uint64(0xFF00FF00)
    red_blue = ((a * (w & np.uint64(0x00FF00FF))) >> np.uint64(8)) & np.uint64(0x00FF00FF)
    scaled = (alpha_green | red_blue).astype(np.uint32)
    return np.where(mask >= np.uint32(0xFF000000), words,
                    np.where(mask <= np.uint32(0x00FFFFFF), np.uint32(0), scaled)).astype(np.uint32)


def blend_over(src, dst):
    a = (src >> np.uint32(24)).astype(np.uint64)
    w = np.uint64(256) - a
    d = dst.astype(np.uint64)
    red_blue = ((d & np.uint64(0x00FF00FF)) * w >> np.uint64(8)) & np.uint64(0x00FF00FF)
    alpha_green = (((d >> np.uint64(8)) & np.uint64(0x00FF00FF)) * w) & np.uint64(0xFF00FF00)
    mixed = ((src.astype(np.uint64) + red_blue + alpha_green) & np.uint64(0xFFFFFFFF)).astype(np.uint32)
    return np.where(a == 0, dst, np.where(a == 255, src, mixed)).astype(np.uint32)


def copy_pixels(src, dst, mask, p):
    scratch = multiply_by_mask_alpha(src, mask)
    return blend_over(scratch, dst) if p[0] else scratch


def merge(src, dst, p, transparent=False):
    out = np.zeros_like(dst)
    for shift, m in zip((16, 8, 0), (min(p[0], 256), min(p[1], 256), min(p[2], 256))):
        mixed = (channel(src, shift).astype(np.int64) * m + channel(dst, shift).astype(np.int64) * (256 - m)) >> 8
        out |= (mixed.astype(np.uint32) & np.uint32(0xFF)) << np.uint32(shift)
    if not transparent:
        return out | np.uint32(0xFF000000)
    m = min(p[3], 256)
    alpha = (channel(src, 24).astype(np.int64) * m + channel(dst, 24).astype(np.int64) * (256 - m)) >> 8
    return out | ((alpha.astype(np.uint32) & np.uint32(0xFF)) << np.uint32(24))


def copy_channel(src, dst, p, transparent=False):
    source_channel, dest_channel = p[0], p[1]
    if dest_channel not in SHIFTS:
        return dst
    byte = channel(src, SHIFTS[source_channel]) if source_channel in SHIFTS else np.zeros_like(src)
    shift = np.uint32(SHIFTS[dest_channel])
    out = (dst & ~(np.uint32(0xFF) << shift)) | (byte << shift)
    return out if transparent else out | np.uint32(0xFF000000)


def palette_map(src, dst, tables, transparent=False):
    total = np.zeros(src.shape, dtype=np.uint64)
    for table, shift in zip(tables, (16, 8, 0, 24)):
        total += table[channel(src, shift)].astype(np.uint64)
    out = (total & 0xFFFFFFFF).astype(np.uint32)
    return out if transparent else out | np.uint32(0xFF000000)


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
    transparent = bool(operation & 0x100)
    operation &= 0xFF
    p = [int(v) for v in data[3:11]]
    count = width * height
    src = data[11:11 + count]
    dst = data[11 + count:11 + 2 * count]
    rest = data[11 + 2 * count:]
    if transparent and operation in (0, 1, 2):
        # These work on straight colours and premultiply what they make.
        src, dst = unpremultiply(src), unpremultiply(dst)
    if operation == 0:
        out = merge(src, dst, p, transparent)
    elif operation == 1:
        out = copy_channel(src, dst, p, transparent)
    elif operation == 2:
        out = palette_map(src, dst, rest[:1024].reshape(4, 256), transparent)
    elif operation == 3:
        out = threshold(src, dst, p)
    elif operation == 4:
        out = compare(dst, src)
    else:
        out = copy_pixels(src, dst, rest[:count], p)
    if transparent and operation in (0, 1, 2):
        out = premultiply(out)
    out.astype('<u4').tofile(answer_path)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
