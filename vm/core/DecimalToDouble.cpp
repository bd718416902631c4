#include "vm/core/DecimalToDouble.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace razuvez {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A value of n digits times 10^scale lies in [10^(n + scale - 1), 10^(n + scale)):
// from 10^309 on it is beyond the largest double, below 10^-324 under half
// the smallest one.
constexpr int64_t kOverflowMagnitude = 310;
constexpr int64_t kUnderflowMagnitude = -324;

constexpr uint32_t kChunkScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int32_t kChunkCapacity = 9;

// The largest power of five below 2^32.
constexpr uint32_t kFiveToThe13 = 1220703125;
constexpr int32_t kFiveExponentPerWord = 13;

// Up to 5^27 a power of five fits in 64 bits.
constexpr int64_t kLargestWordPowerOfFive = 27;
constexpr auto kWordPowersOfFive = [] {
    std::array<uint64_t, kLargestWordPowerOfFive + 1> powers {};
    powers[0] = 1;
    for (size_t n = 1; n < powers.size(); ++n)
        powers[n] = powers[n - 1] * 5;
    return powers;
}();

bool multiplyByFiveToThe(BigInteger& value, int64_t exponent)
{
    for (; exponent >= kFiveExponentPerWord; exponent -= kFiveExponentPerWord) {
        if (!value.multAndIncrementBy(kFiveToThe13, 0))
            return false;
    }
    uint32_t factor = 1;
    for (; exponent > 0; --exponent)
        factor *= 5;
    return value.multAndIncrementBy(factor, 0);
}

uint64_t lowTwoWords(const BigInteger& value)
{
    return value.word(0) | (value.wordCount() > 1 ? uint64_t(value.word(1)) << 32 : 0);
}

int32_t bitLength(uint64_t value)
{
    return 64 - std::countl_zero(value);
}

// significand x 2^exponent, plus a little more when inexact, rounded to the
// nearest double with the precision left at its magnitude (53 bits down to
// 2^-1022, fewer below). significand is not 0.
double roundToDouble(uint64_t significand, int64_t exponent, bool inexact)
{
    const int32_t spare = std::countl_zero(significand);
    significand <<= spare;
    exponent -= spare;
    const int64_t topExponent = exponent + 63;
    int64_t kept = 53;
    if (topExponent < -1022)
        kept -= -1022 - topExponent;
    if (kept < 0)
        return 0;
    if (kept == 0) {
        // [2^-1075, 2^-1074): only the exact half rounds to 0, the even neighbour.
        const bool exactHalf = !inexact && std::has_single_bit(significand);
        return exactHalf ? 0 : std::ldexp(1.0, -1074);
    }
    const int32_t dropped = 64 - int32_t(kept);
    uint64_t mantissa = significand >> dropped;
    const bool roundBit = (significand >> (dropped - 1)) & 1;
    const bool sticky = inexact || (significand & ((uint64_t(1) << (dropped - 1)) - 1)) != 0;
    if (roundBit && (sticky || (mantissa & 1)))
        ++mantissa;
    return std::ldexp(double(mantissa), int(exponent + dropped));
}

// The same for a value of up to 128 bits: its top word and whether anything
// below it is set.
double roundToDouble(unsigned __int128 value, int64_t exponent)
{
    const uint64_t high = uint64_t(value >> 64);
    if (high == 0)
        return roundToDouble(uint64_t(value), exponent, false);
    const int32_t shift = bitLength(high);
    const bool inexact = (value & ((static_cast<unsigned __int128>(1) << shift) - 1)) != 0;
    return roundToDouble(uint64_t(value >> shift), exponent + shift, inexact);
}

} // namespace

void DecimalToDouble::addDigit(uint32_t digit)
{
    if (m_kept == kMaxDigits) {
        ++m_dropped;
        m_sticky = m_sticky || digit != 0;
        return;
    }
    if (digit == 0) {
        if (m_kept > 0)
            ++m_pendingZeros;
        return;
    }
    // The zeros before this digit are kept as far as they fit.
    for (; m_pendingZeros > 0 && m_kept < kMaxDigits; --m_pendingZeros)
        appendDigit(0);
    if (m_kept == kMaxDigits) {
        m_dropped += m_pendingZeros + 1;
        m_pendingZeros = 0;
        m_sticky = true;
        return;
    }
    appendDigit(digit);
}

bool DecimalToDouble::convert(int64_t exponent, double& out)
{
    flushChunk();
    if (m_value.isZero()) {
        out = 0;
        return true;
    }
    int64_t scale = exponent + m_dropped + m_pendingZeros;
    int64_t digits = m_kept;
    // A 1 right after the digits kept stands for the non-zero ones dropped:
    // it keeps the value strictly between the same two halfway points.
    if (m_sticky) {
        if (!m_value.multAndIncrementBy(10, 1))
            return false;
        --scale;
        ++digits;
    }
    if (digits + scale >= kOverflowMagnitude) {
        out = kInfinity;
        return true;
    }
    if (digits + scale <= kUnderflowMagnitude) {
        out = 0;
        return true;
    }
    if (convertInTwoWords(scale, out))
        return true;
    return scale >= 0 ? multiplyByPowerOfFive(scale, out) : divideByPowerOfFive(scale, out);
}

void DecimalToDouble::appendDigit(uint32_t digit)
{
    ++m_kept;
    m_chunk = m_chunk * 10 + digit;
    if (++m_chunkDigits == kChunkCapacity)
        flushChunk();
}

// The kept digits never outgrow the capacity: 800 digits take 84 words.
void DecimalToDouble::flushChunk()
{
    if (m_chunkDigits)
        m_value.multAndIncrementBy(kChunkScales[m_chunkDigits], m_chunk);
    m_chunk = 0;
    m_chunkDigits = 0;
}

// Digits and a power of five of 64 bits each: the product, or the quotient
// taken to 63 or 64 bits, is exact in 128.
bool DecimalToDouble::convertInTwoWords(int64_t scale, double& out)
{
    if (m_value.wordCount() > 2 || scale < -kLargestWordPowerOfFive || scale > kLargestWordPowerOfFive)
        return false;
    const uint64_t digits = lowTwoWords(m_value);
    if (scale >= 0) {
        out = roundToDouble(static_cast<unsigned __int128>(digits) * kWordPowersOfFive[scale], scale);
        return true;
    }
    const uint64_t divisor = kWordPowersOfFive[-scale];
    const int32_t shift = 63 + bitLength(divisor) - bitLength(digits);
    const unsigned __int128 dividend = static_cast<unsigned __int128>(digits) << shift;
    const uint64_t quotient = uint64_t(dividend / divisor);
    out = roundToDouble(quotient, scale - shift, dividend % divisor != 0);
    return true;
}

// digits x 10^scale = (digits x 5^scale) x 2^scale, an integer whose one
// rounding the power of two leaves alone (no subnormal is that large).
bool DecimalToDouble::multiplyByPowerOfFive(int64_t scale, double& out)
{
    if (!multiplyByFiveToThe(m_value, scale))
        return false;
    out = std::ldexp(m_value.toDouble(), int(scale));
    return true;
}

// digits x 10^-n = (digits / 5^n) x 2^-n: the quotient is taken to 63 or 64
// bits by shifting one side, and the remainder says whether it is exact.
bool DecimalToDouble::divideByPowerOfFive(int64_t scale, double& out)
{
    BigInteger divisor;
    divisor.setValue(1);
    if (!multiplyByFiveToThe(divisor, -scale))
        return false;
    const int64_t shift = 63 + divisor.bitLength() - m_value.bitLength();
    const bool shifted = shift >= 0 ? m_value.lshift(uint32_t(shift)) : divisor.lshift(uint32_t(-shift));
    if (!shifted)
        return false;
    uint64_t quotient = 0;
    bool inexact = false;
    if (!BigInteger::divideToWord64(m_value, divisor, quotient, inexact))
        return false;
    out = roundToDouble(quotient, scale - shift, inexact);
    return true;
}

} // namespace razuvez
