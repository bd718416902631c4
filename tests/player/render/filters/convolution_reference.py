#!/usr/bin/env python3
"""The convolution filter's arithmetic written out in numpy, to judge the
player's filter. The answer covers the source grown by the half sizes
(matrixX // 2, matrixY // 2) on every side: its pixel (x, y) is the weighted
sum of straight channels centred on source pixel (x - matrixX // 2,
y - matrixY // 2), in single precision and in the filter's order of
weights, divided and biased, then premultiplied. Positions outside the
source, the centre's among them, are clamped to its edges or read as the
colour.

Request (little-endian): int32 source format, destination format, width,
height, matrixX, matrixY; float32 divisor, bias; int32 preserveAlpha,
clamp; uint32 colour (straight ARGB); float32 x matrixX x matrixY weights;
uint32 x width x height source words. Answer: uint32 x (width + 2 *
(matrixX // 2)) x (height + 2 * (matrixY // 2)).
"""
import sys

import numpy as np

from color_matrix_reference import premultiply, unpremultiply

OPAQUE = 1
PREMULTIPLIED = 2


def main():
    raw = open(sys.argv[1], "rb").read()
    source_format, destination_format, width, height, mx, my = (int(v) for v in np.frombuffer(raw, "<i4", 6))
    divisor, bias = np.frombuffer(raw, "<f4", 2, 24)
    preserve_alpha, clamp = (bool(v) for v in np.frombuffer(raw, "<i4", 2, 32))
    colour = int(np.frombuffer(raw, "<u4", 1, 40)[0])
    weights = np.frombuffer(raw, "<f4", mx * my, 44)
    words = np.frombuffer(raw, "<u4", width * height, 44 + 4 * mx * my).astype(np.int64).reshape(height, width)
    straight = words | 0xFF000000 if source_format == OPAQUE else unpremultiply(words)

    hx, hy = mx // 2, my // 2
    ys, xs = np.mgrid[-hy:height + hy, -hx:width + hx]

    def sample_at(sx, sy):
        clipped = straight[np.clip(sy, 0, height - 1), np.clip(sx, 0, width - 1)]
        if clamp:
            return clipped
        inside = (sx >= 0) & (sy >= 0) & (sx < width) & (sy < height)
        return np.where(inside, clipped, colour)

    sums = [np.zeros(xs.shape, np.float32) for _ in range(4)]
    for j in range(my):
        for i in range(mx):
            w = weights[j * mx + i]
            if w == 0:
                continue
            sample = sample_at(xs + i - mx // 2, ys + j - my // 2)
            for n, shift in enumerate((16, 8, 0, 24)):
                sums[n] = (sums[n] + w * ((sample >> shift) & 0xFF).astype(np.float32)).astype(np.float32)

    k = np.float32(1) if divisor == 0 else np.float32(np.float32(1) / divisor)
    base = np.float32(bias - np.float32(0.499))
    level = [np.clip(np.rint((base + k * s).astype(np.float32)), 0, 255).astype(np.int64) for s in sums]
    word = np.int64(0xFF000000) | level[0] << 16 | level[1] << 8 | level[2]
    if destination_format == PREMULTIPLIED:
        alpha = (sample_at(xs, ys) >> 24) & 0xFF if preserve_alpha else level[3]
        word = np.where(alpha == 255, word, premultiply(word, alpha))
    with open(sys.argv[2], "wb") as out:
        out.write((word & 0xFFFFFFFF).astype("<u4").tobytes())


if __name__ == "__main__":
    main()
