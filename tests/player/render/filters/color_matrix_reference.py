#!/usr/bin/env python3
"""The colour matrix filter's arithmetic written out in numpy, to judge the
player's filter. Reads a request file and writes, for each source pixel,
the word the filter must write and the word of the double-precision path
alone.

Request (little-endian): int32 source format, int32 destination format,
float32 x 20 matrix, int32 count, uint32 x count premultiplied (format 2) or
opaque (format 1) source words. Answer: uint32 x count, then uint32 x count.
"""
import sys

import numpy as np

PREMULTIPLIED = 2


def channels(words):
    return [((words >> s) & 0xFF).astype(np.int64) for s in (16, 8, 0, 24)]


def scaled(c, k):
    """A channel times k / 255, rounded as the player rounds."""
    p = c * k
    q = p + ((p + 127) >> 8)
    return (q + 128) >> 8


def premultiply(words, k):
    k = k & 0xFF
    out = np.zeros_like(words)
    for shift in (24, 16, 8, 0):
        out |= scaled((words >> shift) & 0xFF, k) << shift
    out = np.where(k == 0, 0, out)
    return np.where(k == 255, words, out)


def unpremultiply(words):
    alpha = (words >> 24) & 0xFF
    reciprocal = np.where(alpha > 0, 65280 // np.maximum(alpha, 1), 0)
    out = alpha << 24
    for shift in (16, 8, 0):
        c = (words >> shift) & 0xFF
        out |= np.minimum((c * reciprocal + 127) >> 8, 255) << shift
    out = np.where(alpha == 255, words, out)
    return np.where(words == 0, 0, out)


def opaque(r, g, b):
    return np.int64(0xFF000000) | r << 16 | g << 8 | b


def fixed_ready(m):
    for row in range(4):
        mult = m[row * 5:row * 5 + 4]
        positive = np.float32(0)
        negative = np.float32(0)
        for v in mult:
            positive = np.float32(positive + np.float32(max(v, np.float32(0)) * np.float32(2048)))
            negative = np.float32(negative + np.float32(min(v, np.float32(0)) * np.float32(2048)))
        o = m[row * 5 + 4]
        if positive + max(o, np.float32(0)) * 4 > 32000 or negative + min(o, np.float32(0)) * 4 < -32000:
            return False
    return True


def alpha_only(m):
    identity = np.array([1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0], dtype=np.float32)
    rest = m.copy()
    rest[18] = 1
    return bool(np.all(rest == identity)) and 0 <= m[18] <= 1


def fixed_path(m, c, destination):
    f = np.rint(m.astype(np.float32) * np.float32(2048)).astype(np.int64)
    sums = [c[0] * f[r * 5] + c[1] * f[r * 5 + 1] + c[2] * f[r * 5 + 2] + c[3] * f[r * 5 + 3] + f[r * 5 + 4]
            for r in range(4)]
    level = [np.where(s < 0, 0, np.where(s > 0x7FFFF, 255, s >> 11)) for s in sums]
    word = opaque(level[0], level[1], level[2])
    if destination == PREMULTIPLIED:
        word = np.where(sums[3] < 255 << 11, premultiply(word, level[3]), word)
    return word


def float_path(m, c, destination):
    md = m.astype(np.float64)
    level = []
    for r in range(4):
        total = ((c[0] * md[r * 5] + c[1] * md[r * 5 + 1]) + c[2] * md[r * 5 + 2]) + c[3] * md[r * 5 + 3]
        level.append(np.clip(np.rint(md[r * 5 + 4] + total), 0, 255).astype(np.int64))
    word = opaque(level[0], level[1], level[2])
    if destination == PREMULTIPLIED:
        word = np.where(level[3] < 255, premultiply(word, level[3]), word)
    return word


def transparent_word(m, destination):
    off = [int(np.clip(np.rint(np.float64(m[i])), 0, 255)) for i in (4, 9, 14, 19)]
    word = np.array([0xFF000000 | off[0] << 16 | off[1] << 8 | off[2]], dtype=np.int64)
    if destination == PREMULTIPLIED:
        word = premultiply(word, np.int64(off[3]))
    return int(word[0])


def main():
    raw = open(sys.argv[1], "rb").read()
    source, destination = np.frombuffer(raw, "<i4", 2)
    m = np.frombuffer(raw, "<f4", 20, 8).copy()
    count = int(np.frombuffer(raw, "<i4", 1, 88)[0])
    words = np.frombuffer(raw, "<u4", count, 92).astype(np.int64)
    if alpha_only(m):
        k = np.int64(int(np.float32(m[18]) * np.float32(256)))
        exact = ((k * ((words >> 8) & 0x00FF00FF)) & 0xFF00FF00) | (((k * (words & 0x00FF00FF)) >> 8) & 0x00FF00FF)
        both = [exact, exact]
    else:
        straight = unpremultiply(words) if source == PREMULTIPLIED else words
        c = channels(straight)
        t = transparent_word(m, destination)
        by_float = np.where(straight == 0, t, float_path(m, c, destination))
        by_fixed = np.where(straight == 0, t, fixed_path(m, c, destination))
        both = [by_fixed if fixed_ready(m) else by_float, by_float]
    with open(sys.argv[2], "wb") as out:
        for words_out in both:
            out.write((words_out & 0xFFFFFFFF).astype("<u4").tobytes())


if __name__ == "__main__":
    main()
