/*
 * Computes sine, cosine and arctangent in degrees on fixed-point integers, where inBits and
 * outBits give the fraction bits of input and result. Sine and cosine reduce the angle to one
 * turn, fold it into the first quadrant and interpolate in a table that is filled on first use.
 * The arctangent works on a ratio from 0 to 1 and gets the rest of the circle from symmetry.
 */
#include "player/core/util/FixedTrig.h"

#include <array>
#include <cmath>

namespace coreplayer {

namespace {

// Entry k: sin(k/4 degrees) * 2^31, so entry 360 is 90 degrees.
const std::array<uint32_t, 512>& sineTable()
{
    // Entry 360 is 2^31, one more than an int32_t holds, hence unsigned entries.
    static const std::array<uint32_t, 512> table = [] {
        std::array<uint32_t, 512> entries{};
        for (size_t k = 0; k < entries.size(); ++k)
            entries[k] = uint32_t(std::llround(std::sin(double(k) / 4 * M_PI / 180) * 2147483648.0));
        return entries;
    }();
    return table;
}

int64_t degrees(int64_t value, int32_t bits)
{
    return value << bits;
}

// 0 <= a <= 90 degrees. The fraction between two entries is interpolated over
// one quarter degree (2^(inBits - 2) units).
int32_t sinQuadrant(int64_t a, int32_t inBits, int32_t outBits)
{
    // Entries are a quarter degree apart. 30 degrees with 16 fraction bits is 1966080, and shifted
    // by 14 gives entry 120; that is 2^30, which 16 output bits turn into 32768, or 0.5.
    const int64_t index = (inBits >= 2 ? a >> (inBits - 2) : a << (2 - inBits)) & 0x1ff;
    const int64_t frac = inBits >= 2 ? a - (index << (inBits - 2)) : 0;
    const int64_t t0 = sineTable()[size_t(index)];
    // At 90 degrees this reads entry 361, which exists because the table runs past the quadrant.
    const int64_t t1 = sineTable()[size_t(index) + 1];
    int64_t value = t0;
    // A nonzero fraction needs an inBits of at least 3, so the shift for half is never negative.
    if (frac) {
        const int32_t shift = inBits - 2;
        const int64_t half = int64_t(1) << (shift - 1);
        value = t1 >= t0 ? t0 + (((t1 - t0) * frac + half) >> shift) : t0 - (((t0 - t1) * frac + half) >> shift);
    }
    // Rounds to nearest; outBits may be at most 30, or the shift for the rounding term turns
    // negative.
    return int32_t((uint64_t(value) + (uint64_t(1) << (30 - outBits))) >> (31 - outBits));
}

int64_t reduceAngle(int64_t angle, int32_t inBits)
{
    const int64_t turn = degrees(360, inBits);
    angle %= turn;
    // The remainder keeps the sign of the angle, so -90 degrees becomes 270 here.
    return angle < 0 ? angle + turn : angle;
}

// Rounds halves away from zero: -7 / 2 gives -4. The denominator must not be 0.
int64_t roundedDivision(int64_t numerator, int64_t denominator)
{
    const bool negative = (numerator < 0) != (denominator < 0);
    const int64_t n = numerator < 0 ? -numerator : numerator;
    const int64_t d = denominator < 0 ? -denominator : denominator;
    const int64_t q = (n + d / 2) / d;
    return negative ? -q : q;
}

// 0 <= t <= 1 with inBits fraction bits; degrees with outBits fraction bits.
int32_t atanUnit(int64_t t, int32_t inBits, int32_t outBits)
{
    static constexpr int32_t kKnots[10] = {0, 3355, 16777, 33554, 335544, 3355443, 10066329, 16777216, 23488102, 30198988};
    static constexpr uint32_t kCoefficients[10] = {0x0,        0x72977063, 0xfffa2214, 0xd9cd8811, 0x00440d74,
                                                   0x16bc31bb, 0xf9c12219, 0xf59cab63, 0x0a44f19d, 0xfceb901a};
    const int64_t t25 = inBits <= 25 ? t << (25 - inBits) : t >> (inBits - 25);
    int32_t d = -30088283;
    // Evaluates a nested polynomial from the innermost term outwards, each product rounded back to
    // 25 fraction bits. The first knot and coefficient are 0, so t = 0 gives exactly 0.
    for (int i = 9; i >= 0; --i)
        d = int32_t(kCoefficients[i]) + int32_t(((t25 - kKnots[i]) * d + (int64_t(1) << 24)) >> 25);
    if (outBits > 24)
        return int32_t(int64_t(d) << (outBits - 25));
    return int32_t((int64_t(d) + (int64_t(1) << (24 - outBits))) >> (25 - outBits));
}

} // namespace

int32_t fixedSin(int32_t angle, int32_t inBits, int32_t outBits)
{
    const int64_t a = reduceAngle(angle, inBits);
    const int64_t half = degrees(180, inBits);
    // The second half turn repeats the first with the sign changed: 210 degrees becomes 30 and
    // gives -0.5.
    const int64_t f = a >= half ? a - half : a;
    const int32_t value = sinQuadrant(f > degrees(90, inBits) ? half - f : f, inBits, outBits);
    return a >= half ? -value : value;
}

int32_t fixedCos(int32_t angle, int32_t inBits, int32_t outBits)
{
    const int64_t a = reduceAngle(angle, inBits);
    // Each quadrant is mapped to a sine of 0 to 90 degrees: 120 degrees becomes -sin(30), or -0.5.
    if (a < degrees(90, inBits))
        return sinQuadrant(degrees(90, inBits) - a, inBits, outBits);
    if (a < degrees(180, inBits))
        return -sinQuadrant(a - degrees(90, inBits), inBits, outBits);
    if (a < degrees(270, inBits))
        return -sinQuadrant(degrees(270, inBits) - a, inBits, outBits);
    return sinQuadrant(a - degrees(270, inBits), inBits, outBits);
}

int32_t fixedAtan2(int32_t y, int32_t x, int32_t inBits, int32_t outBits)
{
    const int32_t right = int32_t(degrees(90, outBits));
    // 180 degrees fits an int32_t with at most 23 fraction bits.
    const int32_t straight = int32_t(degrees(180, outBits));
    // With x = 0 there is no ratio; y = 0 then counts as upward and gives 90 degrees.
    if (x == 0)
        return y < 0 ? -right : right;
    int64_t r = roundedDivision(int64_t(y) << inBits, x);
    r = r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : r);
    const int64_t m = r == INT32_MIN ? INT32_MAX : (r < 0 ? -r : r);
    const int64_t one = int64_t(1) << inBits;
    // Above 1 the angle is 90 degrees minus that of the reciprocal: a ratio of 2 looks up 0.5,
    // about 26.57 degrees, and gives 63.43.
    int32_t f = m <= one ? atanUnit(m, inBits, outBits)
                         : right - atanUnit(roundedDivision(one * one, m), inBits, outBits);
    if (r < 0)
        f = -f;
    // The ratio cannot tell opposite quadrants apart, so a negative x shifts by half a turn: y =
    // 1, x = -1 goes from -45 to 135 degrees, and y = -1, x = -1 from 45 to -135.
    if (x < 0 && y >= 0)
        f += straight;
    else if (x < 0 && y < 0)
        f -= straight;
    return f;
}

} // namespace coreplayer
