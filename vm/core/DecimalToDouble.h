#pragma once

// The double nearest to a decimal number, ties to even: the digits arrive one
// at a time, most significant first, and the power of ten comes at the end.
// The result is exact for any number of digits: digits beyond kMaxDigits only
// tell whether something non-zero was dropped, which no longer changes the
// rounding, because no halfway point between two doubles has that many
// significant digits (the longest, odd multiples of 2^-1075, have 769).

#include "vm/core/BigInteger.h"

#include <cstdint>

namespace razuvez {

class DecimalToDouble {
public:
    static constexpr int32_t kMaxDigits = 800;

    DecimalToDouble() = default;
    DecimalToDouble(const DecimalToDouble&) = delete;
    DecimalToDouble& operator=(const DecimalToDouble&) = delete;

    // 0 to 9; leading zeros count for nothing.
    void addDigit(uint32_t digit);

    // The digits times 10^exponent, rounded once. False only when a big
    // integer would outgrow its capacity, which the digit limit rules out.
    bool convert(int64_t exponent, double& out);

private:
    void appendDigit(uint32_t digit);
    void flushChunk();
    bool convertInTwoWords(int64_t scale, double& out);
    bool multiplyByPowerOfFive(int64_t scale, double& out);
    bool divideByPowerOfFive(int64_t scale, double& out);

    BigInteger m_value;
    int64_t m_kept = 0;         // digits in m_value and the chunk
    int64_t m_pendingZeros = 0; // zeros after the last non-zero digit kept
    int64_t m_dropped = 0;      // digits beyond the limit
    bool m_sticky = false;      // one of those was not 0
    uint32_t m_chunk = 0;
    int32_t m_chunkDigits = 0;
};

} // namespace razuvez
