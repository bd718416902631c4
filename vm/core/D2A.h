#pragma once

// The decimal digits of a positive double, one at a time, computed exactly.
// Free-format mode stops at the shortest digit string that reads back as the
// same double; exact mode shrinks the rounding interval by 10^precision and so
// runs on into the exact expansion, far enough for the caller to round.

#include "vm/core/BigInteger.h"

#include <cstdint>

namespace razuvez {

class D2A {
public:
    // value: finite and above zero (callers pass the magnitude).
    D2A(double value, bool exactMode, int32_t precision);
    D2A(const D2A&) = delete;
    D2A& operator=(const D2A&) = delete;

    // 0 to 9, or -1 once the last digit has been produced.
    int32_t nextDigit();

    // k with value = 0.d1d2... x 10^k and d1 != 0.
    int32_t decimalExponent() const { return m_decimalExponent; }

private:
    void setInitialValues();
    void scaleByDecimalExponent();
    void fixUpFirstDigit();
    bool reachesScale(const BigInteger& remainder) const;
    void multiplyRemainderAndMarginsByTen();

    int32_t m_binaryExponent = 0;
    uint64_t m_mantissa = 0;
    int32_t m_significantBits = 53;
    int32_t m_decimalExponent = 0;
    bool m_finished = false;
    bool m_lowOk = false;
    bool m_highOk = false;
    BigInteger m_remainder;
    BigInteger m_scale;
    BigInteger m_marginPlus;
    BigInteger m_marginMinus;
};

} // namespace razuvez
