#!/usr/bin/env python3
"""The shadow family's effect (drop shadow, glow, bevel, gradient glow and
gradient bevel) written out in numpy from its steps, to judge the player's
filter: the source's alpha in a plane (inverted for inner shadows and
glows), the box blur as a convolution with the fractional kernel, bilinear
sampling behind the pixel (and ahead of it for two-sided kinds), the
effect colour, and the case table of inner, knockout, full and
inside/outside, with the source drawn before or after.

Request (little-endian): int32 case count, then per case: int32 width, int32 height, int32 source rectangle
xmin, xmax, ymin, ymax; uint32 x width*height premultiplied source words;
uint32 x width*height destination words; then the filter: int32 kind,
uint32 colour, uint32 highlight colour, float64 blurX, blurY, int32
quality, int32 strength, float64 angle, distance, uint8 inner, knockout,
composite, twoSided, full, int32 stop count, uint8 x 16 ratios, uint32 x 16
colours. Answer: per case, uint32 x width*height destination words.
"""
import math
import struct
import sys

import numpy as np

BEVEL, GRADIENT_GLOW, GRADIENT_BEVEL = 3, 4, 7
PAIR = 0x00FF00FF
# Room around the image for the blur and the offsets of every case.
MARGIN = 48


def premultiply(colour, k):
    k &= 0xFF
    if k == 0:
        return 0
    if k == 255:
        return colour
    out = 0
    for shift in (24, 16, 8, 0):
        p = ((colour >> shift) & 0xFF) * k
        out |= (((p + ((p + 127) >> 8)) + 128) >> 8) << shift
    return out


def unpremultiply(colour):
    if colour == 0:
        return 0
    alpha = colour >> 24
    if alpha == 255:
        return colour
    reciprocal = 65280 // alpha
    out = alpha << 24
    for shift in (16, 8, 0):
        out |= min((((colour >> shift) & 0xFF) * reciprocal + 127) >> 8, 255) << shift
    return out


def over(e, d):
    k = 256 - (e >> 24)
    return (e + ((((d & PAIR) * k) >> 8) & PAIR) + ((((d >> 8) & PAIR) * k) & ~PAIR)) & 0xFFFFFFFF


def kernel(length, width):
    """The taps of one pass as weights over -n..n and the normaliser, or
    None when the width needs no blur."""
    x = min(width, 254.0, length * 0.5)
    if not x > 1.0:
        return None
    s = next((6 - i for i, limit in enumerate((2.0, 4.0, 8.0, 16.0, 32.0, 64.0)) if x < limit), 0)
    a = 1 << s
    h = x * 0.5 - 0.5
    b = int(h)
    c = int(h * a - b * a)
    weights = np.array([c] + [a] * (2 * b + 1) + [c], dtype=np.int64)
    e = int(weights.sum())
    return weights, 16777216 // e + 1


def blur_rows(plane, width, passes):
    taps = kernel(plane.shape[1], width)
    if taps is None:
        return plane
    weights, normaliser = taps
    n = len(weights) // 2
    for _ in range(passes):
        padded = np.pad(plane, ((0, 0), (n, n)), mode="edge")
        sums = np.zeros(plane.shape, dtype=np.int64)
        for k, w in enumerate(weights):
            sums += w * padded[:, k:k + plane.shape[1]]
        plane = np.where(sums == 0, 0, ((sums * normaliser) & 0xFFFFFFFF) >> 24)
    return plane


def offset(distance, angle, sx, sy):
    dist = 0.0 if math.isnan(distance) else distance
    turned = 1.57079632 if math.isnan(angle) else angle + 1.57079632
    x = dist * math.sin(turned) * sx
    y = dist * math.cos(turned) * sy
    phi = math.atan2(x, y)
    r = math.sqrt(x * x + y * y)
    dxw = round(r * math.sin(phi) * 256 + 65536)
    dyw = round(65536 - r * math.cos(phi) * 256)
    return dxw // 256 - 256, dyw // 256 - 256, dxw % 256, dyw % 256


def quality_factor(quality):
    """How far the passes reach, in box widths, as single floats."""
    factors = (0.0, 1.0, 2.1, 2.7, 3.1, 3.5, 3.8, 4.0, 4.2, 4.4, 4.6)
    return float(np.float32(factors[quality]))


def ramp(count, ratios, colours):
    """256 premultiplied entries, straight channels interpolated between
    neighbouring stops and truncated."""
    out = []
    for i in range(256):
        if count == 0:
            out.append(0)
            continue
        hi = next((k for k in range(count) if ratios[k] >= i), None)
        if hi is None:
            lo_c, hi_c, lo_r, hi_r = colours[count - 1], colours[count - 1], ratios[count - 1], 256
        elif hi == 0:
            lo_c, hi_c, lo_r, hi_r = colours[0], colours[0], 0, ratios[0]
        else:
            lo_c, hi_c, lo_r, hi_r = colours[hi - 1], colours[hi], ratios[hi - 1], ratios[hi]
        channels = []
        for shift in (24, 16, 8, 0):
            c0 = (lo_c >> shift) & 0xFF
            c1 = (hi_c >> shift) & 0xFF
            channels.append((c0 * (hi_r - i) + c1 * (i - lo_r)) // (hi_r - lo_r) if hi_r - lo_r >= 1 else c0)
        alpha, rgb = channels[0], channels[1:]
        if alpha == 0:
            rgb = [0, 0, 0]
        elif alpha != 255:
            rgb = [v * (alpha + 1) >> 8 for v in rgb]
        out.append(alpha << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2])
    return out


class Filter:
    def __init__(self, raw, at):
        (self.kind, self.colour, self.highlight, self.blur_x, self.blur_y, self.quality, self.strength, self.angle,
         self.distance) = struct.unpack_from("<iIIddiidd", raw, at)
        at += struct.calcsize("<iIIddiidd")
        self.inner, self.knockout, self.composite, self.two_sided, self.full = struct.unpack_from("<5B", raw, at)
        self.count = struct.unpack_from("<i", raw, at + 5)[0]
        self.ratios = struct.unpack_from("<16B", raw, at + 9)
        self.colours = struct.unpack_from("<16I", raw, at + 25)
        self.size = at + 25 + 64
        self.bevel_like = self.kind in (BEVEL, GRADIENT_GLOW, GRADIENT_BEVEL)
        self.full = self.full and self.bevel_like
        self.ramp = ramp(min(self.count, 16), self.ratios, self.colours)

    def colour_of(self, sampled):
        if self.kind in (GRADIENT_GLOW, GRADIENT_BEVEL):
            t = (sampled * self.strength) >> 8
            if self.kind == GRADIENT_BEVEL:
                t = int((t + 256) / 2)
            return self.ramp[min(max(t, 0), 255)]
        colour = self.colour
        if self.kind == BEVEL and sampled >= 0:
            colour = self.highlight
        tint = premultiply(colour | 0xFF000000, colour >> 24)
        return premultiply(tint, min(255, (abs(sampled) * self.strength) >> 8))


def filtered(raw, at):
    """One case's destination words and where the next case starts."""
    width, height, xmin, xmax, ymin, ymax = struct.unpack_from("<6i", raw, at)
    count = width * height
    source = np.frombuffer(raw, "<u4", count, at + 24).reshape(height, width).astype(np.int64)
    destination = np.frombuffer(raw, "<u4", count, at + 24 + 4 * count).reshape(height, width).astype(np.int64)
    f = Filter(raw, at + 24 + 8 * count)

    # The plane over the image and its margin; the source's alpha lies in
    # its rectangle.
    inverted = f.inner and not f.bevel_like
    plane = np.full((height + 2 * MARGIN, width + 2 * MARGIN), 255 if inverted else 0, dtype=np.int64)
    alpha = source[ymin:ymax, xmin:xmax] >> 24
    plane[MARGIN + ymin:MARGIN + ymax, MARGIN + xmin:MARGIN + xmax] = 255 - alpha if inverted else alpha
    # The stage scale is 1.
    wx = (f.blur_x - 1) + 1
    wy = (f.blur_y - 1) + 1
    if wx > 1.00001 or wy > 1.00001:
        plane = blur_rows(plane, max(wx, 1.0), f.quality)
        plane = blur_rows(plane.T, max(wy, 1.0), f.quality).T

    ix, iy, fx, fy = offset(f.distance, f.angle, 1.0, 1.0)
    w_a = fy * (256 - fx) // 256
    w_b = (256 - fy) * fx // 256
    w_c = (256 - fy) * (256 - fx) // 256
    w_d = 256 - w_a - w_b - w_c

    def texel(x, y):
        return int(plane[y + MARGIN, x + MARGIN])

    def sample(x, y, weights):
        q = [texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1)]
        if q.count(q[0]) == 4:
            return q[0]
        return sum(t * w for t, w in zip(q, weights)) >> 8

    def sampled_at(x, y):
        behind = sample(x - ix - 1, y - iy - 1, (w_d, w_a, w_b, w_c))
        if not f.two_sided:
            return behind
        return sample(x + ix, y + iy, (w_c, w_b, w_a, w_d)) - behind

    # Where the effect is drawn: the source rectangle grown by its reach.
    hx = round((max(wx, 1.0) * quality_factor(f.quality) + 1) * 0.5)
    hy = round((max(wy, 1.0) * quality_factor(f.quality) + 1) * 0.5)
    if f.two_sided:
        grown = (xmin - hx - abs(ix), xmax + hx + abs(ix), ymin - hy - abs(iy), ymax + hy + abs(iy))
    else:
        grown = (xmin + min(0, ix - hx), xmax + max(0, ix + hx), ymin + min(0, iy - hy), ymax + max(0, iy + hy))
    if f.inner:
        grown = (max(grown[0], xmin), min(grown[1], xmax), max(grown[2], ymin), min(grown[3], ymax))
    drawn = (max(grown[0], 0), min(grown[1], width), max(grown[2], 0), min(grown[3], height))

    out = destination.copy()
    if f.composite and not f.knockout and (f.inner or f.full):
        out[ymin:ymax, xmin:xmax] = source[ymin:ymax, xmin:xmax]
    for y in range(drawn[2], drawn[3]):
        for x in range(drawn[0], drawn[1]):
            e = f.colour_of(sampled_at(x, y))
            inside = xmin <= x < xmax and ymin <= y < ymax
            s = int(source[y, x]) if inside else 0
            d = int(out[y, x])
            if f.inner:
                if not inside:
                    word = 0
                elif not f.composite or f.knockout:
                    word = premultiply(e, s >> 24)
                elif d >> 24 == 255:
                    word = over(e, d)
                else:
                    word = premultiply(over(e, unpremultiply(d) | 0xFF000000), d >> 24)
            elif not inside:
                word = e
            elif f.knockout:
                word = e if f.full else premultiply(e, 255 - (s >> 24))
            else:
                word = over(e, d) if f.full else e
            out[y, x] = word
    if f.composite and not f.knockout and not f.inner and not f.full:
        for y in range(ymin, ymax):
            for x in range(xmin, xmax):
                out[y, x] = over(int(source[y, x]), int(out[y, x]))
    return out, f.size


def main():
    raw = open(sys.argv[1], "rb").read()
    cases = struct.unpack_from("<i", raw, 0)[0]
    at = 4
    with open(sys.argv[2], "wb") as answer:
        for _ in range(cases):
            out, at = filtered(raw, at)
            answer.write((out & 0xFFFFFFFF).astype("<u4").tobytes())


if __name__ == "__main__":
    main()
