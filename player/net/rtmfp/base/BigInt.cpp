/*
 * Arithmetic on signed integers of any size, kept as a magnitude in 64-bit limbs, lowest first,
 * with a separate sign. The results are written into a caller's number, which grows as needed and
 * keeps its spare upper limbs at zero; an int32_t code reports failures. The signed operations
 * rest on the magnitude ones, and modulo rests on the shifts and a long division. modularExponent
 * brings these together: it prepares the inputs with modulo, then runs a sliding window of
 * Montgomery products over the exponent's bits.
 */
#include "player/net/rtmfp/base/BigInt.h"

#include <string.h>

#include <initializer_list>

#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {
namespace {

using Wide = unsigned __int128;

constexpr int kLimbBits = 64;

// Limbs up to the highest one that is not zero.
int32_t usedLimbs(const BigInt& a)
{
    // limbCount is the room there is, not the size of the value, so spare zero limbs on top are
    // skipped. A count of 0 means the value is zero, and then limbs may be null.
    int32_t count = a.limbCount;
    while (count > 0 && a.limbs[count - 1] == 0)
        --count;
    return count;
}

// Reads past the end as zero, so that numbers of different lengths can be walked together.
uint64_t limbAt(const BigInt& a, int32_t index) { return index < a.limbCount ? a.limbs[index] : 0; }

// A released number has sign 0, which counts as positive here.
int32_t signOf(const BigInt& a) { return a.sign < 0 ? -1 : 1; }

// Numbers don't shrink, so a shorter result must wipe the limbs that the old value left above it.
void clearFrom(BigInt& x, int32_t index)
{
    if (index < x.limbCount)
        memset(x.limbs + index, 0, size_t(x.limbCount - index) * sizeof(uint64_t));
}

// A zero is always positive.
void settleSign(BigInt& x, int32_t sign) { x.sign = usedLimbs(x) == 0 ? 1 : sign; }

// Both must have count limbs. The highest limb that differs decides, hence the walk from the top.
int compareMagnitudes(const uint64_t* a, const uint64_t* b, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Adds b as though its sign were bSign, which lets subtract pass the opposite one without touching
// b.
int32_t addSigned(BigInt& x, const BigInt& a, const BigInt& b, int32_t bSign)
{
    // Read before the work, because x may be a and addAbs and subtractAbs set x's sign to 1.
    const int32_t aSign = signOf(a);
    if (aSign == bSign) {
        const int32_t code = addAbs(x, a, b);
        if (code == kBigIntOk)
            settleSign(x, aSign);
        return code;
    }
    // With opposite signs the smaller magnitude comes off the larger, whose sign the result takes.
    // For 3 - 5, bSign is -1 and b is larger, so x becomes 5 - 3 = 2 with sign -1. Equal
    // magnitudes give a zero, which settleSign makes positive.
    const bool aLarger = compareAbs(a, b) >= 0;
    const int32_t code = aLarger ? subtractAbs(x, a, b) : subtractAbs(x, b, a);
    if (code == kBigIntOk)
        settleSign(x, aLarger ? aSign : bSign);
    return code;
}

uint64_t remainderByLimb(const BigInt& a, int32_t count, uint64_t divisor)
{
    // rest stays below the divisor, so shifted up by one limb it still fits in 128 bits. For the
    // limbs {1, 2} and divisor 7, rest is first 2, then (2 * 2^64 + 1) % 7 = 5.
    Wide rest = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        rest = ((rest << kLimbBits) | a.limbs[i]) % divisor;
    return uint64_t(rest);
}

// Long division (Knuth's algorithm D) of the normalised u (uCount + 1 limbs)
// by the normalised v (vCount limbs, vCount >= 2); the remainder is left in
// u's low vCount limbs.
void reduceNormalised(uint64_t* u, int32_t uCount, const uint64_t* v, int32_t vCount)
{
    const uint64_t top = v[vCount - 1];
    const uint64_t next = v[vCount - 2];
    for (int32_t j = uCount - vCount; j >= 0; --j) {
        // The quotient limb is estimated from the top two limbs of this stretch of u and the top
        // limb of v. Since v's top bit is set, the estimate is at most a little too large, never
        // too small.
        const Wide numerator = Wide(u[j + vCount]) << kLimbBits | u[j + vCount - 1];
        Wide quotient = numerator / top;
        Wide rest = numerator % top;
        // Tests the estimate against v's second limb and lowers it while it is too large or
        // doesn't fit in a limb. The product is formed only once the quotient fits in 64 bits, so
        // it can't overflow. When rest outgrows a limb the test can no longer hold, so the loop
        // stops.
        while (quotient >> kLimbBits || quotient * next > (rest << kLimbBits | u[j + vCount - 2])) {
            --quotient;
            rest += top;
            if (rest >> kLimbBits)
                break;
        }
        // u[j ..] -= quotient * v
        uint64_t borrow = 0;
        uint64_t carry = 0;
        for (int32_t i = 0; i < vCount; ++i) {
            const Wide product = quotient * v[i] + carry;
            carry = uint64_t(product >> kLimbBits);
            const uint64_t low = uint64_t(product);
            const uint64_t before = u[i + j];
            const uint64_t after = before - low - borrow;
            // A borrow arises from the subtraction of low or from that of the earlier borrow: with
            // before equal to low and a borrow of 1, only the second test catches it.
            borrow = (before < low) || (before - low < borrow) ? 1 : 0;
            u[i + j] = after;
        }
        const uint64_t before = u[j + vCount];
        u[j + vCount] = before - carry - borrow;
        // The stretch of u went below zero, which shows that the estimate was still too large.
        if (before < carry || before - carry < borrow) {
            // The estimate was one too large: add v back once.
            uint64_t addCarry = 0;
            for (int32_t i = 0; i < vCount; ++i) {
                const Wide sum = Wide(u[i + j]) + v[i] + addCarry;
                u[i + j] = uint64_t(sum);
                addCarry = uint64_t(sum >> kLimbBits);
            }
            // The carry out of this addition is dropped on purpose: it cancels the borrow that ran
            // off the top.
            u[j + vCount] += addCarry;
        }
    }
}

// One limb times count limbs added into t, the carry out of the top given
// back. The count is fixed at compile time for the 1024- and 2048-bit
// moduli; the loops go eight limbs a turn (unrolled in full they run out
// of registers and are twice as slow).
template <int K> uint64_t multiplyAccumulate(uint64_t* t, const uint64_t* b, int32_t count, uint64_t factor)
{
    uint64_t carry = 0;
    if constexpr (K != 0) {
#pragma GCC unroll 8
        for (int32_t j = 0; j < K; ++j) {
            // Can't overflow: (2^64 - 1)^2 plus two more values of 2^64 - 1 is exactly 2^128 - 1.
            const Wide sum = Wide(b[j]) * factor + t[j] + carry;
            t[j] = uint64_t(sum);
            carry = uint64_t(sum >> kLimbBits);
        }
    } else {
        int32_t j = 0;
        for (; j + 8 <= count; j += 8) {
#pragma GCC unroll 8
            for (int32_t i = j; i < j + 8; ++i) {
                const Wide sum = Wide(b[i]) * factor + t[i] + carry;
                t[i] = uint64_t(sum);
                carry = uint64_t(sum >> kLimbBits);
            }
        }
        for (; j < count; ++j) {
            const Wide sum = Wide(b[j]) * factor + t[j] + carry;
            t[j] = uint64_t(sum);
            carry = uint64_t(sum >> kLimbBits);
        }
    }
    return carry;
}

void rippleCarry(uint64_t* t, int32_t at, uint64_t carry)
{
    // Has no bound of its own: it relies on the carry dying out inside the temporary, which the
    // limbs above the product give room for.
    while (carry) {
        const Wide sum = Wide(t[at]) + carry;
        t[at++] = uint64_t(sum);
        carry = uint64_t(sum >> kLimbBits);
    }
}

// Products a * b * R^-1 mod n of numbers below n, R = 2^(64k), on a
// temporary of 2k + 2 limbs. K is k when it is written out, else 0.
template <int K> class Montgomery {
public:
    // The modulus must be odd, or its low limb has no inverse modulo 2^64. The modulus and the
    // temporary are borrowed and must outlive the object.
    Montgomery(const uint64_t* modulus, int32_t count, uint64_t* temporary)
        : m_modulus(modulus), m_count(K ? K : count), m_temporary(temporary),
          m_factor(negatedInverse(modulus[0]))
    {
    }

    // out may be a or b.
    void multiply(uint64_t* out, const uint64_t* a, const uint64_t* b) const
    {
        const int32_t k = m_count;
        uint64_t* t = m_temporary;
        memset(t, 0, size_t(2 * k + 2) * sizeof(uint64_t));
        for (int32_t i = 0; i < k; ++i) {
            // Adds a[i] * b at limb i. The products gather in the temporary and out is written
            // only after the last read of a and b, which is why it may be either of them.
            rippleCarry(t, i + k, multiplyAccumulate<K>(t + i, b, k, a[i]));
            // Chosen so that adding factor * n turns limb i into zero. For n = 3, m_factor is
            // 0x5555555555555555; a limb of 6 gives a factor of -2 modulo 2^64, and 6 + 3 * -2 is
            // 0. After k turns the low k limbs are zero, and dropping them is the division by R.
            const uint64_t factor = t[i] * m_factor;
            rippleCarry(t, i + k, multiplyAccumulate<K>(t + i, m_modulus, k, factor));
        }
        // t[k .. 2k] is below 2n. The subtraction of n is made either way
        // and kept or dropped, so that both outcomes cost the same.
        uint64_t borrow = 0;
        for (int32_t i = 0; i < k; ++i) {
            const uint64_t value = t[k + i];
            const uint64_t subtrahend = m_modulus[i];
            out[i] = value - subtrahend - borrow;
            borrow = (value < subtrahend) || (value - subtrahend < borrow) ? 1 : 0;
        }
        // All ones when the difference is to be kept: either the value reached into limb 2k, so it
        // is above n whatever the borrow, or the subtraction left no borrow. Otherwise it is 0 and
        // the limbs of t are taken.
        const uint64_t keepDifference = 0 - ((t[2 * k] | (borrow ^ 1)) & 1);
        for (int32_t i = 0; i < k; ++i)
            out[i] = (out[i] & keepDifference) | (t[k + i] & ~keepDifference);
    }

    void square(uint64_t* x) const { multiply(x, x, x); }

private:
    // -(n^-1) mod 2^64 by Newton's iteration, each step doubling the bits
    // that are right (an odd n is its own inverse to 3 bits).
    static uint64_t negatedInverse(uint64_t low)
    {
        uint64_t inverse = low;
        // The right bits go from 3 to 6, 12, 24, 48 and 96, so five steps cover all 64.
        for (int i = 0; i < 5; ++i)
            inverse *= 2 - low * inverse;
        return 0 - inverse;
    }

    const uint64_t* m_modulus;
    int32_t m_count;
    uint64_t* m_temporary;
    uint64_t m_factor;
};

// A longer window saves multiplications but needs a larger table, so it pays off only for longer
// exponents. 6 is the most that slidingWindow's table has room for: 2^5 = 32 entries.
int windowBits(uint32_t exponentBits)
{
    if (exponentBits > 671)
        return 6;
    if (exponentBits > 239)
        return 5;
    if (exponentBits > 79)
        return 4;
    if (exponentBits > 23)
        return 3;
    return 1;
}

// The index must be below the exponent's bit length; there is no check for limbs that aren't
// there.
bool bitAt(const BigInt& e, uint32_t index) { return (e.limbs[index / kLimbBits] >> (index % kLimbBits)) & 1; }

// What the exponentiation works on: numbers of count + 1 limbs, the base
// reduced below the modulus.
struct ExponentInputs {
    const BigInt& base;
    const BigInt& exponent;
    const BigInt& modulus;
    const BigInt& rSquared;
    const BigInt& one;
    BigInt& temporary;
    // The modulus's used limbs, the k of the Montgomery products. Each operand needs at least this
    // many limbs, as the products read them without looking at limbCount.
    int32_t count;
};

// The accumulator of Montgomery products scanned over the exponent's bits
// from the top in windows that start with a 1 and hold up to w bits.
template <int K> int32_t slidingWindow(const ExponentInputs& in, BigInt& power)
{
    const Montgomery<K> montgomery(in.modulus.limbs, in.count, in.temporary.limbs);
    const uint32_t bits = in.exponent.bitLength();
    const int w = windowBits(bits);
    // A window starts with a 1, so its value lies from half to 2 * half - 1, and only those powers
    // are stored.
    const int32_t half = 1 << (w - 1);
    BigInt first;
    BigInt upper[32];
    int32_t code = first.grow(in.count + 1);
    for (int32_t i = 0; i < half && w > 1 && code == kBigIntOk; ++i)
        code = upper[i].grow(in.count + 1);
    if (code != kBigIntOk)
        return code;
    // Multiplying by R^2 * R^-1 puts the base into Montgomery form, base * R. The next line makes
    // power R mod n, which is 1 in that form, so an exponent of zero ends as 1 mod n.
    montgomery.multiply(first.limbs, in.base.limbs, in.rSquared.limbs);
    montgomery.multiply(power.limbs, in.rSquared.limbs, in.one.limbs);
    if (w > 1) {
        // upper[i] is the base to the power half + i.
        montgomery.multiply(upper[0].limbs, first.limbs, first.limbs);
        // One product has already made the square; w - 2 more squarings reach the power half. For
        // w = 3 that is one, giving the 4th power.
        for (int i = 2; i < w; ++i)
            montgomery.square(upper[0].limbs);
        for (int32_t i = 1; i < half; ++i)
            montgomery.multiply(upper[i].limbs, upper[i - 1].limbs, first.limbs);
    }
    int held = 0;
    uint32_t window = 0;
    for (uint32_t index = bits; index-- > 0;) {
        const bool bit = bitAt(in.exponent, index);
        // A zero between windows needs only its squaring. Inside a window zeros are collected like
        // ones.
        if (held == 0 && !bit) {
            montgomery.square(power.limbs);
            continue;
        }
        window = window << 1 | uint32_t(bit);
        if (++held < w)
            continue;
        // w squarings make room for w more exponent bits, then one product adds them all. With w =
        // 3 the bits 101 make window 5, and upper[5 - 4] is the 5th power.
        for (int i = 0; i < w; ++i)
            montgomery.square(power.limbs);
        montgomery.multiply(power.limbs, power.limbs, w > 1 ? upper[window - uint32_t(half)].limbs : first.limbs);
        held = 0;
        window = 0;
    }
    // Bits left over when the exponent ends inside a window are too few for the table, so they are
    // taken one at a time with the plain base.
    for (int i = held - 1; i >= 0; --i) {
        montgomery.square(power.limbs);
        if ((window >> i) & 1)
            montgomery.multiply(power.limbs, power.limbs, first.limbs);
    }
    // A product with plain 1 takes the factor R out again and leaves an ordinary number below n.
    montgomery.multiply(power.limbs, power.limbs, in.one.limbs);
    return kBigIntOk;
}

} // namespace

void BigInt::release()
{
    // The wipe covers all limbCount limbs, not just the used ones, and must come before the free.
    // The number is empty afterwards, and grow can start it anew.
    if (limbs) {
        explicit_bzero(limbs, size_t(limbCount) * sizeof(uint64_t));
        clibFree(limbs);
    }
    sign = 0;
    limbCount = 0;
    limbs = nullptr;
}

// Makes room for at least count limbs and keeps the value. On failure the number is unchanged. The
// new upper limbs must be zero, since callers count them as part of the value.
int32_t BigInt::grow(int32_t count)
{
    if (limbCount >= count)
        return kBigIntOk;
    auto* grown = static_cast<uint64_t*>(clibCalloc(size_t(count), sizeof(uint64_t)));
    if (!grown)
        return kBigIntAllocFailed;
    if (limbs) {
        // The value may be a key or a secret: nothing of it stays behind.
        memcpy(grown, limbs, size_t(limbCount) * sizeof(uint64_t));
        explicit_bzero(limbs, size_t(limbCount) * sizeof(uint64_t));
        clibFree(limbs);
    }
    limbs = grown;
    limbCount = count;
    if (sign == 0)
        sign = 1;
    return kBigIntOk;
}

int32_t BigInt::setInt(int64_t value)
{
    const int32_t code = grow(1);
    if (code != kBigIntOk)
        return code;
    clearFrom(*this, 0);
    // Negated as an unsigned number, so that even the lowest int64_t, -2^63, gets its magnitude
    // without overflow.
    limbs[0] = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    sign = value < 0 ? -1 : 1;
    return kBigIntOk;
}

int32_t BigInt::fromBytes(const uint8_t* bytes, uint32_t count)
{
    // Leading zero bytes are skipped so they take up no limbs. The input is big-endian; when it is
    // empty or all zeros, one zero limb remains.
    while (count && *bytes == 0) {
        ++bytes;
        --count;
    }
    // Rounds up to whole limbs: 9 bytes give 1 + 1 = 2.
    const int32_t needed = int32_t(count / 8 + (count % 8 != 0));
    const int32_t code = grow(needed ? needed : 1);
    if (code != kBigIntOk)
        return code;
    clearFrom(*this, 0);
    // Walks from the last byte, the least significant: bytes 01 02 become 0x02 | 0x01 << 8 =
    // 0x102.
    for (uint32_t i = 0; i < count; ++i)
        limbs[i / 8] |= uint64_t(bytes[count - 1 - i]) << (8 * (i % 8));
    sign = 1;
    return kBigIntOk;
}

// Writes the magnitude big-endian, filling all of *length with zeros in front: 0x102 into 4 bytes
// is 00 00 01 02. When the buffer is too small nothing is written, and *length tells how much is
// needed. The sign is not stored.
int32_t BigInt::toBytes(uint8_t* buffer, uint32_t* length) const
{
    const uint32_t needed = byteLength();
    if (*length < needed) {
        *length = needed;
        return kBigIntBufferTooSmall;
    }
    if (*length == 0)
        return kBigIntOk;
    memset(buffer, 0, *length);
    uint8_t* end = buffer + *length;
    for (uint32_t i = 0; i < needed; ++i)
        end[-1 - int32_t(i)] = uint8_t(limbs[i / 8] >> (8 * (i % 8)));
    return kBigIntOk;
}

uint32_t BigInt::bitLength() const
{
    const int32_t used = usedLimbs(*this);
    if (used == 0)
        return 0;
    // The top used limb isn't zero, as __builtin_clzll requires. The limbs {0, 1} give 64 + (64 -
    // 63) = 65 bits.
    return uint32_t(used - 1) * kLimbBits + uint32_t(kLimbBits - __builtin_clzll(limbs[used - 1]));
}

int compareAbs(const BigInt& a, const BigInt& b)
{
    const int32_t aUsed = usedLimbs(a);
    const int32_t bUsed = usedLimbs(b);
    if (aUsed != bUsed)
        return aUsed < bUsed ? -1 : 1;
    return compareMagnitudes(a.limbs, b.limbs, aUsed);
}

int compare(const BigInt& a, const BigInt& b)
{
    const bool aZero = usedLimbs(a) == 0;
    const bool bZero = usedLimbs(b) == 0;
    // A zero ranks between the negatives and the positives, whatever sign it carries.
    const int32_t aSign = aZero ? 0 : signOf(a);
    const int32_t bSign = bZero ? 0 : signOf(b);
    if (aSign != bSign)
        return aSign < bSign ? -1 : 1;
    // Among negatives the larger magnitude is the smaller number: for -3 and -5 compareAbs gives
    // -1, and times -1 that is 1.
    return aSign * compareAbs(a, b);
}

int32_t copy(BigInt& x, const BigInt& a)
{
    if (&x == &a)
        return kBigIntOk;
    // Only the used limbs are copied, so x need not grow to a's full room.
    const int32_t used = usedLimbs(a);
    const int32_t code = x.grow(used ? used : 1);
    if (code != kBigIntOk)
        return code;
    if (used)
        memcpy(x.limbs, a.limbs, size_t(used) * sizeof(uint64_t));
    clearFrom(x, used);
    settleSign(x, signOf(a));
    return kBigIntOk;
}

int32_t addAbs(BigInt& x, const BigInt& a, const BigInt& b)
{
    const int32_t aUsed = usedLimbs(a);
    const int32_t bUsed = usedLimbs(b);
    // One limb more than the longer operand, for the last carry. It is asked for even if no carry
    // comes.
    const int32_t count = (aUsed > bUsed ? aUsed : bUsed) + 1;
    const int32_t code = x.grow(count);
    if (code != kBigIntOk)
        return code;
    uint64_t carry = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Both limbs are read before x's is written, and through a and b after the growth, so x
        // may be either operand.
        const Wide sum = Wide(limbAt(a, i)) + limbAt(b, i) + carry;
        x.limbs[i] = uint64_t(sum);
        carry = uint64_t(sum >> kLimbBits);
    }
    clearFrom(x, count);
    x.sign = 1;
    return kBigIntOk;
}

int32_t subtractAbs(BigInt& x, const BigInt& a, const BigInt& b)
{
    // Refused before x is touched, as a magnitude can't go below zero. Callers put the larger one
    // first, as addSigned does.
    if (compareAbs(a, b) < 0)
        return kBigIntNegativeValue;
    const int32_t count = usedLimbs(a);
    const int32_t code = x.grow(count ? count : 1);
    if (code != kBigIntOk)
        return code;
    uint64_t borrow = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t minuend = a.limbs[i];
        const uint64_t subtrahend = limbAt(b, i);
        x.limbs[i] = minuend - subtrahend - borrow;
        borrow = (minuend < subtrahend) || (minuend - subtrahend < borrow) ? 1 : 0;
    }
    clearFrom(x, count);
    x.sign = 1;
    return kBigIntOk;
}

int32_t add(BigInt& x, const BigInt& a, const BigInt& b) { return addSigned(x, a, b, signOf(b)); }

int32_t subtract(BigInt& x, const BigInt& a, const BigInt& b) { return addSigned(x, a, b, -signOf(b)); }

int32_t shiftLeft(BigInt& x, const BigInt& a, uint32_t bits)
{
    const int32_t used = usedLimbs(a);
    const int32_t limbShift = int32_t(bits / kLimbBits);
    const uint32_t bitShift = bits % kLimbBits;
    const int32_t sign = signOf(a);
    const int32_t count = used + limbShift + 1;
    const int32_t code = x.grow(count);
    if (code != kBigIntOk)
        return code;
    // From the top down, so that x may be a.
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t from = i - limbShift;
        const uint64_t high = from >= 0 && from < used ? a.limbs[from] : 0;
        const uint64_t low = from >= 1 && from - 1 < used ? a.limbs[from - 1] : 0;
        // A shift by 64 - 0 = 64 bits would be undefined, so whole-limb shifts are handled apart.
        // For 68 bits, limbShift is 1 and bitShift 4: limb 2 gets a's limb 1 moved up by 4 and the
        // top 4 bits of its limb 0.
        x.limbs[i] = bitShift ? high << bitShift | low >> (kLimbBits - bitShift) : high;
    }
    clearFrom(x, count);
    settleSign(x, sign);
    return kBigIntOk;
}

int32_t shiftRight(BigInt& x, const BigInt& a, uint32_t bits)
{
    const int32_t used = usedLimbs(a);
    const uint32_t limbShift = bits / kLimbBits;
    const uint32_t bitShift = bits % kLimbBits;
    const int32_t sign = signOf(a);
    // Compared unsigned, so a shift past the whole number gives 0 limbs and a zero result. Only
    // the magnitude is shifted: -5 by 1 bit gives -2, rounding toward zero.
    const int32_t count = limbShift >= uint32_t(used) ? 0 : used - int32_t(limbShift);
    const int32_t code = x.grow(count ? count : 1);
    if (code != kBigIntOk)
        return code;
    // From the bottom up, so that x may be a.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t from = i + int32_t(limbShift);
        const uint64_t low = a.limbs[from];
        const uint64_t high = from + 1 < used ? a.limbs[from + 1] : 0;
        x.limbs[i] = bitShift ? low >> bitShift | high << (kLimbBits - bitShift) : low;
    }
    clearFrom(x, count);
    settleSign(x, sign);
    return kBigIntOk;
}

int32_t multiplyLimb(BigInt& x, const BigInt& a, uint64_t factor)
{
    const int32_t used = usedLimbs(a);
    const int32_t sign = signOf(a);
    const int32_t code = x.grow(used + 1);
    if (code != kBigIntOk)
        return code;
    uint64_t carry = 0;
    for (int32_t i = 0; i < used; ++i) {
        const Wide product = Wide(a.limbs[i]) * factor + carry;
        x.limbs[i] = uint64_t(product);
        carry = uint64_t(product >> kLimbBits);
    }
    // The carry out of the top always has its own limb, which is why x grows to used + 1 even when
    // the carry is 0.
    x.limbs[used] = carry;
    clearFrom(x, used + 1);
    settleSign(x, sign);
    return kBigIntOk;
}

int32_t modulo(BigInt& r, const BigInt& a, const BigInt& m)
{
    const int32_t mUsed = usedLimbs(m);
    if (mUsed == 0)
        return kBigIntDivisionByZero;
    // Worked out aside, since r may be a or m.
    BigInt rest;
    int32_t code = kBigIntOk;
    if (compareAbs(a, m) < 0) {
        code = copy(rest, a);
    } else if (mUsed == 1) {
        code = rest.setInt(0);
        if (code == kBigIntOk)
            rest.limbs[0] = remainderByLimb(a, usedLimbs(a), m.limbs[0]);
    } else {
        // Both shifted so that the divisor's top bit is set.
        const uint32_t shift = uint32_t(__builtin_clzll(m.limbs[mUsed - 1]));
        const int32_t aUsed = usedLimbs(a);
        BigInt v;
        code = shiftLeft(rest, a, shift);
        if (code == kBigIntOk)
            code = shiftLeft(v, m, shift);
        if (code == kBigIntOk) {
            reduceNormalised(rest.limbs, aUsed, v.limbs, mUsed);
            // The remainder lies in the low mUsed limbs; the rest must go before it is shifted
            // back by the same amount.
            clearFrom(rest, mUsed);
            code = shiftRight(rest, rest, shift);
        }
    }
    if (code != kBigIntOk)
        return code;
    const bool negative = a.sign < 0 && !rest.isZero();
    rest.sign = 1;
    // The result lies from 0 to |m| - 1 even for a negative a: for -7 mod 5 the magnitude leaves
    // 2, and 5 - 2 gives 3.
    if (negative)
        code = subtractAbs(rest, m, rest);
    return code == kBigIntOk ? copy(r, rest) : code;
}

int32_t modularExponent(BigInt& x, const BigInt& a, const BigInt& e, const BigInt& n)
{
    const int32_t count = usedLimbs(n);
    // Montgomery products need an odd modulus, so an even one is turned away along with zero and
    // negative ones.
    if (n.sign < 0 || count == 0 || !(n.limbs[0] & 1))
        return kBigIntBadInput;
    BigInt rSquared, base, one, temporary, power;
    int32_t code = rSquared.setInt(1);
    // R^2 is 2^(2 * 64 * count), brought below n by the modulo that follows. It is the constant
    // that takes numbers into Montgomery form.
    if (code == kBigIntOk)
        code = shiftLeft(rSquared, rSquared, uint32_t(2 * kLimbBits * count));
    if (code == kBigIntOk)
        code = modulo(rSquared, rSquared, n);
    // The products expect a base from 0 to n - 1, so a negative or larger one is reduced first.
    if (code == kBigIntOk)
        code = a.sign < 0 || compareAbs(a, n) >= 0 ? modulo(base, a, n) : copy(base, a);
    if (code == kBigIntOk)
        code = one.setInt(1);
    // Pads with zero limbs, because the products read count limbs from each even where the value
    // is as short as 1. power is still empty and gets its first limbs here.
    for (BigInt* value : {&rSquared, &base, &one, &power}) {
        if (code == kBigIntOk)
            code = value->grow(count + 1);
    }
    if (code == kBigIntOk)
        code = temporary.grow(2 * count + 2);
    if (code != kBigIntOk)
        return code;
    const ExponentInputs inputs{base, e, n, rSquared, one, temporary, count};
    // The template argument must equal count, or be 0 to have the count taken at run time. The
    // sizes written out are 16 * 64 = 1024 and 32 * 64 = 2048 bits.
    switch (count) {
    case 16:
        code = slidingWindow<16>(inputs, power);
        break;
    case 32:
        code = slidingWindow<32>(inputs, power);
        break;
    default:
        code = slidingWindow<0>(inputs, power);
        break;
    }
    // x is written only here, after the last use of a, e and n, so it may be any of them.
    return code == kBigIntOk ? copy(x, power) : code;
}

} // namespace coreplayer::rtmfp
