/*
 * Does unsigned 256-bit arithmetic on eight 32-bit words, the most significant at index 0.
 * Addition and negation carry from the last word upwards and drop the final carry, so that values
 * wrap round the ring. Subtraction, ring distance and the arc test are all built on those two.
 */
#include "player/net/rtmfp/base/RingPosition.h"

#include <cmath>

namespace coreplayer::rtmfp {
namespace {

constexpr double kWordScale = 4294967296.0;

} // namespace

void RingPosition::assign(const RingPosition& other)
{
    for (int i = 0; i < kWords; ++i)
        m_words[i] = other.m_words[i];
}

void RingPosition::fromBytes(const uint8_t bytes[32])
{
    // Each byte is widened before its shift, since 0x80 or more shifted by 24 would overflow a
    // signed int.
    for (int i = 0; i < kWords; ++i)
        m_words[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                     uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
}

void RingPosition::toBytes(uint8_t bytes[32]) const
{
    for (int i = 0; i < kWords; ++i) {
        bytes[4 * i] = uint8_t(m_words[i] >> 24);
        bytes[4 * i + 1] = uint8_t(m_words[i] >> 16);
        bytes[4 * i + 2] = uint8_t(m_words[i] >> 8);
        bytes[4 * i + 3] = uint8_t(m_words[i]);
    }
}

void RingPosition::setZero()
{
    for (uint32_t& word : m_words)
        word = 0;
}

void RingPosition::setOne()
{
    setZero();
    m_words[kWords - 1] = 1;
}

void RingPosition::setHalf()
{
    setZero();
    m_words[0] = 0x80000000u;
}

void RingPosition::setMaximum()
{
    for (uint32_t& word : m_words)
        word = 0xFFFFFFFFu;
}

void RingPosition::add(const RingPosition& a, const RingPosition& b, RingPosition& out)
{
    uint64_t carry = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        // Both input words are read before out is written, so out may be a or b. The carry left
        // after word 0 is lost: the maximum plus one gives 0.
        const uint64_t sum = uint64_t(a.m_words[i]) + b.m_words[i] + carry;
        out.m_words[i] = uint32_t(sum);
        carry = sum >> 32;
    }
}

void RingPosition::negate(const RingPosition& a, RingPosition& out)
{
    // The two's complement: every bit flipped, plus one.
    uint64_t carry = 1;
    for (int i = kWords - 1; i >= 0; --i) {
        const uint64_t sum = uint64_t(~a.m_words[i]) + carry;
        out.m_words[i] = uint32_t(sum);
        carry = sum >> 32;
    }
}

void RingPosition::subtract(const RingPosition& a, const RingPosition& b, RingPosition& out)
{
    // The temporary leaves both operands intact until add reads them, so out may be either one.
    RingPosition negated;
    negate(b, negated);
    add(a, negated, out);
}

void RingPosition::halve(const RingPosition& a, RingPosition& out)
{
    uint32_t carried = 0;
    for (int i = 0; i < kWords; ++i) {
        const uint32_t word = a.m_words[i];
        out.m_words[i] = word >> 1 | carried;
        // The bit shifted out becomes the top bit of the next word: a lone 1 in word 0 turns into
        // 0x80000000 in word 1.
        carried = word << 31;
    }
}

bool RingPosition::lessThan(const RingPosition& a, const RingPosition& b)
{
    for (int i = 0; i < kWords; ++i) {
        if (a.m_words[i] != b.m_words[i])
            return a.m_words[i] < b.m_words[i];
    }
    return false;
}

bool RingPosition::equals(const RingPosition& a, const RingPosition& b)
{
    for (int i = 0; i < kWords; ++i) {
        if (a.m_words[i] != b.m_words[i])
            return false;
    }
    return true;
}

bool RingPosition::isZero(const RingPosition& a)
{
    for (uint32_t word : a.m_words) {
        if (word)
            return false;
    }
    return true;
}

void RingPosition::ringDistance(const RingPosition& a, const RingPosition& b, RingPosition& out)
{
    RingPosition difference;
    subtract(a, b, difference);
    // A set top bit means at least 2^255, so the other direction is no longer. With a the maximum
    // and b one, a - b is 2^256 - 2, and b - a gives the distance 2.
    if (difference.m_words[0] & 0x80000000u)
        subtract(b, a, out);
    else
        out.assign(difference);
}

bool RingPosition::onArc(const RingPosition& from, const RingPosition& to, const RingPosition& p)
{
    // Both offsets are measured from the arc's start, so an arc may run through 0: from the
    // maximum to 1, p = 0 lies 1 into an arc of length 2.
    RingPosition intoArc, arc;
    subtract(p, from, intoArc);
    subtract(to, from, arc);
    return !lessThan(arc, intoArc);
}

double RingPosition::toFraction(const RingPosition& a)
{
    double sum = 0;
    // Starting at the least significant word lets each division move the sum down one word.
    // Rounding to a double can lift values near the maximum to exactly 1.
    for (int i = kWords - 1; i >= 0; --i)
        sum = (sum + a.m_words[i]) / kWordScale;
    return sum;
}

void RingPosition::fromFraction(double x, RingPosition& out)
{
    // Written as a negation so that NaN, which fails every comparison, gives 0 too.
    if (!(x > 0)) {
        out.setZero();
        return;
    }
    if (x >= 1) {
        out.setMaximum();
        return;
    }
    for (int i = 0; i < kWords; ++i) {
        // Each round takes the next 32 bits as the whole part and keeps the rest, which stays
        // below 1. For 0.75 the first word is 0xC0000000 and the others are 0.
        const double scaled = x * kWordScale;
        const double word = std::floor(scaled);
        out.m_words[i] = uint32_t(word);
        x = scaled - word;
    }
}

} // namespace coreplayer::rtmfp
