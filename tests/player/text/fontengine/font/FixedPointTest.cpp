/*
 * Pins the rounding and saturation of the fixed-point helpers, whose results feed font metrics.
 * Halves go toward positive infinity, results outside 32 bits stop at the nearest limit, and a
 * zero divisor gives a limit chosen by sign. Fixed cases cover the edges, and a plain 128-bit
 * version of the rule serves as reference for random operands.
 */
#include <gtest/gtest.h>

#include <random>

#include "player/text/fontengine/font/FixedPoint.h"

namespace fontengine {
namespace fixed_point_test {

struct Case {
    int32_t (*operation)(int32_t, int32_t);
    const char* name;
    int32_t a, b, expected;
};

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

TEST(FixedPointTest, ProductsAndQuotientsRoundHalvesUpAndSaturate)
{
    // The suffix is the number of fraction bits: 1.0 is 65536 for the 16 forms and 2048 for the 11
    // forms. So 3 / 2 gives 1.5 * 65536 = 98304 or 1.5 * 2048 = 3072, and 32768 / 1 would be 2^31,
    // one more than INT32_MAX.
    const Case cases[] = {
        {fixedDiv16, "div16 by zero, positive", 5, 0, kMax},
        {fixedDiv16, "div16 by zero, negative", -5, 0, kMin},
        {fixedDiv16, "div16 1.5", 3, 2, 98304},
        {fixedDiv16, "div16 a third", 1, 3, 21845},
        {fixedDiv16, "div16 quotient of 2^31", 32768, 1, kMax},
        {fixedDiv16, "div16 negative quotient of 2^31", -32768, 1, kMin},
        {fixedDiv16, "div16 -1.5 rounds toward +inf", -3, 2, -98304},
        {fixedMul16, "mul16 one by one", 65536, 65536, 65536},
        {fixedMul16, "mul16 saturates up", kMax, kMax, kMax},
        {fixedMul16, "mul16 saturates down", -kMax, kMax, kMin},
        {fixedMul16, "mul16 0.5 up", 1, 32768, 1},
        {fixedMul16, "mul16 -0.5 toward +inf", -1, 32768, 0},
        {fixedMul11, "mul11 one by one", 2048, 2048, 2048},
        {fixedMul11, "mul11 0.5 up", 1, 1024, 1},
        {fixedMul11, "mul11 -0.5 toward +inf", -1, 1024, 0},
        {fixedMul11, "mul11 saturates", 1 << 22, 1 << 21, kMax},
        {fixedDiv11, "div11 1.5", 3, 2, 3072},
        {fixedDiv11, "div11 by zero", -1, 0, kMin},
        {fixedDiv11, "div11 quotient of 2^31", 1 << 20, 1, kMax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.operation(c.a, c.b), c.expected) << c.name;
}

TEST(FixedPointTest, MulDivByZeroSaturatesBySignOfProduct)
{
    EXPECT_EQ(fixedMulDiv(-3, 4, 0), kMin);
    // A zero product counts as positive, so 0 / 0 gives the upper limit.
    EXPECT_EQ(fixedMulDiv(0, 4, 0), kMax);
    EXPECT_EQ(fixedMulDiv(3, 4, 0), kMax);
    EXPECT_EQ(fixedMulDiv(3, 4, 5), 2);    // 2.4
    EXPECT_EQ(fixedMulDiv(5, 1, 2), 3);    // 2.5 up
    EXPECT_EQ(fixedMulDiv(-5, 1, 2), -2);  // -2.5 toward +inf
    EXPECT_EQ(fixedMulDiv(5, 1, -2), -2);
    EXPECT_EQ(fixedMulDiv(kMax, kMax, 1), kMax);
    EXPECT_EQ(fixedMulDiv(kMin, kMax, 1), kMin);
}

// The rule written out: magnitudes, half the divisor (one less for a
// negative result), saturation at 2^31.
int32_t mulDivByTheRule(int32_t a, int32_t b, int32_t c)
{
    // In 128 bits neither the product nor the negation of INT32_MIN can overflow. The divisor must
    // not be 0, since the rule divides by it.
    const __int128 p = __int128(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const __int128 magnitude = p < 0 ? -p : p;
    const __int128 divisor = c < 0 ? -__int128(c) : c;
    // For 5 / 2 this is (5 + 1) / 2 = 3; for -5 / 2 it is (5 + 0) / 2 = 2, negated to -2.
    const __int128 q = (magnitude + (negative ? (divisor - 1) / 2 : divisor / 2)) / divisor;
    if (q >= (__int128(1) << 31))
        return negative ? kMin : kMax;
    return int32_t(negative ? -q : q);
}

TEST(FixedPointTest, PowerOfTwoDivisorsShiftToTheDivisionsResult)
{
    // The fixed seed makes a failing pair come back on the next run.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int32_t> any(kMin, kMax);
    std::uniform_int_distribution<int32_t> small(-(1 << 20), 1 << 20);
    for (int32_t divisor : {1 << 27, 1 << 22}) {
        for (int i = 0; i < 20000; ++i) {
            // The remainders by 2 and 3 mix all four pairings of small and full-range operands.
            // Two small ones stay within 2^40 and never saturate, while two large ones often do.
            const int32_t a = i % 2 ? any(random) : small(random);
            const int32_t b = i % 3 ? any(random) : small(random);
            ASSERT_EQ(fixedMulDiv(a, b, divisor), mulDivByTheRule(a, b, divisor)) << a << " * " << b << " / " << divisor;
        }
        // With the divisor 2^27 the first four are exact halves: 0.5 gives 1, -0.5 gives 0, 1.5
        // gives 2 and -1.5 gives -1.
        for (int32_t a : {-(1 << 26), (1 << 26), -(3 << 26), (3 << 26), -1, 1, kMin, kMax})
            EXPECT_EQ(fixedMulDiv(a, 1, divisor), mulDivByTheRule(a, 1, divisor)) << a << " / " << divisor;
    }
}

TEST(FixedPointTest, DefaultsScaleFrom2048ToTheFontsUnits)
{
    EXPECT_EQ(scaleDefault(2048, 1481), 1481);
    // 154 * 1000 / 2048 is 75.2, hence 75; 897 gives 437.99, hence 438.
    EXPECT_EQ(scaleDefault(1000, 154), 75);
    EXPECT_EQ(scaleDefault(1000, 897), 438);
    EXPECT_EQ(scaleDefault(1000, -558), -272);
    EXPECT_EQ(scaleToPixels(1229, 12, 2048), 7);
}

} // namespace fixed_point_test
} // namespace fontengine
