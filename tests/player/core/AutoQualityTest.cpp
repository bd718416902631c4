/*
 * Feeds AutoQuality runs of tick timings and checks the quality it answers, from 0 for low to 2
 * for high. Each answer is passed back as the current quality of the next sample, as the object is
 * told the quality on every call.
 */
#include <gtest/gtest.h>

#include <string>

#include "player/core/player/AutoQuality.h"

namespace coreplayer {
namespace {

// About 16.67 ms, so 20 ms overruns it, 10 ms does not, and 1 ms is below a quarter of it, about
// 4.17 ms.
constexpr double kSixtyHz = 1000.0 / 60;

// Ticks by kind: 'L' late (20 ms), 'D' on time but 2 frames due, 'O' on
// time (10 ms), 'F' fast (1 ms, under a quarter interval).
int32_t elapsedOf(char kind)
{
    switch (kind) {
    case 'L':
        return 20;
    case 'F':
        return 1;
    default:
        return 10;
    }
}

TEST(AutoQualityTest, QualityFollowsLateAndFastSamples)
{
    struct Case {
        const char* name;
        int32_t quality;
        std::string ticks;
        // The quality after each tick.
        std::string qualities;
    };
    // In "OOOOLLL" the sixth tick makes 2 late of 6, exactly a third, and nothing changes; the
    // seventh makes 3 of 7 and quality drops. In the waiting case the drop comes on tick 5 and the
    // rise on tick 16, 11 ticks later.
    const Case cases[] = {
        {"high drops to low once more than a third were late", 2, "LLLLL", "22220"},
        {"four samples are not enough", 2, "LLLL", "2222"},
        {"a third late is not more than a third", 2, "OOOOLLL", "2222220"},
        {"two frames due count as late", 2, "DDDDD", "22220"},
        {"low rises to medium on fast samples", 0, "FFFFF", "00001"},
        {"medium stays medium, never high", 1, "FFFFFFFF", "11111111"},
        {"a change waits 11 frames before the next", 2, "LLLLLFFFFFFFFFFF", "2222000000000001"},
        {"on-time samples change nothing", 0, "OOOOOO", "000000"},
    };
    for (const Case& c : cases) {
        AutoQuality automatic;
        int32_t quality = c.quality;
        std::string seen;
        for (const char kind : c.ticks) {
            quality = automatic.sample(elapsedOf(kind), kSixtyHz, kind == 'D' ? 2 : 1, quality);
            seen += static_cast<char>('0' + quality);
        }
        EXPECT_EQ(seen, c.qualities) << c.name;
    }
}

TEST(AutoQualityTest, CountersKeepCountingAcrossAChange)
{
    AutoQuality automatic;
    int32_t quality = AutoQuality::kHigh;
    for (int i = 0; i < 5; ++i)
        quality = automatic.sample(20, kSixtyHz, 1, quality);
    EXPECT_EQ(quality, AutoQuality::kLow);
    // The change on the fifth sample resets none of these totals, and that sample already counts
    // as the first frame since the change.
    EXPECT_EQ(automatic.samples(), 5);
    EXPECT_EQ(automatic.lateSamples(), 5);
    EXPECT_EQ(automatic.fastSamples(), 0);
    EXPECT_EQ(automatic.framesSinceChange(), 1);
}

} // namespace
} // namespace coreplayer
