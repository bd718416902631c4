// Math.pow, ToInteger and the generator behind Math.random.

#include "vm/core/MathUtils.h"

#include "NumberReferenceData.h"
#include "NumberTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace math_utils_test {

using number_test::bitsOf;
using razuvez::MathUtils;
using razuvez::TRandomFast;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Differs from the usual quiet NaN, 0x7FF8000000000000, so a NaN straight from the hardware or the
// C library is told apart from the VM's own.
constexpr uint64_t kNaNBits = 0x7FFFFFFFE0000000;

TEST(MathUtils, TheVmNaNHasItsOwnBitPattern)
{
    EXPECT_EQ(bitsOf(MathUtils::kNaN), kNaNBits);
    EXPECT_TRUE(MathUtils::isNaN(MathUtils::kNaN));
    EXPECT_FALSE(MathUtils::isNaN(kInf));
    // The answer carries the sign of the infinity, so it is more than a yes or no.
    EXPECT_EQ(MathUtils::isInfinite(kInf), 1);
    EXPECT_EQ(MathUtils::isInfinite(-kInf), -1);
    EXPECT_EQ(MathUtils::isInfinite(1e308), 0);
}

TEST(MathUtils, PowerFollowsTheRulesInOrder)
{
    const double nan = MathUtils::kNaN;
    struct Case {
        double x;
        double y;
        double result;
    };
    // Some rows differ from C's pow: 1 and -1 to an infinite power give NaN here. 2147483649 is
    // odd and beyond int32, so the sign of a negative base must survive, while the even 0x1p40
    // gives a positive result. 2 ^ -1074 is the smallest subnormal; computing it as 1 / 2^1074
    // would overflow to infinity and end as 0.
    const Case cases[] = {
        {2, nan, nan},
        {nan, 0, 1},
        {nan, -0.0, 1},
        {-2, 3, -8},
        {2, -2, 0.25},
        {2, -1074, 0x1p-1074},
        {0.5, 1074, 0x1p-1074},
        {10, 22, 1e22},
        {2, 1024, kInf},
        {-0.0, 3, -0.0},
        {-0.0, -3, -kInf},
        {kInf, 3, kInf},
        {kInf, -1, 0},
        {-kInf, 3, -kInf},
        {-kInf, 2, kInf},
        {-kInf, -3, -0.0},
        {-kInf, -2, 0},
        {1, kInf, nan},
        {-1, -kInf, nan},
        {nan, kInf, nan},
        {2, kInf, kInf},
        {0.5, kInf, 0},
        {0.5, -kInf, kInf},
        {-2, -kInf, 0},
        {kInf, 0.5, kInf},
        {kInf, -0.5, 0},
        {-kInf, -0.5, 0},
        {-kInf, 0.5, kInf},
        {-kInf, 1.5, kInf},
        {-kInf, 0x1p40, kInf},
        {-kInf, 2147483649.0, -kInf},
        {0, -0.5, kInf},
        {0, 0.5, 0},
        {4, 0.5, 2},
        {nan, 0.5, nan},
        {-8, 1.0 / 3, nan},
        {-2, 0.5, nan},
        {-2, 2147483649.0, -kInf},
        {-0.5, 2147483649.0, -0.0},
        {-2, 0x1p32, kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " ^ " << c.y);
        // Bits are compared because == would take -0.0 for 0.0 and would never accept a NaN.
        EXPECT_EQ(bitsOf(MathUtils::power(c.x, c.y)), bitsOf(c.result));
    }
}

// Repeated squaring carries a foreign NaN payload through; the result is
// still the VM's NaN.
TEST(MathUtils, PowerAnswersOnlyTheVmNaN)
{
    const double foreign = number_test::fromBits(0x7FF8000000000001);
    EXPECT_EQ(bitsOf(MathUtils::power(foreign, 2)), kNaNBits);
    EXPECT_EQ(bitsOf(MathUtils::power(foreign, -3)), kNaNBits);
    EXPECT_EQ(bitsOf(MathUtils::power(foreign, 0.5)), kNaNBits);
    EXPECT_EQ(bitsOf(MathUtils::power(2, foreign)), kNaNBits);
}

TEST(MathUtils, ToIntegerValueTruncatesTowardZero)
{
    struct Case {
        double x;
        double result;
    };
    // The sign outlives truncation: -0.5 becomes -0.0. NaN becomes 0, and 2147483648.5 shows that
    // values beyond int32 are truncated as doubles.
    const Case cases[] = {
        {MathUtils::kNaN, 0},   {kInf, kInf},         {-kInf, -kInf},
        {-0.0, -0.0},           {3.7, 3},             {-3.7, -3},
        {-0.5, -0.0},           {2147483648.5, 2147483648.0}, {-2147483648.0, -2147483648.0},
        {1e300, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bitsOf(MathUtils::toIntegerValue(c.x)), bitsOf(c.result));
    }
}

void expectSequence(uint32_t seed, std::span<const number_reference::RandomStep> steps)
{
    // The fields are value, mask and length. The state carries over from step to step, so one
    // wrong step upsets those after it.
    TRandomFast state {seed, 0x48000000, 0x7FFFFFFF};
    for (const auto& step : steps) {
        EXPECT_EQ(MathUtils::randomNext(state), step.result);
        EXPECT_EQ(state.value, step.value);
    }
}

TEST(MathUtils, RandomNextShiftsTheRegisterAndHashesIt)
{
    TRandomFast state {1, 0x48000000, 0x7FFFFFFF};
    MathUtils::randomNext(state);
    // Starting from 1, the right shift leaves 0 and the mask alone ends up in the register.
    EXPECT_EQ(state.value, 0x48000000u);
    expectSequence(1, number_reference::kRandomFromOne);
    expectSequence(0xDEADBEEF, number_reference::kRandomFromDeadBeef);
}

TEST(MathUtils, RandomRangeAndDoubleDeriveFromRandomNext)
{
    const auto& first = number_reference::kRandomFromDeadBeef[0];
    TRandomFast state {0xDEADBEEF, 0x48000000, 0x7FFFFFFF};
    EXPECT_EQ(MathUtils::randomRange(10, state), first.result % 10);
    // randomRange has advanced the state, so it is set back to let randomDouble start from the
    // same first number.
    state = {0xDEADBEEF, 0x48000000, 0x7FFFFFFF};
    // Dividing by 2^31 maps results from 0 to 2^31 - 1 into the range from 0 up to but excluding
    // 1.
    EXPECT_EQ(MathUtils::randomDouble(state), first.result / 2147483648.0);
    // A bound of zero or less answers 0, so no remainder by zero is taken.
    EXPECT_EQ(MathUtils::randomRange(0, state), 0);
    EXPECT_EQ(MathUtils::randomRange(-5, state), 0);
    for (int i = 0; i < 1000; ++i) {
        const double value = MathUtils::randomDouble(state);
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        ASSERT_LT(MathUtils::randomRange(7, state), 7);
    }
}

TEST(MathUtils, AnUnseededGeneratorSeedsItselfFromTheClock)
{
    // A default state is set up by the first randomNext. Its value depends on the clock, so only
    // mask and length can be checked.
    TRandomFast state;
    MathUtils::randomNext(state);
    EXPECT_EQ(state.mask, 0x48000000u);
    EXPECT_EQ(state.length, 0x7FFFFFFF);
    TRandomFast seeded;
    MathUtils::randomInit(seeded);
    EXPECT_EQ(seeded.mask, 0x48000000u);
    EXPECT_EQ(seeded.length, 0x7FFFFFFF);
}

} // namespace math_utils_test
