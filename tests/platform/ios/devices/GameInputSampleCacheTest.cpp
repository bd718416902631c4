// The rows a game controller keeps for script: the newest capacity samples,
// oldest first, handed over once per change and then forgotten.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ios/devices/GameInputSampleCache.h"

namespace vyr {
namespace {

// Records samples 1, 2, 3, ... of two controls (n and -n).
void recordSamples(GameInputSampleCache& cache, int32_t first, int32_t count)
{
    for (int32_t n = first; n < first + count; ++n) {
        double* row = cache.nextRow();
        row[0] = n;
        row[1] = -n;
    }
}

std::vector<double> takeAll(GameInputSampleCache& cache, uint32_t* rows = nullptr)
{
    std::vector<double> values;
    const uint32_t taken = cache.take([&](double value) { values.push_back(value); });
    if (rows)
        *rows = taken;
    return values;
}

TEST(GameInputSampleCacheTest, AReadHandsTheNewestCapacityRowsOldestFirst)
{
    struct Case {
        int32_t samples;
        std::vector<double> rows;
    };
    const Case cases[] = {
        {0, {}},
        {2, {1, -1, 2, -2}},
        {3, {1, -1, 2, -2, 3, -3}},
        {4, {2, -2, 3, -3, 4, -4}},
        {7, {5, -5, 6, -6, 7, -7}},
        {8, {6, -6, 7, -7, 8, -8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        GameInputSampleCache cache;
        cache.start(2, 3);
        recordSamples(cache, 1, c.samples);
        EXPECT_EQ(cache.samplesTaken(), uint32_t(c.samples));
        cache.markChanged();
        uint32_t rows = 99;
        EXPECT_EQ(takeAll(cache, &rows), c.rows);
        EXPECT_EQ(rows, c.rows.size() / 2);
        EXPECT_EQ(cache.samplesTaken(), 0u);
    }
}

TEST(GameInputSampleCacheTest, AReadWithoutAChangeHandsNothingAndASecondReadAnswersZero)
{
    GameInputSampleCache cache;
    cache.start(2, 4);
    recordSamples(cache, 1, 2);
    EXPECT_EQ(takeAll(cache), std::vector<double>{});
    cache.markChanged();
    EXPECT_EQ(takeAll(cache), (std::vector<double>{1, -1, 2, -2}));
    uint32_t rows = 99;
    EXPECT_EQ(takeAll(cache, &rows), std::vector<double>{});
    EXPECT_EQ(rows, 0u);
    // The emptied cache starts its rows afresh.
    recordSamples(cache, 10, 5);
    cache.markChanged();
    EXPECT_EQ(takeAll(cache), (std::vector<double>{11, -11, 12, -12, 13, -13, 14, -14}));
}

TEST(GameInputSampleCacheTest, AStoppedCacheRecordsAndHandsNothing)
{
    GameInputSampleCache cache;
    EXPECT_EQ(cache.nextRow(), nullptr);
    cache.start(2, 2);
    recordSamples(cache, 1, 1);
    cache.stop();
    cache.markChanged();
    EXPECT_FALSE(cache.active());
    EXPECT_EQ(cache.nextRow(), nullptr);
    EXPECT_EQ(takeAll(cache), std::vector<double>{});
    // A new start holds zeroed rows of the new shape.
    cache.start(1, 2);
    *cache.nextRow() = 5;
    EXPECT_EQ(takeAll(cache), std::vector<double>{5});
}

} // namespace
} // namespace vyr
