// The sorted integer map: ordered insertion, replacement, the searches that
// answer neighbours, and growth.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/core/util/SortedIntMap.h"

namespace coreplayer {
namespace {

// The tag becomes the pointer's bits and nothing dereferences it, so values are compared by
// identity alone. Tag 0 would give nullptr, which is also put's answer for a new key, so the tests
// that check that answer count their tags from 1.
void* sortedMapValue(intptr_t tag)
{
    return reinterpret_cast<void*>(tag);
}

std::vector<int32_t> sortedMapKeys(const SortedIntMap& map)
{
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < map.count(); ++i)
        keys.push_back(map.keyAt(i));
    return keys;
}

TEST(SortedIntMapTest, PutKeepsKeysOrderedAndReplacesEqualKeys)
{
    SortedIntMap map;
    EXPECT_EQ(map.put(5, sortedMapValue(1)), nullptr);
    EXPECT_EQ(map.put(3, sortedMapValue(2)), nullptr);
    EXPECT_EQ(map.put(7, sortedMapValue(3)), nullptr);
    EXPECT_EQ(sortedMapKeys(map), (std::vector<int32_t>{3, 5, 7}));

    // A second put of key 5 hands back the value it displaces. The count stays at 3 and the new
    // value sits at index 1, between 3 and 7.
    EXPECT_EQ(map.put(5, sortedMapValue(4)), sortedMapValue(1));
    EXPECT_EQ(map.count(), 3);
    EXPECT_EQ(map.valueAt(1), sortedMapValue(4));
    EXPECT_TRUE(map.contains(7));
    EXPECT_FALSE(map.contains(6));
}

TEST(SortedIntMapTest, SearchesAnswerIndicesAndNeighbours)
{
    SortedIntMap map;
    map.put(10, sortedMapValue(1));
    map.put(20, sortedMapValue(2));
    // With keys 10 and 20, a miss in find answers -(insertion index) - 1: 25 would go in at 2,
    // giving -3, and 1 at 0, giving -1. A ceilIndex past the last key answers the count, 2.
    struct Case {
        const char* what;
        int32_t answer;
        int32_t expected;
    } const cases[] = {
        {"floorIndex(15)", map.floorIndex(15), 0},  {"floorIndex(5)", map.floorIndex(5), -1},
        {"floorIndex(20)", map.floorIndex(20), 1},  {"floorIndex(99)", map.floorIndex(99), 1},
        {"ceilIndex(15)", map.ceilIndex(15), 1},    {"ceilIndex(25)", map.ceilIndex(25), 2},
        {"ceilIndex(10)", map.ceilIndex(10), 0},    {"ceilIndex(-3)", map.ceilIndex(-3), 0},
        {"find(20)", map.find(20), 1},              {"find(25)", map.find(25), -3},
        {"find(10)", map.find(10), 0},              {"find(1)", map.find(1), -1},
        {"find(15)", map.find(15), -2},             {"keyAt(-1)", map.keyAt(-1), -1},
        {"keyAt(count)", map.keyAt(2), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, c.expected);
    }
    EXPECT_EQ(map.valueAt(map.count()), nullptr);
    EXPECT_EQ(map.valueAt(-1), nullptr);
}

TEST(SortedIntMapTest, GrowsFromNothingByDoubling)
{
    SortedIntMap map(0);
    EXPECT_EQ(map.capacity(), 0);
    // Four unordered keys fill a capacity of 4 exactly, so the fifth put is the one that doubles
    // it to 8.
    const int32_t keys[] = {40, -2, 17, 3};
    for (int32_t key : keys)
        map.put(key, sortedMapValue(key));
    EXPECT_EQ(map.capacity(), 4);
    map.put(8, sortedMapValue(8));
    EXPECT_EQ(map.capacity(), 8);
    EXPECT_EQ(sortedMapKeys(map), (std::vector<int32_t>{-2, 3, 8, 17, 40}));
    // Each value was made from its own key, so a mismatch here means that insertion or growth
    // moved the two out of step.
    for (int32_t i = 0; i < map.count(); ++i)
        EXPECT_EQ(map.valueAt(i), sortedMapValue(map.keyAt(i)));
}

TEST(SortedIntMapTest, ClearKeepsTheArrays)
{
    SortedIntMap map(4);
    map.put(1, sortedMapValue(1));
    map.clear();
    EXPECT_EQ(map.count(), 0);
    EXPECT_EQ(map.capacity(), 4);
    // The key 1 stored before the clear must no longer be found, although the capacity stays at 4.
    EXPECT_EQ(map.floorIndex(1), -1);
    map.put(2, sortedMapValue(2));
    EXPECT_EQ(map.keyAt(0), 2);
}

TEST(SortedIntMapDeathTest, OversizedCapacityStopsTheProcess)
{
    // The constructor runs in the death test's child process, so its abort does not end the test
    // run.
    EXPECT_DEATH({ SortedIntMap map(0x40000000); }, "");
}

} // namespace
} // namespace coreplayer
