#pragma once

// The double nearest to a decimal number, taken from its first 19 significant
// digits and a 128-bit power of five, when that settles the rounding. It
// answers for nearly every text at a fraction of the cost of big integers;
// only a value that may lie on or within the approximation's error of a
// halfway point between two doubles is left to DecimalToDouble.

#include <cstdint>

namespace razuvez {

class DecimalApproximation {
public:
    // The most significant digits a 64-bit significand holds whatever they are.
    static constexpr int32_t kMaxDigits = 19;

    // 0 to 9, most significant first; leading zeros count for nothing.
    void addDigit(uint32_t digit)
    {
        if (m_digits == kMaxDigits) {
            ++m_dropped;
            m_sticky = m_sticky || digit != 0;
            return;
        }
        if (m_significand == 0 && digit == 0)
            return;
        m_significand = m_significand * 10 + digit;
        ++m_digits;
    }

    // The digits times 10^exponent, rounded once, or false when only exact
    // arithmetic can tell.
    bool convert(int64_t exponent, double& out) const;

private:
    static bool convertExactly(uint64_t significand, int64_t exponent, double& out);
    static bool convertWithPowerOfFive(uint64_t significand, int64_t exponent, double& out);

    uint64_t m_significand = 0;
    int32_t m_digits = 0;
    int64_t m_dropped = 0; // digits beyond the first kMaxDigits
    bool m_sticky = false; // one of those was not 0
};

} // namespace razuvez
