#!/usr/bin/env python3
"""The two blend modes cairo has no operator for, written out in numpy on
premultiplied pixels, to judge what BitmapData.draw blends with them.

Arguments: the mode ("subtract" or "invert"), then source:destination
pairs of 0xAARRGGBB words in hex. Prints the blended words, one a line.

subtract: each colour channel d - s, at least 0; alpha sA + dA, at most 255.
invert:   each colour channel d (1 - sA) + sA (1 - d); alpha source-over.
"""
import sys

import numpy as np


def channels(words):
    return [((words >> np.uint32(shift)) & np.uint32(0xFF)).astype(np.float64) for shift in (24, 16, 8, 0)]


def blend(mode, sources, destinations):
    sa, *s = channels(sources)
    da, *d = channels(destinations)
    if mode == 'subtract':
        colours = [np.maximum(dc - sc, 0) for sc, dc in zip(s, d)]
        alpha = np.minimum(sa + da, 255)
    elif mode == 'invert':
        colours = [dc * (255 - sa) / 255 + sa * (255 - dc) / 255 for dc in d]
        alpha = sa + da * (255 - sa) / 255
    else:
        raise SystemExit('unknown mode ' + mode)
    out = np.zeros(sources.shape, dtype=np.uint32)
    for value, shift in zip([alpha] + colours, (24, 16, 8, 0)):
        out |= np.clip(np.rint(value), 0, 255).astype(np.uint32) << np.uint32(shift)
    return out


def main(mode, pairs):
    sources = np.array([int(p.split(':')[0], 16) for p in pairs], dtype=np.uint32)
    destinations = np.array([int(p.split(':')[1], 16) for p in pairs], dtype=np.uint32)
    for word in blend(mode, sources, destinations):
        print('%08x' % word)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
