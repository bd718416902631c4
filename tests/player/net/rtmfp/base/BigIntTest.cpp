// BigInt: byte forms, signed arithmetic and long division against OpenSSL's
// numbers on seeded values with edge limbs, modular exponentiation against
// BN_mod_exp for the key exchange's groups and every window size, and
// limbs that are zero whenever they are freed.

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <map>
#include <memory>

#include "player/net/rtmfp/base/BigInt.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"
#include "tests/vm/gc/OwnedGCFixture.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/MemoryObserver.h"

namespace coreplayer::rtmfp {
namespace {

using Bn = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// The value goes out through toBytes, so the comparisons with OpenSSL also check the byte form.
// BN_bin2bn reads a bare magnitude, which is why the sign is set afterwards; BN_set_negative
// leaves a zero without a sign.
Bn bnOf(const BigInt& value)
{
    Bytes bytes(value.byteLength());
    uint32_t length = uint32_t(bytes.size());
    EXPECT_EQ(value.toBytes(bytes.data(), &length), kBigIntOk);
    Bn bn(BN_bin2bn(bytes.data(), int(bytes.size()), nullptr), &BN_free);
    BN_set_negative(bn.get(), value.sign < 0);
    return bn;
}

// BN_bn2hex writes whole bytes in upper case behind a minus sign if there is one, so 5 reads as
// "05", -5 as "-05" and zero as "0". Its buffer is OpenSSL's and has to go back through
// OPENSSL_free, hence the copy.
std::string hexOf(const BIGNUM* bn)
{
    char* text = BN_bn2hex(bn);
    std::string hex(text);
    OPENSSL_free(text);
    return hex;
}

std::string hexOf(const BigInt& value) { return hexOf(bnOf(value).get()); }

// The byte form carries no sign, so a negative number is made by setting the field afterwards.
// Zero is passed over because edgyNumber can produce it and a negative zero has no counterpart in
// OpenSSL. A failed ASSERT here leaves this helper, not the test that called it.
void setBytes(BigInt& value, const Bytes& bytes, bool negative = false)
{
    ASSERT_EQ(value.fromBytes(bytes.data(), uint32_t(bytes.size())), kBigIntOk);
    if (negative && !value.isZero())
        value.sign = -1;
}

// Limbs that are 0, all ones, only the top bit or random, which find the
// carries and the division's corrections that random limbs rarely reach.
Bytes edgyNumber(SeededBytes& random, uint32_t limbs)
{
    Bytes bytes;
    for (uint32_t i = 0; i < limbs; ++i) {
        Bytes limb;
        switch (random.below(4)) {
        case 0:
            limb = Bytes(8, 0);
            break;
        case 1:
            limb = Bytes(8, 0xFF);
            break;
        case 2:
            limb = Bytes(8, 0);
            // Bytes run from most to least significant, so 0x80 in the first of the eight is the
            // limb's top bit.
            limb[0] = 0x80;
            break;
        default:
            limb = random.next(8);
        }
        // The first limb appended is the most significant. When it is zero the number is shorter
        // than the count asked for, and with zeros throughout it is 0, so callers can't rely on
        // the length or on a nonzero value.
        bytes.insert(bytes.end(), limb.begin(), limb.end());
    }
    return bytes;
}

class BigIntTest : public TVgc::OwnedGCFixture {};

TEST_F(BigIntTest, BytesGoInSkippingLeadingZerosAndComeOutRightAligned)
{
    BigInt value;
    setBytes(value, bytesFromHex("0000000102030405060708090a"));
    // Three leading zero bytes drop out and ten remain. The top one, 0x01, gives a single bit and
    // the other nine give 72, hence 73.
    EXPECT_EQ(value.bitLength(), 73u);
    EXPECT_EQ(value.byteLength(), 10u);
    EXPECT_EQ(value.sign, 1);
    // The 0xEE filling shows that toBytes writes the two padding zeros itself instead of leaving
    // what was in front of the number.
    Bytes out(12, 0xEE);
    uint32_t length = 12;
    ASSERT_EQ(value.toBytes(out.data(), &length), kBigIntOk);
    EXPECT_EQ(out, bytesFromHex("00000102030405060708090a"));
    EXPECT_EQ(length, 12u);

    Bytes wide(128, 0xFF);
    setBytes(value, wide);
    Bytes shortBuffer(127);
    length = 127;
    // The number needs 128 bytes and gets 127. The refusal reports the needed size through length,
    // so a caller can retry with a large enough buffer.
    EXPECT_EQ(value.toBytes(shortBuffer.data(), &length), kBigIntBufferTooSmall);
    EXPECT_EQ(length, 128u);

    BigInt zero;
    ASSERT_EQ(zero.setInt(0), kBigIntOk);
    EXPECT_EQ(zero.byteLength(), 0u);
    length = 0;
    // Zero takes no bytes, so a null buffer of length 0 is enough. bnOf depends on this, since the
    // data pointer of an empty vector may be null.
    EXPECT_EQ(zero.toBytes(nullptr, &length), kBigIntOk);
    ASSERT_EQ(zero.setInt(-5), kBigIntOk);
    EXPECT_EQ(zero.sign, -1);
    EXPECT_EQ(hexOf(zero), "-05");
}

TEST_F(BigIntTest, SeededArithmeticAgreesWithOpenSsl)
{
    SeededBytes random(197);
    BN_CTX* context = BN_CTX_new();
    // The seed is fixed, so the run number in a failure message leads back to the same operands.
    // Their lengths are drawn separately from 1 to 12 limbs, so either one may be the longer.
    for (int run = 0; run < 400; ++run) {
        BigInt a, b, x;
        const bool aNegative = random.below(2), bNegative = random.below(2);
        setBytes(a, edgyNumber(random, 1 + random.below(12)), aNegative);
        setBytes(b, edgyNumber(random, 1 + random.below(12)), bNegative);
        const Bn bnA = bnOf(a), bnB = bnOf(b);
        Bn expected(BN_new(), &BN_free);

        ASSERT_EQ(add(x, a, b), kBigIntOk);
        BN_add(expected.get(), bnA.get(), bnB.get());
        ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "add " << run;
        ASSERT_EQ(subtract(x, a, b), kBigIntOk);
        BN_sub(expected.get(), bnA.get(), bnB.get());
        ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "subtract " << run;
        // BN_cmp and BN_ucmp are read for their sign alone, while compare and compareAbs have to
        // return exactly -1, 0 or 1.
        auto signOf = [](int order) { return (order > 0) - (order < 0); };
        EXPECT_EQ(compare(a, b), signOf(BN_cmp(bnA.get(), bnB.get()))) << run;
        EXPECT_EQ(compareAbs(a, b), signOf(BN_ucmp(bnA.get(), bnB.get()))) << run;

        // Shifts of 0 to 199 bits cover no shift, whole limbs such as 64 and 128, and right shifts
        // that empty a short number. Right shifts work on the magnitude, so -5 shifted by 1 is -2,
        // not -3.
        const uint32_t bits = random.below(200);
        ASSERT_EQ(shiftLeft(x, a, bits), kBigIntOk);
        BN_lshift(expected.get(), bnA.get(), int(bits));
        ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "shiftLeft " << run;
        ASSERT_EQ(shiftRight(x, a, bits), kBigIntOk);
        BN_rshift(expected.get(), bnA.get(), int(bits));
        ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "shiftRight " << run;

        const Bytes factor = random.next(8);
        BigInt factorValue;
        setBytes(factorValue, factor);
        // Eight bytes fill one limb, so the lowest limb is the whole factor and both libraries
        // multiply by the same number.
        const uint64_t limb = factorValue.limbs[0];
        ASSERT_EQ(multiplyLimb(x, a, limb), kBigIntOk);
        BN_mul(expected.get(), bnA.get(), bnOf(factorValue).get(), context);
        ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "multiplyLimb " << run;

        if (!b.isZero()) {
            ASSERT_EQ(modulo(x, a, b), kBigIntOk);
            // BN_nnmod's remainder is never negative, and modulo has to match it whatever the
            // signs: -7 modulo 5 is 3, not -2.
            BN_nnmod(expected.get(), bnA.get(), bnB.get(), context);
            ASSERT_EQ(hexOf(x), hexOf(expected.get())) << "modulo " << run;
            // The output may be an input.
            ASSERT_EQ(modulo(a, a, b), kBigIntOk);
            // expected still holds the remainder worked out from bnA, a copy taken before a was
            // overwritten. This step comes last in the run because it destroys a.
            ASSERT_EQ(hexOf(a), hexOf(expected.get())) << "modulo in place " << run;
        }
    }
    BN_CTX_free(context);
}

TEST_F(BigIntTest, RefusalsAndTheSmallestCases)
{
    BigInt a, e, n, x;
    ASSERT_EQ(a.setInt(7), kBigIntOk);
    ASSERT_EQ(e.setInt(3), kBigIntOk);
    // Even, negative and zero moduli are refused, and their empty result is never read. Modulo 1
    // everything is 0. Results are hexadecimal, so the 21 of the last row is written "15".
    const struct {
        int64_t modulus;
        int32_t code;
        const char* result;
    } cases[] = {
        {22, kBigIntBadInput, ""}, {-23, kBigIntBadInput, ""}, {0, kBigIntBadInput, ""}, {1, kBigIntOk, "0"}, {23, kBigIntOk, "15"}, // 7^3 = 343 = 14 * 23 + 21
    };
    for (const auto& c : cases) {
        ASSERT_EQ(n.setInt(c.modulus), kBigIntOk);
        EXPECT_EQ(modularExponent(x, a, e, n), c.code) << c.modulus;
        if (c.code == kBigIntOk)
            EXPECT_EQ(hexOf(x), c.result) << c.modulus;
    }
    // 7^0 is 1; the result may replace the base.
    ASSERT_EQ(e.setInt(0), kBigIntOk);
    // n still holds 23 from the last row of the table, so this is an accepted modulus.
    ASSERT_EQ(modularExponent(a, a, e, n), kBigIntOk);
    EXPECT_EQ(hexOf(a), "01");

    BigInt zero;
    ASSERT_EQ(zero.setInt(0), kBigIntOk);
    EXPECT_EQ(modulo(x, a, zero), kBigIntDivisionByZero);
    // a is 1 by now, so the difference 0 - 1 falls below zero. subtractAbs reports that as a code
    // and does not return a negative number.
    EXPECT_EQ(subtractAbs(x, zero, a), kBigIntNegativeValue);
}

// Given a null argument, the OpenSSL getters allocate a new number that the caller owns, which Bn
// then frees. Any size other than 1024 selects the 2048-bit prime.
Bn groupPrime(int bits)
{
    return Bn(bits == 1024 ? BN_get_rfc2409_prime_1024(nullptr) : BN_get_rfc3526_prime_2048(nullptr), &BN_free);
}

void setFromBn(BigInt& value, const BIGNUM* bn)
{
    Bytes bytes(size_t(BN_num_bytes(bn)));
    BN_bn2bin(bn, bytes.data());
    setBytes(value, bytes);
}

TEST_F(BigIntTest, ModularExponentsAgreeWithOpenSsl)
{
    SeededBytes random(1970);
    BN_CTX* context = BN_CTX_new();
    // The base has as many random bytes as the modulus and may be the larger of the two, so the
    // reduction of the base is tested as well. OpenSSL gets the modulus directly, while n goes
    // through the byte form.
    auto check = [&](const BIGNUM* modulus, uint32_t exponentBytes, const char* what) {
        BigInt a, e, n, x;
        setFromBn(n, modulus);
        setBytes(a, random.next(size_t(BN_num_bytes(modulus))));
        setBytes(e, random.next(exponentBytes));
        Bn expected(BN_new(), &BN_free);
        ASSERT_EQ(BN_mod_exp(expected.get(), bnOf(a).get(), bnOf(e).get(), modulus, context), 1);
        ASSERT_EQ(modularExponent(x, a, e, n), kBigIntOk) << what;
        EXPECT_EQ(hexOf(x), hexOf(expected.get())) << what << " exponent bytes " << exponentBytes;
    };
    for (int bits : {1024, 2048}) {
        const Bn prime = groupPrime(bits);
        for (int run = 0; run < 3; ++run) {
            check(prime.get(), 16, "group prime, 128-bit exponent");
            check(prime.get(), uint32_t(bits / 8), "group prime, full exponent");
        }
    }
    // Odd moduli of other sizes take the general product; the exponent sizes
    // cover each window width (1, 3, 4, 5 and 6 bits).
    for (int run = 0; run < 40; ++run) {
        Bytes modulusBytes = edgyNumber(random, 1 + random.below(20));
        modulusBytes.back() |= 1;
        // The last byte is the lowest, so the line above makes the modulus odd. This one keeps the
        // top limb from being zero: the modulus has its full limb count and, being at least 2^56,
        // is never 0 or 1.
        modulusBytes.front() |= 0x01;
        BigInt modulusValue;
        setBytes(modulusValue, modulusBytes);
        const uint32_t exponentBytes[] = {1, 3, 8, 25, 90};
        // Forty runs over five sizes give each exponent length eight different moduli.
        check(bnOf(modulusValue).get(), exponentBytes[run % 5], "odd modulus");
    }
    BN_CTX_free(context);
}

// Every block the allocator takes back, and whether it held only zeros then.
class FreedBlocks : public TVgc::MemoryObserver {
public:
    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void*, size_t) override {}
    // All the bytes of the reported size are read, not just the limbs in use, so one leftover byte
    // makes the block count as dirty.
    void objectFreed(const void* address, size_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(address);
        bool zero = true;
        for (size_t i = 0; i < size; ++i)
            zero = zero && bytes[i] == 0;
        ++(zero ? zeroed : dirty);
    }
    void scriptObjectCreated(const void*, uintptr_t) override {}

    int zeroed = 0;
    int dirty = 0;
};

TEST_F(BigIntTest, LimbsAreZeroWheneverTheyAreFreed)
{
    FreedBlocks observer;
    // Reports go to the observer of the thread's collector.
    TVgc::GCThreadScope entered(gc);
    ASSERT_TRUE(gc->setMemoryObserver(&observer));
    {
        // The numbers live in this inner scope so that anything they free at its end is reported
        // while the observer is still set.
        const Bn prime = groupPrime(1024);
        SeededBytes random(42);
        BigInt a, e, n, x;
        setFromBn(n, prime.get());
        setBytes(a, random.next(128));
        setBytes(e, random.next(128));
        ASSERT_EQ(x.setInt(3), kBigIntOk); // grown over by the result
        ASSERT_EQ(modularExponent(x, a, e, n), kBigIntOk);
        EXPECT_FALSE(x.isZero());
        // Releasing by hand, ahead of the scope's end, lets the next lines read the emptied
        // fields.
        release(a, e, n, x);
        EXPECT_EQ(x.limbs, nullptr);
        EXPECT_EQ(x.limbCount, 0);
        EXPECT_EQ(x.sign, 0);
    }
    gc->setMemoryObserver(nullptr);
    // A count of dirty blocks alone would also be 0 if the observer had heard nothing; this lower
    // bound rules that out.
    EXPECT_GT(observer.zeroed, 20);
    EXPECT_EQ(observer.dirty, 0);
}

} // namespace
} // namespace coreplayer::rtmfp
