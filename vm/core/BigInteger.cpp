/*
 * Does exact unsigned arithmetic on arrays of 32-bit words, lowest word first, with 64-bit
 * intermediates passing carries upward. Counts are kept trimmed: the top word is non-zero, except
 * that zero is the single word 0, and comparison, bit length and quotient estimates rely on this.
 * Multiplication, addition and division build their results in stack buffers before assign copies
 * them in, so an operand may also be the result and a failed call changes nothing. Division
 * guesses a one-word quotient in floating point, then corrects it with exact arithmetic.
 */
#include "vm/core/BigInteger.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace razuvez {

namespace {

constexpr double kTwoTo32 = 4294967296.0;
constexpr double kTwoTo64 = kTwoTo32 * kTwoTo32;

// Both inputs must be trimmed, because the longer one is taken as larger without looking at its
// words.
int compareWords(const uint32_t* a, int32_t aCount, const uint32_t* b, int32_t bCount)
{
    if (aCount != bCount)
        return aCount < bCount ? -1 : 1;
    for (int32_t i = aCount - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Stops at one word so that zero keeps a count of 1: {7, 0, 0} and {0, 0} both give 1.
int32_t trimmedCount(const uint32_t* words, int32_t count)
{
    while (count > 1 && words[count - 1] == 0)
        --count;
    return count;
}

// out = a * factor; out has room for aCount + 1 words.
int32_t multiplyByWord(const uint32_t* a, int32_t aCount, uint32_t factor, uint32_t* out)
{
    uint64_t carry = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        // Cannot overflow: (2^32 - 1)^2 plus a carry of 2^32 - 1 is still below 2^64.
        const uint64_t product = uint64_t(a[i]) * factor + carry;
        out[i] = uint32_t(product);
        carry = product >> 32;
    }
    out[aCount] = uint32_t(carry);
    return trimmedCount(out, aCount + 1);
}

// out = a - b for a >= b; out may be a.
int32_t subtractWords(const uint32_t* a, int32_t aCount, const uint32_t* b, int32_t bCount, uint32_t* out)
{
    int64_t borrow = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        // A negative difference stores its low 32 bits and borrows from the next word. For {0, 1}
        // - {1}, the first word becomes 0xFFFFFFFF with a borrow, the second 1 - 0 - 1 = 0, and
        // trimming leaves one word.
        const int64_t difference = int64_t(a[i]) - (i < bCount ? int64_t(b[i]) : 0) - borrow;
        out[i] = uint32_t(difference);
        borrow = difference < 0 ? 1 : 0;
    }
    return trimmedCount(out, aCount);
}

} // namespace

void BigInteger::setValue(uint64_t value)
{
    m_words[0] = uint32_t(value);
    m_words[1] = uint32_t(value >> 32);
    m_count = m_words[1] ? 2 : 1;
}

void BigInteger::setFromDouble(double value)
{
    // Written as a negation so that NaN also ends up as 0, like values below 1 and infinity.
    if (!(value >= 1) || std::isinf(value)) {
        setValue(0);
        return;
    }
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    // Scaling by 2^53 turns the whole significand into an integer without loss. For 5.5, frexp
    // gives 0.6875 and exponent 3, so binaryExponent is -50 and the right shift by 50 leaves 5.
    // Values from 1 up have an exponent of at least 1, so that shift never exceeds 52.
    const uint64_t mantissa = uint64_t(std::ldexp(fraction, 53));
    const int binaryExponent = exponent - 53;
    if (binaryExponent >= 0) {
        setValue(mantissa);
        lshift(uint32_t(binaryExponent));
    } else {
        setValue(mantissa >> -binaryExponent);
    }
}

bool BigInteger::copyFrom(const uint32_t* words, int32_t start, int32_t count)
{
    if (count > kMaxWords)
        return false;
    if (count < 1) {
        setValue(0);
        return true;
    }
    // The source may have zero words at its top, so the count has to be trimmed after the copy.
    assign(words + start, count);
    trim();
    return true;
}

void BigInteger::copyFrom(const BigInteger& other)
{
    if (&other != this)
        assign(other.m_words, other.m_count);
}

double BigInteger::toDouble() const
{
    const int32_t bits = bitLength();
    if (bits <= 64) {
        const uint64_t value = m_words[0] | (m_count > 1 ? uint64_t(m_words[1]) << 32 : 0);
        return double(value);
    }
    // The top 64 bits; whatever lies below them only matters as a sticky bit.
    const int32_t position = bits - 64;
    // Beyond 64 bits there are at least three words, and wordIndex is m_count - 3, or m_count - 2
    // when the top word uses all 32 bits. Word wordIndex + 1 therefore exists, and only the one
    // after it needs a check.
    const int32_t wordIndex = position / 32;
    const int32_t shift = position % 32;
    unsigned __int128 chunk = m_words[wordIndex];
    chunk |= static_cast<unsigned __int128>(m_words[wordIndex + 1]) << 32;
    if (wordIndex + 2 < m_count)
        chunk |= static_cast<unsigned __int128>(m_words[wordIndex + 2]) << 64;
    const uint64_t top = uint64_t(chunk >> shift);
    bool sticky = (m_words[wordIndex] & ((uint32_t(1) << shift) - 1)) != 0;
    for (int32_t i = 0; i < wordIndex && !sticky; ++i)
        sticky = m_words[i] != 0;

    // Keeps 53 bits; bit 10 of top is the half. 2^64 + 2^11 is an exact tie with an even mantissa
    // and stays 2^64, while 2^64 + 2^11 + 1 sets sticky and rounds up to 2^64 + 2^12.
    uint64_t mantissa = top >> 11;
    const bool roundBit = (top >> 10) & 1;
    sticky = sticky || (top & 0x3FF) != 0;
    if (roundBit && (sticky || (mantissa & 1)))
        ++mantissa;
    // A mantissa rounded up to 2^53 is still exact as a double, so it needs no renormalizing.
    return std::ldexp(double(mantissa), bits - 53);
}

int BigInteger::compare(const BigInteger& a, const BigInteger& b)
{
    return compareWords(a.m_words, a.m_count, b.m_words, b.m_count);
}

bool BigInteger::multAndIncrementBy(uint32_t factor, uint32_t addend)
{
    uint32_t grown[kMaxWords + 1];
    // Only a full value can overflow; the others grow in place by at most one word.
    uint32_t* out = m_count == kMaxWords ? grown : m_words;
    uint64_t carry = addend;
    for (int32_t i = 0; i < m_count; ++i) {
        const uint64_t product = uint64_t(m_words[i]) * factor + carry;
        out[i] = uint32_t(product);
        carry = product >> 32;
    }
    // With all words in use the products went to grown, so refusing the carry here leaves m_words
    // untouched.
    if (carry) {
        if (m_count == kMaxWords)
            return false;
        out[m_count++] = uint32_t(carry);
    }
    if (out == grown)
        std::memcpy(m_words, grown, sizeof(uint32_t) * size_t(m_count));
    // A factor of 0 leaves zero words at the top.
    trim();
    return true;
}

bool BigInteger::multiply(const BigInteger& a, const BigInteger& b)
{
    const int32_t count = a.m_count + b.m_count;
    if (count > kMaxWords)
        return false;
    uint32_t result[kMaxWords];
    std::memset(result, 0, sizeof(uint32_t) * size_t(count));
    for (int32_t i = 0; i < a.m_count; ++i) {
        const uint64_t factor = a.m_words[i];
        uint64_t carry = 0;
        for (int32_t j = 0; j < b.m_count; ++j) {
            // The worst case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so the sum fits.
            const uint64_t sum = factor * b.m_words[j] + result[i + j] + carry;
            result[i + j] = uint32_t(sum);
            carry = sum >> 32;
        }
        // Earlier rows ended one word below this one, so the carry can be stored without adding.
        result[i + b.m_count] = uint32_t(carry);
    }
    assign(result, count);
    trim();
    return true;
}

bool BigInteger::lshift(uint32_t bits)
{
    // Shifting zero would only add zero words and break the trimmed count.
    if (isZero())
        return true;
    const uint32_t wordShift = bits / 32;
    const uint32_t shift = bits % 32;
    // The bits pushed out of the top word; a shift of 0 is handled apart because shifting a 32-bit
    // word by 32 is undefined. For 0x80000001 shifted by 33, wordShift and shift are both 1,
    // carryOut is 1, and the result is {0, 2, 1}.
    const uint32_t carryOut = shift ? m_words[m_count - 1] >> (32 - shift) : 0;
    const int64_t count = int64_t(m_count) + wordShift + (carryOut ? 1 : 0);
    if (count > kMaxWords)
        return false;
    if (carryOut)
        m_words[m_count + wordShift] = carryOut;
    // Runs from the top down, since each target lies at or above its sources and would otherwise
    // overwrite words still to be read.
    for (int32_t i = m_count - 1; i >= 0; --i) {
        const uint32_t lower = (shift && i > 0) ? m_words[i - 1] >> (32 - shift) : 0;
        m_words[i + wordShift] = (m_words[i] << shift) | lower;
    }
    std::fill(m_words, m_words + wordShift, 0u);
    m_count = int32_t(count);
    return true;
}

void BigInteger::rshift(uint32_t bits)
{
    const uint32_t wordShift = bits / 32;
    if (wordShift >= uint32_t(m_count)) {
        setValue(0);
        return;
    }
    const uint32_t shift = bits % 32;
    const int32_t count = m_count - int32_t(wordShift);
    // Runs from the bottom up, the reverse of lshift, because words move down.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t upper = (shift && i + 1 < count) ? m_words[i + wordShift + 1] << (32 - shift) : 0;
        m_words[i] = (m_words[i + wordShift] >> shift) | upper;
    }
    m_count = count;
    trim();
}

bool BigInteger::addOrSubtract(const BigInteger& a, const BigInteger& b, bool add)
{
    // The spare word holds a final carry until the capacity check.
    uint32_t result[kMaxWords + 1];
    if (!add) {
        const bool aIsLarger = compare(a, b) >= 0;
        const BigInteger& larger = aIsLarger ? a : b;
        const BigInteger& smaller = aIsLarger ? b : a;
        const int32_t count = subtractWords(larger.m_words, larger.m_count, smaller.m_words, smaller.m_count, result);
        assign(result, count);
        return true;
    }
    const int32_t count = std::max(a.m_count, b.m_count);
    uint64_t carry = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t sum = uint64_t(i < a.m_count ? a.m_words[i] : 0) + (i < b.m_count ? b.m_words[i] : 0) + carry;
        result[i] = uint32_t(sum);
        carry = sum >> 32;
    }
    result[count] = uint32_t(carry);
    const int32_t resultCount = carry ? count + 1 : count;
    if (resultCount > kMaxWords)
        return false;
    assign(result, resultCount);
    return true;
}

uint32_t BigInteger::quickDivMod(const BigInteger& a, const BigInteger& b, BigInteger& remainder)
{
    const int order = compare(a, b);
    if (order < 0) {
        remainder.copyFrom(a);
        return 0;
    }
    if (order == 0) {
        remainder.setValue(0);
        return 1;
    }
    // Here a > b. The divisor must be non-zero, or the upward correction below would never end,
    // and the quotient must fit in a word, or the corrections could run for very long.
    uint32_t quotient = a.estimateQuotient(b);
    uint32_t product[kMaxWords + 1];
    int32_t productCount = multiplyByWord(b.m_words, b.m_count, quotient, product);
    // An estimate that is too high is lowered one unit at a time until the product no longer
    // exceeds a.
    while (compareWords(product, productCount, a.m_words, a.m_count) > 0) {
        --quotient;
        productCount = subtractWords(product, productCount, b.m_words, b.m_count, product);
    }
    uint32_t rest[kMaxWords];
    int32_t restCount = subtractWords(a.m_words, a.m_count, product, productCount, rest);
    // A rest that still holds b means the estimate was too low.
    while (compareWords(rest, restCount, b.m_words, b.m_count) >= 0) {
        ++quotient;
        restCount = subtractWords(rest, restCount, b.m_words, b.m_count, rest);
    }
    remainder.assign(rest, restCount);
    return quotient;
}

bool BigInteger::divideToWord64(const BigInteger& a, const BigInteger& b, uint64_t& quotient, bool& inexact)
{
    // Long division with two 32-bit digits: dividing by b * 2^32 gives the high one, and its
    // remainder, below b * 2^32, gives a low one that fits in a word. For 2^34 / 3 the digits are
    // 1 and 1431655765, with remainder 1, so inexact is set.
    BigInteger highDivisor;
    highDivisor.copyFrom(b);
    if (!highDivisor.lshift(32))
        return false;
    BigInteger remainder;
    const uint32_t high = quickDivMod(a, highDivisor, remainder);
    const uint32_t low = quickDivMod(remainder, b, remainder);
    quotient = uint64_t(high) << 32 | low;
    inexact = !remainder.isZero();
    return true;
}

uint32_t BigInteger::divBy(const BigInteger& divisor)
{
    return quickDivMod(*this, divisor, *this);
}

uint32_t BigInteger::divideByWord(uint32_t divisor)
{
    uint64_t rest = 0;
    for (int32_t i = m_count - 1; i >= 0; --i) {
        const uint64_t current = (rest << 32) | m_words[i];
        // rest is below the divisor, so this quotient fits in 32 bits. {5, 1} divided by 10 gives
        // 0 with rest 1, then 429496730 with remainder 1.
        m_words[i] = uint32_t(current / divisor);
        rest = current % divisor;
    }
    trim();
    return uint32_t(rest);
}

int32_t BigInteger::bitLength() const
{
    if (isZero())
        return 0;
    // Only the top word can be partly used: {0, 5} has 32 + 3 = 35 bits.
    return 32 * (m_count - 1) + (32 - std::countl_zero(m_words[m_count - 1]));
}

void BigInteger::assign(const uint32_t* words, int32_t count)
{
    std::memmove(m_words, words, sizeof(uint32_t) * size_t(count));
    m_count = count;
}

void BigInteger::trim()
{
    m_count = trimmedCount(m_words, m_count);
}

// From the top words of both values at the divisor's alignment, in double
// precision: for a quotient below 2^32 the true one is at most a few units
// away, which quickDivMod's corrections take up.
uint32_t BigInteger::estimateQuotient(const BigInteger& divisor) const
{
    // Both values are read at the divisor's word positions, so the scales cancel; positions
    // outside a value count as 0, which covers one-word divisors.
    const int32_t n = divisor.m_count;
    auto wordAt = [](const BigInteger& x, int32_t index) {
        return (index >= 0 && index < x.m_count) ? double(x.m_words[index]) : 0.0;
    };
    const double top = wordAt(*this, n) * kTwoTo64 + wordAt(*this, n - 1) * kTwoTo32 + wordAt(*this, n - 2);
    const double bottom = wordAt(divisor, n - 1) * kTwoTo32 + wordAt(divisor, n - 2);
    const double estimate = std::floor(top / bottom);
    // Clamped because converting a double of 2^32 or more to uint32_t is undefined.
    return estimate >= kTwoTo32 ? UINT32_MAX : uint32_t(estimate);
}

} // namespace razuvez
