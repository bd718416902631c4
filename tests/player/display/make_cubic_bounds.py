#!/usr/bin/env python3
"""Prints the cubic bounds table of GpuDrawingConverterTest.cpp.

Each cubic is sampled densely in doubles (SAMPLES + 1 points, both ends
included) and the extremes found are rounded to the nearest twip, halves to
even as the player rounds. The rows are printed as the test holds them."""

SAMPLES = 400_000

# (p0, p1, p2, p3) of each case, in twips.
CUBICS = [
    ((0, 0), (0, 100), (100, 100), (100, 0)),
    ((0, 0), (0, 0), (0, 0), (10, 20)),
    ((0, 0), (120, -40), (-90, 130), (30, 90)),
    ((0, 0), (100, 0), (-100, 100), (0, 100)),
    ((0, 0), (40, 0), (40, 0), (0, 0)),
]


def point(cubic, t):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = cubic
    u = 1 - t
    w0, w1, w2, w3 = u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t
    return (w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3, w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3)


def sampled_bounds(cubic):
    points = [point(cubic, i / SAMPLES) for i in range(SAMPLES + 1)]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), max(xs), min(ys), max(ys)


def main():
    for cubic in CUBICS:
        corners = ", ".join("{%d, %d}" % p for p in cubic)
        edges = ", ".join(str(round(v)) for v in sampled_bounds(cubic))
        print("{{%s}, SRECT{%s}}," % (corners, edges))


if __name__ == "__main__":
    main()
