#pragma once

// An unsigned integer of fixed capacity for exact decimal conversions. It lives
// on the stack or inside its user and never allocates, so conversions cannot
// fail for want of memory.

#include <cstdint>

namespace razuvez {

class BigInteger {
public:
    static constexpr int32_t kMaxWords = 130;

    BigInteger() { m_words[0] = 0; }
    BigInteger(const BigInteger&) = delete;
    BigInteger& operator=(const BigInteger&) = delete;

    void setValue(uint64_t value);
    // The integral part of a finite non-negative double, exactly.
    void setFromDouble(double value);
    // False, leaving the value as it was, when count is beyond the capacity.
    bool copyFrom(const uint32_t* words, int32_t start, int32_t count);
    void copyFrom(const BigInteger& other);

    // The nearest double, ties to even; Infinity beyond the double range.
    double toDouble() const;

    // -1, 0 or 1.
    static int compare(const BigInteger& a, const BigInteger& b);

    // The operations that grow the value answer false, leaving it as it was,
    // when the result would need more than kMaxWords words. The result may be
    // one of the operands.
    bool multAndIncrementBy(uint32_t factor, uint32_t addend);
    bool multiply(const BigInteger& a, const BigInteger& b);
    bool lshift(uint32_t bits);
    // a + b, or the larger minus the smaller.
    bool addOrSubtract(const BigInteger& a, const BigInteger& b, bool add);
    void rshift(uint32_t bits);

    // The quotient of a and b, which the caller knows to fit in a word
    // (a < 10 b in the digit generator), and the remainder; remainder may be a.
    static uint32_t quickDivMod(const BigInteger& a, const BigInteger& b, BigInteger& remainder);
    // The same in place: the value becomes the remainder.
    uint32_t divBy(const BigInteger& divisor);
    // The quotient of a and b, which the caller knows to be below 2^64, and
    // whether a remainder is left. False when b shifted by a word would
    // outgrow the capacity.
    static bool divideToWord64(const BigInteger& a, const BigInteger& b, uint64_t& quotient, bool& inexact);
    // Divides by a non-zero word in place and answers the remainder.
    uint32_t divideByWord(uint32_t divisor);

    bool isZero() const { return m_count == 1 && m_words[0] == 0; }
    int32_t wordCount() const { return m_count; }
    uint32_t word(int32_t index) const { return m_words[index]; }
    int32_t bitLength() const;

private:
    void assign(const uint32_t* words, int32_t count);
    void trim();
    uint32_t estimateQuotient(const BigInteger& divisor) const;

    int32_t m_count = 1;
    uint32_t m_words[kMaxWords];
};

} // namespace razuvez
