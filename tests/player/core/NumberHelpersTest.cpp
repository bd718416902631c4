/*
 * Checks the number helpers against fixed values and the fixed-point trigonometry against the C
 * library. The helpers are called directly with their inputs, but the random generator takes its
 * seed from the player timer, so its test installs a clock that stands still.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "player/core/util/FixedTrig.h"
#include "player/core/util/NumberHelpers.h"
#include "player/core/util/TRandomFast.h"
#include "host/mach/MachClock.h"

namespace coreplayer {
namespace {

TEST(NumberHelpers, SpecialValuesAndRounding)
{
    // NaN is unequal to itself, so the bit pattern is compared; a remainder by zero must yield
    // this same pattern.
    EXPECT_EQ(std::bit_cast<uint64_t>(makeNaN()), 0x7fffffffffffffffu);
    EXPECT_EQ(std::bit_cast<uint64_t>(safeFmod(5, 0)), 0x7fffffffffffffffu);
    EXPECT_EQ(safeFmod(7, 4), 3);
    EXPECT_EQ(infinitySign(makeInfinity()), 1);
    EXPECT_EQ(infinitySign(-makeInfinity()), -1);
    EXPECT_EQ(infinitySign(makeNaN()), 0);
    EXPECT_FALSE(doublesEqual(makeNaN(), makeNaN()));
    EXPECT_TRUE(isNaN(makeNaN()));
    EXPECT_EQ(truncateToInteger(-2.7), -2);
    // Ties go towards positive infinity: -2.5 gives -2, where std::lround would give -3.
    EXPECT_EQ(roundHalfUp(-2.5), -2);
    EXPECT_EQ(roundHalfUp(2.5), 3);
}

TEST(NumberHelpers, NextPowerOfTwoIsAtLeastTwo)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048}};
    for (auto [n, expected] : cases)
        EXPECT_EQ(nextPowerOfTwo(n), expected) << n;
}

// Values worked out with Python's integers, wrapped to 32 bits at every step.
TEST(NumberHelpers, IntegerNoiseTable)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 1235843709},          {1, -288242957},           {71, 1161103241},         {-1, -524010894},
        {INT32_MIN, 1284888316}, {INT32_MAX, -1550080524}, {123456789, -484881865},
    };
    for (auto [x, expected] : cases)
        EXPECT_EQ(integerNoise(x), expected) << x;
}

class FixedClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return 5000000000; } // 5000 ms at 1 tick per ns
    host::MachTimebase timebase() const override { return {1, 1}; }
};

TEST(TRandomFastTest, SeedsItselfFromThePlayerTimer)
{
    FixedClock clock;
    // The installed clock is a local, so it is taken out again before the test ends; the seed must
    // have been read by then.
    host::MachClock::install(&clock);
    TRandomFast random;
    const int32_t first = random.next();
    host::MachClock::install(nullptr);
    EXPECT_EQ(random.mask, 0x48000000u);
    EXPECT_EQ(random.limit, 0x7fffffffu);
    // 5000 is even: one plain shift.
    EXPECT_EQ(random.state, 2500u);
    // 2500 * 71 = 177500 goes into the noise function, and the mask clears the sign bit, so the
    // result is not negative.
    EXPECT_EQ(first, integerNoise(2500 * 71) & 0x7fffffff);
    // Shifting 1 right leaves 0 and carries out a 1; 0 xor the mask is the mask itself.
    random.state = 1;
    random.next();
    EXPECT_EQ(random.state, 0x48000000u) << "a carried-out bit applies the mask";
}

// libm is the judge: one unit of the 16-bit result is 1/65536.
TEST(FixedTrig, SineAndCosineFollowTheLibraryWithinTwoUnits)
{
    constexpr int kBits = 16;
    for (double degrees : {0.0, 0.125, 1.3, 30.0, 45.125, 89.9, 90.0, 135.5, 180.0, 200.25, 271.0, 359.75, -30.0, 725.0}) {
        // Degrees with 16 fraction bits: 45.125 becomes 2957312. Rounding matters for 1.3, which
        // is 85196.8 units.
        const int32_t angle = int32_t(std::lround(degrees * 65536));
        const double radians = degrees * M_PI / 180;
        EXPECT_NEAR(fixedSin(angle, kBits, kBits), std::sin(radians) * 65536, 2.0) << degrees;
        EXPECT_NEAR(fixedCos(angle, kBits, kBits), std::cos(radians) * 65536, 2.0) << degrees;
    }
    EXPECT_EQ(fixedSin(90 << 16, 16, 16), 0x10000);
}

// The polynomial is good to about 1/4000 of a degree.
TEST(FixedTrig, ArcTangentFollowsTheLibrary)
{
    // The origin answers 90 degrees, where std::atan2 gives 0, so it cannot go into the table
    // below.
    EXPECT_EQ(fixedAtan2(0, 0, 16, 16), 90 << 16);
    EXPECT_EQ(fixedAtan2(-5, 0, 16, 16), -(90 << 16));
    const std::pair<int32_t, int32_t> points[] = {{1, 1}, {1, 2}, {3, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, -4}, {7, 1000}, {1000, 7}};
    for (auto [y, x] : points) {
        const double expected = std::atan2(double(y), double(x)) * 180 / M_PI * 65536;
        // 32 units are 1/2048 of a degree, about twice the stated error. The shift needs
        // coordinates smaller than 32768 to stay within 32 bits.
        EXPECT_NEAR(fixedAtan2(y << 16, x << 16, 16, 16), expected, 32.0) << y << "," << x;
    }
}

} // namespace
} // namespace coreplayer
