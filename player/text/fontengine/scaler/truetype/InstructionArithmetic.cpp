/*
 * Computes the interpreter's fixed-point products and quotients, widening to 64 bits where 32
 * could overflow; the functions are stateless.
 */
#include "player/text/fontengine/scaler/truetype/InstructionArithmetic.h"

namespace fontengine {
namespace {

// Taking 64 bits lets INT32_MIN have a magnitude.
int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

int32_t saturateBySign(bool negative) { return negative ? INT32_MIN : INT32_MAX; }

} // namespace

int32_t multiplyDivide(int32_t a, int32_t b, int32_t c)
{
    // The sign is settled first and the rest works on magnitudes, so -7·1/2 becomes (7 + 1)/2 = 4
    // and then -4. A zero c counts as positive.
    const bool negative = (a < 0) != (b < 0) ? c >= 0 : c < 0;
    const uint64_t product = uint64_t(magnitude(a)) * uint64_t(magnitude(b));
    const uint64_t divisor = uint64_t(magnitude(c));
    if (divisor == 0)
        return saturateBySign(negative);
    const uint64_t quotient = (product + divisor / 2) / divisor;
    if (quotient > uint64_t(INT32_MAX))
        return saturateBySign(negative);
    return negative ? -int32_t(quotient) : int32_t(quotient);
}

int32_t mulBy2Dot14(int32_t value, int32_t factor)
{
    return int32_t((int64_t(value) * factor + 0x2000) >> 14);
}

int16_t mul2Dot14(int32_t a, int32_t b)
{
    return int16_t((int64_t(a) * b + 8192) >> 14);
}

int16_t div2Dot14(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return int16_t(-(int64_t(a) << 14));
    return int16_t((int64_t(a) << 14) / b);
}

int32_t mul26Dot6(int32_t a, int32_t b)
{
    // 46340² + 32 still fits 32 bits. This path rounds halves upward while the wide one rounds
    // them away from zero, so moving the limit would change some negative results.
    if (magnitude(a) <= 46340 && magnitude(b) <= 46340)
        return (a * b + 32) >> 6;
    const int64_t m = (magnitude(a) * magnitude(b) + 32) >> 6;
    return int32_t((a < 0) != (b < 0) ? -m : m);
}

int32_t div26Dot6(int32_t a, int32_t b)
{
    const bool negative = (a < 0) != (b < 0);
    const int64_t ma = magnitude(a), mb = magnitude(b);
    if (mb == 0 || (ma >> 26) >= mb)
        return saturateBySign(negative);
    const int64_t q = (ma << 6) / mb;
    return int32_t(negative ? -q : q);
}

} // namespace fontengine
