/*
 * Fixed-point division and scaling with 11 fraction bits. Results round to the nearest value with
 * halves going up, and the quotients saturate to the int32_t range instead of wrapping.
 */
#include "player/text/fontengine/font/FixedPoint.h"

#include <cstdlib>

namespace fontengine {
namespace {

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

// |n| / |d| rounded as the sign of the result asks, then saturated.
int32_t roundedQuotient(uint64_t magnitude, uint64_t divisor, bool negative)
{
    // Halves go towards positive infinity: 5 / 2 gives 3, while -5 / 2 uses half = 0 and gives -2.
    const uint64_t half = negative ? (divisor - 1) / 2 : divisor / 2;
    const uint64_t q = (magnitude + half) / divisor;
    if (q >= (uint64_t(1) << 31))
        return negative ? kMin : kMax;
    return negative ? -int32_t(q) : int32_t(q);
}

int32_t scaledQuotient(int32_t a, int32_t b, int shift)
{
    // Division by zero saturates by the sign of a, with 0 counted as positive.
    if (b == 0)
        return a >= 0 ? kMax : kMin;
    const uint64_t magnitude = uint64_t(std::llabs(int64_t(a))) << shift;
    return roundedQuotient(magnitude, uint64_t(std::llabs(int64_t(b))), (a < 0) != (b < 0));
}

// The division's result for a positive power-of-two divisor: the same
// rounding falls out of an arithmetic shift.
int32_t shiftedQuotient(int64_t p, int shift)
{
    // Adding half before the shift matches roundedQuotient(): -5 shifted by 1 is (-5 + 1) >> 1 =
    // -2.
    const int64_t q = (p + (int64_t(1) << (shift - 1))) >> shift;
    if (q > kMax)
        return kMax;
    if (q < kMin)
        return kMin;
    return int32_t(q);
}

} // namespace

int32_t fixedDiv11(int32_t a, int32_t b) { return scaledQuotient(a, b, 11); }

int32_t fixedMulDiv(int32_t a, int32_t b, int32_t c)
{
    const int64_t p = int64_t(a) * b;
    if (c == 0)
        return p >= 0 ? kMax : kMin;
    if (c == (1 << 27))
        return shiftedQuotient(p, 27);
    // scaleToPixels() passes this divisor for 2048 units per em, as 2048 << 11 is 1 << 22.
    if (c == (1 << 22))
        return shiftedQuotient(p, 22);
    const uint64_t magnitude = p < 0 ? uint64_t(0) - uint64_t(p) : uint64_t(p);
    return roundedQuotient(magnitude, uint64_t(std::llabs(int64_t(c))), (p < 0) != (c < 0));
}

int32_t scaleDefault(int32_t unitsPerEm, int32_t v)
{
    return int32_t((int64_t(fixedMul11(int32_t(uint32_t(unitsPerEm) << 11), v)) + 1024) >> 11);
}

int32_t scaleToPixels(int32_t value, int32_t ppem, int32_t unitsPerEm)
{
    // Value 1000 at 16 ppem and 2048 units gives 16000, that is 7.8125, and rounds to 8 pixels.
    const int32_t scaled = fixedMulDiv(int32_t(uint32_t(value) << 11), int32_t(uint32_t(ppem) << 11),
                                       int32_t(uint32_t(unitsPerEm) << 11));
    return int32_t((int64_t(scaled) + 1024) >> 11);
}

} // namespace fontengine
