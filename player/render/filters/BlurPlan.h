#pragma once

// The kernel of one box-blur axis for one row length and width. The width
// has a fractional part: b full taps each side of the centre weigh a each,
// and one edge tap each side beyond them weighs c, where a = 2^s is the
// sub-pixel scale. Computing it is the only floating-point work of a blur.

#include <cstdint>

namespace coreplayer {

struct BlurPlan {
    // b + 1: the distance of the edge taps from the centre.
    uint32_t n = 0;
    uint32_t twoN = 0;
    // log2(e) when e is a power of two and the edge weights allow a shift
    // in place of the normaliser; else 0.
    uint32_t shiftE = 0;
    // floor(2^24 / e) + 1: a sum times R shifted right by 24 is sum / e.
    uint32_t R = 0;
    // The weight of the first pixel in the first window, 2n·a.
    uint32_t headWeight = 0;
    uint32_t s = 0;
    uint32_t c = 0;
    uint32_t aMinusC = 0;
    uint32_t logC = 0;
    uint32_t logAMinusC = 0;
    // Outputs whose window lies wholly inside the row.
    uint32_t middleCount = 0;

    uint32_t a() const { return 1u << s; }
    uint32_t b() const { return n - 1; }
    // The kernel's total weight, a·(2b + 1) + 2c.
    uint32_t e() const { return a() * (2 * b() + 1) + 2 * c; }
    uint32_t length() const { return middleCount + twoN; }

    // False when the width, clamped to half the row, blurs nothing: a pass
    // then only copies.
    static bool compute(uint32_t len, BlurPlan& plan, double width);
};

} // namespace coreplayer
