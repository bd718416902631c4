/*
 * Exercises multi-word integer arithmetic: products, sums, differences, division, shifts and
 * conversion to and from double. Wide operands enter as hex through setFromHex and results are
 * compared as hex through toHex, so a mismatch shows the whole number. Expected values come from
 * the number_reference tables or from small cases placed at word boundaries, rounding ties and the
 * capacity limit.
 */
#include "vm/core/BigInteger.h"

#include "NumberReferenceData.h"
#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace big_integer_test {

using number_test::bitsOf;
using number_test::setFromHex;
using number_test::toHex;
using razuvez::BigInteger;

TEST(BigInteger, ProductSumAndDifferenceAreExact)
{
    for (const auto& c : number_reference::kBigArithmetic) {
        SCOPED_TRACE(c.a);
        BigInteger a, b, result;
        setFromHex(a, c.a);
        setFromHex(b, c.b);
        ASSERT_TRUE(result.multiply(a, b));
        EXPECT_EQ(toHex(result), c.product);
        ASSERT_TRUE(result.addOrSubtract(a, b, true));
        EXPECT_EQ(toHex(result), c.sum);
        // Both operand orders must give the same hex, so subtraction yields the size of the
        // difference without a sign.
        result.addOrSubtract(a, b, false);
        EXPECT_EQ(toHex(result), c.difference);
        result.addOrSubtract(b, a, false);
        EXPECT_EQ(toHex(result), c.difference);
    }
}

TEST(BigInteger, ResultMayBeAnOperand)
{
    BigInteger a, b;
    setFromHex(a, "123456789abcdef0123456789");
    setFromHex(b, "fedcba987654321");
    // The target is also an operand, so the words of a must not be lost while the product still
    // needs them.
    ASSERT_TRUE(a.multiply(a, b));
    EXPECT_EQ(toHex(a), "121fa00ad77d7422358d290922e59bccce1833a9");
    ASSERT_TRUE(b.addOrSubtract(b, b, true));
    EXPECT_EQ(toHex(b), "1fdb97530eca8642");
}

TEST(BigInteger, QuickDivModGivesTheSmallQuotientAndTheRemainder)
{
    for (const auto& c : number_reference::kBigDivision) {
        SCOPED_TRACE(c.a);
        BigInteger a, b, remainder;
        setFromHex(a, c.a);
        setFromHex(b, c.b);
        EXPECT_EQ(BigInteger::quickDivMod(a, b, remainder), c.quotient);
        EXPECT_EQ(toHex(remainder), c.remainder);
        // divBy leaves the remainder in a, so it has to come after quickDivMod, which needs the
        // original dividend.
        EXPECT_EQ(a.divBy(b), c.quotient);
        EXPECT_EQ(toHex(a), c.remainder);
    }
}

// Quotients of up to 64 bits, whatever the size and top word of the divisor.
TEST(BigInteger, DivideToWord64GivesTheWideQuotientAndWhetherItIsExact)
{
    for (const auto& c : number_reference::kBigWideDivision) {
        SCOPED_TRACE(c.b);
        BigInteger a, b;
        setFromHex(a, c.a);
        setFromHex(b, c.b);
        uint64_t quotient = 0;
        bool inexact = false;
        ASSERT_TRUE(BigInteger::divideToWord64(a, b, quotient, inexact));
        EXPECT_EQ(quotient, c.quotient);
        EXPECT_EQ(inexact, c.inexact);
    }
}

TEST(BigInteger, QuickDivModOfEqualAndSmallerValues)
{
    BigInteger a, b, remainder;
    setFromHex(a, "ffffffffffffffffffff");
    setFromHex(b, "ffffffffffffffffffff");
    EXPECT_EQ(BigInteger::quickDivMod(a, b, remainder), 1u);
    EXPECT_TRUE(remainder.isZero());
    // One less than b: the quotient is 0 and the remainder is a itself, replacing the zero left by
    // the first call.
    setFromHex(a, "fffffffffffffffffffe");
    EXPECT_EQ(BigInteger::quickDivMod(a, b, remainder), 0u);
    EXPECT_EQ(toHex(remainder), "fffffffffffffffffffe");
}

TEST(BigInteger, ToDoubleRoundsToNearestWithTiesToEven)
{
    BigInteger value;
    // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2 and goes down to the even significand; 2^53
    // + 3 lies halfway between 2^53 + 2 and 2^53 + 4 and goes up for the same reason.
    value.setValue((uint64_t(1) << 53) + 1);
    EXPECT_EQ(value.toDouble(), 9007199254740992.0);
    value.setValue((uint64_t(1) << 53) + 3);
    EXPECT_EQ(value.toDouble(), 9007199254740996.0);
    for (const auto& c : number_reference::kBigToDouble) {
        SCOPED_TRACE(c.value);
        setFromHex(value, c.value);
        EXPECT_EQ(bitsOf(value.toDouble()), c.bits);
    }
}

TEST(BigInteger, SetFromDoubleKeepsTheIntegralPartExactly)
{
    struct Case {
        double value;
        std::string hex;
    };
    // The largest double is 53 one bits at the top of 1024, hence 14 hex digits followed by 242
    // zeros, 256 digits in all.
    const Case cases[] = {
        {0.75, "0"},
        {2.5, "2"},
        {9007199254740994.0, "20000000000002"},
        {0x1.fffffffffffffp+1023, "fffffffffffff8" + std::string(242, '0')},
        {1e300, "17e43c8800759c" + std::string(236, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        BigInteger value;
        value.setFromDouble(c.value);
        EXPECT_EQ(toHex(value), c.hex);
        // The integral part of a double needs at most 53 significant bits, so converting back
        // involves no rounding.
        EXPECT_EQ(value.toDouble(), std::trunc(c.value));
    }
}

TEST(BigInteger, ShiftsCrossWordBoundaries)
{
    BigInteger value;
    setFromHex(value, "8000000180000001");
    // 33 is one whole word plus one bit, so bits also carry between words. The shift by 34 then
    // undoes it and drops the lowest original bit.
    ASSERT_TRUE(value.lshift(33));
    EXPECT_EQ(toHex(value), "1000000030000000200000000");
    value.rshift(34);
    EXPECT_EQ(toHex(value), "40000000c0000000");
    value.rshift(64);
    EXPECT_TRUE(value.isZero());
    ASSERT_TRUE(value.lshift(1000));
    EXPECT_TRUE(value.isZero());
}

TEST(BigInteger, DivideByWordAnswersTheRemainder)
{
    BigInteger value;
    // 2^96 is (2^3)^32, and 8 leaves 1 when divided by 7, so the remainder is 1. The quotient
    // replaces the value.
    setFromHex(value, "1000000000000000000000000");
    EXPECT_EQ(value.divideByWord(7), 1u);
    EXPECT_EQ(toHex(value), "249249249249249249249249");
}

TEST(BigInteger, CopyFromTakesAWordRangeWithinTheCapacity)
{
    const uint32_t words[] = {1, 2, 3, 0, 0};
    BigInteger value;
    // Starting at index 1 picks up 2 and 3, least significant word first. The zero words above
    // them are not counted, which leaves two words.
    ASSERT_TRUE(value.copyFrom(words, 1, 4));
    EXPECT_EQ(value.wordCount(), 2);
    EXPECT_EQ(toHex(value), "300000002");
    // The array has five words, so the refusal must come before anything is read, and the old
    // value must stay.
    EXPECT_FALSE(value.copyFrom(words, 0, BigInteger::kMaxWords + 1));
    EXPECT_EQ(toHex(value), "300000002");
}

// The decimal-literal parser leans on these: outside text must never make a
// big integer write past its 130 words.
TEST(BigInteger, GrowthBeyondTheCapacityFailsAndKeepsTheValue)
{
    BigInteger full;
    full.setValue(1);
    // Sets the topmost of the 130 * 32 = 4160 bits, so doubling in any form needs one bit too
    // many.
    ASSERT_TRUE(full.lshift(32 * BigInteger::kMaxWords - 1));
    const std::string before = toHex(full);
    EXPECT_FALSE(full.multAndIncrementBy(2, 0));
    EXPECT_FALSE(full.lshift(1));
    BigInteger sum;
    EXPECT_FALSE(sum.addOrSubtract(full, full, true));
    EXPECT_EQ(toHex(full), before);
    EXPECT_TRUE(full.multAndIncrementBy(1, 0));

    BigInteger a, b, product;
    a.setValue(1);
    // a takes 65 words and b 66. Their sum, 131, is over the limit and multiply refuses, although
    // 2^4128 itself would fit in 130 words. With b one word shorter the sum is exactly 130 and the
    // product is 2^4096, which has 4097 bits.
    ASSERT_TRUE(a.lshift(32 * 64));
    b.setValue(1);
    ASSERT_TRUE(b.lshift(32 * 65));
    EXPECT_FALSE(product.multiply(a, b));
    b.rshift(32);
    EXPECT_TRUE(product.multiply(a, b));
    EXPECT_EQ(product.bitLength(), 4097);
}

} // namespace big_integer_test
