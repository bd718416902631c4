// The growable array of the playback records: its growth steps, inserts
// inside and past the end, removals, and a growth that cannot be had.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/net/stream/SimpleArray.h"

namespace nstest {
namespace {

using coreplayer::SimpleArray;

std::vector<uint32_t> elements(const SimpleArray<uint32_t>& array)
{
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < array.count(); ++i)
        values.push_back(array[i]);
    return values;
}

TEST(SimpleArrayTest, GrowsInStepsOfTwiceItsCapacity)
{
    const struct {
        uint32_t initial;
        uint32_t size;
        uint32_t capacity;
    } cases[] = {{8, 9, 16}, {8, 40, 48}, {0, 3, 3}, {8, 8, 8}, {8, 16, 32}};
    for (const auto& c : cases) {
        SimpleArray<uint32_t> array(c.initial);
        EXPECT_EQ(array.count(), 0u);
        EXPECT_EQ(array.capacity(), c.initial);
        ASSERT_TRUE(array.resize(c.size));
        EXPECT_EQ(array.capacity(), c.capacity) << c.initial << " to " << c.size;
        EXPECT_EQ(array.count(), c.size);
    }
}

TEST(SimpleArrayTest, InsertsMoveLaterElementsAndZeroAGapPastTheEnd)
{
    SimpleArray<uint32_t> array;
    for (uint32_t value : {1u, 2u, 4u})
        array.append(value);
    array.insertAt(2, 3);
    array.insertAt(0, 0);
    EXPECT_EQ(elements(array), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    array.removeAt(1);
    array.removeRange(2, 3);
    EXPECT_EQ(elements(array), (std::vector<uint32_t>{0, 2}));

    // Room left over from the removals holds the old values: the gap must
    // not show them.
    array.insertAt(5, 9);
    EXPECT_EQ(elements(array), (std::vector<uint32_t>{0, 2, 0, 0, 0, 9}));
}

TEST(SimpleArrayTest, AGrowthPastThirtyTwoBitsLeavesTheArrayAsItWas)
{
    SimpleArray<uint32_t> array;
    array.append(7);
    EXPECT_FALSE(array.resize(0xfffffff8u)) << "the step above the count is past 32 bits";
    EXPECT_FALSE(array.insertAt(UINT32_MAX, 1));
    EXPECT_EQ(elements(array), (std::vector<uint32_t>{7}));
    EXPECT_EQ(array.capacity(), 8u);
}

} // namespace
} // namespace nstest
