/*
 * Computes fixed-point products, quotients and square roots in 64-bit integers, clamping results
 * that do not fit 32 bits instead of letting them wrap.
 */
#include "player/text/fontengine/scaler/ScalerArithmetic.h"

namespace fontengine {
namespace {

int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace

int32_t fixedMul30(int32_t a, int32_t b)
{
    return saturate((int64_t(a) * b + (int64_t(1) << 29)) >> 30);
}

int32_t divideRounded64(int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return numerator < 0 ? INT32_MIN : INT32_MAX;
    const bool negative = (numerator < 0) != (denominator < 0);
    // Negating in unsigned arithmetic gives even INT64_MIN a correct magnitude.
    const uint64_t n = numerator < 0 ? uint64_t(0) - uint64_t(numerator) : uint64_t(numerator);
    const uint64_t d = denominator < 0 ? uint64_t(0) - uint64_t(denominator) : uint64_t(denominator);
    // Comparing with half of d rounded up avoids doubling the remainder, which could overflow. For
    // d = 5 the threshold is 3: 12 / 5 gives 2 and 13 / 5 gives 3. Exact halves round away from
    // zero.
    const uint64_t q = n / d + ((n % d) >= d - d / 2 ? 1 : 0);
    if (q > uint64_t(INT32_MAX))
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -int32_t(q) : int32_t(q);
}

int32_t squareRoot64(uint64_t value)
{
    uint64_t root = 0;
    // Starting at bit 31 keeps the trial root within 32 bits, so its square fits 64.
    for (uint64_t bit = uint64_t(1) << 31; bit; bit >>= 1)
        if ((root | bit) * (root | bit) <= value)
            root |= bit;
    // Round to nearest: the root of value lies above root + 1/2 when value
    // exceeds (root + 1/2)^2 = root^2 + root + 1/4.
    if (value - root * root > root)
        ++root;
    return root > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(root);
}

} // namespace fontengine
