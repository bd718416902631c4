#include "vm/core/D2A.h"

#include <cmath>

namespace razuvez {

// The big integers of one conversion stay below about 40 words (a double's
// 1100 bits times 10^21 at most), far from the capacity, so the results of
// their growing operations need no check here.

namespace {

constexpr uint64_t kHiddenBit = uint64_t(1) << 52;
constexpr double kLog10Of2 = 0.3010299956639812;

// Nine decimal digits at a time: the same exact powers in fewer passes.
void multiplyByPowerOfTen(BigInteger& value, int32_t exponent)
{
    static constexpr uint32_t kSmallPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    for (; exponent >= 9; exponent -= 9)
        value.multAndIncrementBy(1000000000u, 0);
    if (exponent > 0)
        value.multAndIncrementBy(kSmallPowers[exponent], 0);
}

} // namespace

D2A::D2A(double value, bool exactMode, int32_t precision)
{
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    m_mantissa = uint64_t(std::ldexp(fraction, 53));
    m_binaryExponent = exponent - 53;
    m_lowOk = m_highOk = exactMode || (m_mantissa & 1) == 0;
    setInitialValues();
    if (exactMode) {
        // The margins keep their size, so the digits run on past the shortest form.
        multiplyByPowerOfTen(m_remainder, precision);
        multiplyByPowerOfTen(m_scale, precision);
    }
    scaleByDecimalExponent();
    fixUpFirstDigit();
}

int32_t D2A::nextDigit()
{
    if (m_finished)
        return -1;
    const int32_t digit = int32_t(m_remainder.divBy(m_scale));
    const int lowOrder = BigInteger::compare(m_remainder, m_marginMinus);
    const bool low = m_lowOk ? lowOrder <= 0 : lowOrder < 0;
    const bool high = reachesScale(m_remainder);
    if (low && high) {
        m_finished = true;
        BigInteger twice;
        twice.addOrSubtract(m_remainder, m_remainder, true);
        return BigInteger::compare(twice, m_scale) >= 0 ? digit + 1 : digit;
    }
    if (low || high) {
        m_finished = true;
        return high ? digit + 1 : digit;
    }
    multiplyRemainderAndMarginsByTen();
    return digit;
}

// value = R / S and the rounding interval is (R - M-, R + M+) / S. Below a
// power of two the gap is half the gap above, so those values double the scale.
void D2A::setInitialValues()
{
    const bool asymmetric = m_mantissa == kHiddenBit;
    const uint32_t exponent = uint32_t(std::abs(m_binaryExponent));
    m_remainder.setValue(m_mantissa * (asymmetric ? 4 : 2));
    if (m_binaryExponent < 0) {
        m_scale.setValue(asymmetric ? 4 : 2);
        m_scale.lshift(exponent);
        m_marginPlus.setValue(asymmetric ? 2 : 1);
        m_marginMinus.setValue(1);
        return;
    }
    m_remainder.lshift(exponent);
    m_scale.setValue(asymmetric ? 4 : 2);
    m_marginPlus.setValue(asymmetric ? 2 : 1);
    m_marginPlus.lshift(exponent);
    m_marginMinus.setValue(1);
    m_marginMinus.lshift(exponent);
}

void D2A::scaleByDecimalExponent()
{
    const double estimate = (m_binaryExponent + m_significantBits - 1) * kLog10Of2 - 1e-10;
    m_decimalExponent = int32_t(std::ceil(estimate));
    if (m_decimalExponent >= 0) {
        multiplyByPowerOfTen(m_scale, m_decimalExponent);
        return;
    }
    multiplyByPowerOfTen(m_remainder, -m_decimalExponent);
    multiplyByPowerOfTen(m_marginPlus, -m_decimalExponent);
    multiplyByPowerOfTen(m_marginMinus, -m_decimalExponent);
}

// The estimate of k is at most one too small; when it is, the first digit is
// already in place and needs no multiplication by ten.
void D2A::fixUpFirstDigit()
{
    if (reachesScale(m_remainder))
        ++m_decimalExponent;
    else
        multiplyRemainderAndMarginsByTen();
}

bool D2A::reachesScale(const BigInteger& remainder) const
{
    BigInteger upper;
    upper.addOrSubtract(remainder, m_marginPlus, true);
    const int order = BigInteger::compare(upper, m_scale);
    return m_highOk ? order >= 0 : order > 0;
}

void D2A::multiplyRemainderAndMarginsByTen()
{
    m_remainder.multAndIncrementBy(10, 0);
    m_marginPlus.multAndIncrementBy(10, 0);
    m_marginMinus.multAndIncrementBy(10, 0);
}

} // namespace razuvez
