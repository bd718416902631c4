#include "vm/core/DecimalApproximation.h"

#include "vm/core/PowersOfFiveTable.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace razuvez {

namespace {

using Word128 = unsigned __int128;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Up to 10^22 the powers of ten are exact doubles, and so is a product or
// quotient of one with an integer up to 2^53 once rounded.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int64_t kLargestExactPowerOfTen = 22;
constexpr uint64_t kLargestExactInteger = uint64_t(1) << 53;

constexpr int32_t kMantissaBits = 53;
constexpr uint64_t kFractionMask = (uint64_t(1) << (kMantissaBits - 1)) - 1;
// The weight of a subnormal's last bit, and the biased exponent of a double
// whose 53-bit mantissa ends at weight 2^e being e + kExponentBias.
constexpr int32_t kLowestBit = -1074;
constexpr int32_t kExponentBias = 1075;
constexpr int32_t kInfiniteBiasedExponent = 2047;

// floor(q log2(10)) over the table's range, as the table's script checks.
int32_t floorLog2OfPowerOfTen(int32_t q)
{
    return (q * 217706) >> 16;
}

// mantissa x 2^lastBit, the mantissa below 2^53 and of 53 bits unless
// lastBit is that of the subnormals.
double assemble(uint64_t mantissa, int32_t lastBit)
{
    if (mantissa >> (kMantissaBits - 1) == 0)
        return std::bit_cast<double>(mantissa);
    const int32_t biased = lastBit + kExponentBias;
    if (biased >= kInfiniteBiasedExponent)
        return kInfinity;
    return std::bit_cast<double>(uint64_t(biased) << (kMantissaBits - 1) | (mantissa & kFractionMask));
}

} // namespace

bool DecimalApproximation::convert(int64_t exponent, double& out) const
{
    if (m_significand == 0) {
        out = 0;
        return true;
    }
    const int64_t scale = exponent + m_dropped;
    if (!m_sticky)
        return convertExactly(m_significand, scale, out) || convertWithPowerOfFive(m_significand, scale, out);
    // The digits lie strictly between the significand and the next one up:
    // where both round to the same double, so does everything between.
    double above = 0;
    return convertWithPowerOfFive(m_significand, scale, out)
        && convertWithPowerOfFive(m_significand + 1, scale, above) && out == above;
}

bool DecimalApproximation::convertExactly(uint64_t significand, int64_t exponent, double& out)
{
    if (significand > kLargestExactInteger || exponent < -kLargestExactPowerOfTen || exponent > kLargestExactPowerOfTen)
        return false;
    const double value = double(significand);
    out = exponent >= 0 ? value * kExactPowersOfTen[exponent] : value / kExactPowersOfTen[-exponent];
    return true;
}

// significand x 10^q = (significand x 5^q) x 2^q. The table's entry is 5^q's
// leading 128 bits cut off, short of the true power by less than one unit, so
// the 192-bit product with the normalised significand falls short of the true
// one by less than 2^64: the true value lies in [P, P + 2^64). Halfway points
// between doubles are multiples of 2^64 at that scale, and that interval holds
// exactly one multiple of 2^64; unless that one is a halfway point, the whole
// interval rounds the same way, which the product's upper 128 bits tell.
bool DecimalApproximation::convertWithPowerOfFive(uint64_t significand, int64_t exponent, double& out)
{
    using powers_of_five::kMaxExponent;
    using powers_of_five::kMinExponent;
    if (exponent < kMinExponent) {
        out = 0;
        return true;
    }
    if (exponent > kMaxExponent) {
        out = kInfinity;
        return true;
    }
    const int32_t q = int32_t(exponent);
    const int32_t leadingZeros = std::countl_zero(significand);
    const uint64_t normalized = significand << leadingZeros;
    const powers_of_five::Entry& power = powers_of_five::kTable[q - kMinExponent];
    const Word128 low = Word128(normalized) * power.low;
    const Word128 upper = Word128(normalized) * power.high + uint64_t(low >> 64);
    const uint64_t lowWord = uint64_t(low);
    // Bit i of upper weighs 2^(i + weight); its top bit is 127 or 126.
    const int32_t weight = floorLog2OfPowerOfTen(q) - 63 - leadingZeros;
    const int32_t top = 126 + int32_t(upper >> 127);
    // The bits of upper below the mantissa: fewer kept for a subnormal.
    const int32_t cut = std::max(top - (kMantissaBits - 1), kLowestBit - weight);
    if (cut > 128) {
        out = 0; // below half the smallest subnormal
        return true;
    }
    const Word128 belowCut = cut == 128 ? ~Word128(0) : (Word128(1) << cut) - 1;
    const Word128 half = Word128(1) << (cut - 1);
    if (((upper + (lowWord != 0)) & belowCut) == half)
        return false;
    uint64_t mantissa = cut == 128 ? 0 : uint64_t(upper >> cut);
    mantissa += uint64_t(upper >> (cut - 1)) & 1;
    int32_t lastBit = cut + weight;
    if (mantissa >> kMantissaBits) {
        mantissa >>= 1;
        ++lastBit;
    }
    out = assemble(mantissa, lastBit);
    return true;
}

} // namespace razuvez
