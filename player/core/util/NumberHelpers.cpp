/*
 * Wraps floating-point library calls and adds an integer hash and clamping. The functions work on
 * their arguments alone and keep no state. Both clamps go through clamped64, which applies the
 * lower bound 0 and fills the optional flag.
 */
#include "player/core/util/NumberHelpers.h"

#include <bit>
#include <cmath>
#include <limits>

namespace coreplayer {

double makeNaN()
{
    return std::bit_cast<double>(uint64_t(0x7fffffffffffffff));
}

double makeInfinity()
{
    return std::numeric_limits<double>::infinity();
}

int32_t infinitySign(double x)
{
    if (!std::isinf(x))
        return 0;
    return x > 0 ? 1 : -1;
}

bool isNaN(double x)
{
    return std::isnan(x);
}

bool doublesEqual(double a, double b)
{
    return a == b;
}

double safeFmod(double a, double b)
{
    return b == 0 ? makeNaN() : std::fmod(a, b);
}

double truncateToInteger(double x)
{
    return std::trunc(x);
}

double roundHalfUp(double x)
{
    // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x + 0.5);
}

uint32_t nextPowerOfTwo(uint32_t n)
{
    // 5 gives 8. n must not exceed 2^31, as the next power does not fit in 32 bits.
    return n <= 2 ? 2 : std::bit_ceil(n);
}

int32_t integerNoise(int32_t x)
{
    // Wrap-around arithmetic with arithmetic right shifts, as the noise is defined.
    auto mix = [](uint32_t v) { return (v ^ (v << 13)) - uint32_t(int32_t(v) >> 21); };
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
    uint32_t v = mix(uint32_t(x));
    v = v + ((v * (v * v * 15731u + 789221u) + 1376312589u) & 0x7fffffffu);
    return int32_t(mix(v));
}

namespace {

int64_t clamped64(int64_t value, int64_t highest, bool* clamped)
{
    // -5 becomes 0 and sets the flag; a value already in range clears it.
    const int64_t kept = value < 0 ? 0 : value > highest ? highest : value;
    if (clamped)
        *clamped = kept != value;
    return kept;
}

} // namespace

int32_t clampToInt32(int64_t value, bool* clamped)
{
    return static_cast<int32_t>(clamped64(value, INT32_MAX, clamped));
}

uint32_t clampToUint32(int64_t value, bool* clamped)
{
    return static_cast<uint32_t>(clamped64(value, UINT32_MAX, clamped));
}

} // namespace coreplayer
