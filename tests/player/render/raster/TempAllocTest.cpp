// The band contexts' temporary memory (chunks, the exact fit, a pass that
// needs more chunks than the first table holds, reset) and the keyed-pair
// sort of glyph lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "player/render/raster/KeyedPairs.h"
#include "player/render/raster/TempAlloc.h"

namespace coreplayer {
namespace {

TEST(TempAllocTest, ExactFitStartsTheNextChunkAndLargeRequestsGetTheirOwn)
{
    TempAlloc memory;
    auto* first = static_cast<uint8_t*>(memory.alloc(100, true));
    EXPECT_EQ(memory.chunkIndex(), 0);
    EXPECT_EQ(memory.used(), 104);
    EXPECT_TRUE(std::all_of(first, first + 104, [](uint8_t b) { return b == 0; }));
    memory.alloc(size_t(TempAlloc::kChunkSize - 104 - 8), false);
    EXPECT_EQ(memory.chunkIndex(), 0);
    // Exactly the 8 bytes left: the next chunk.
    memory.alloc(8, false);
    EXPECT_EQ(memory.chunkIndex(), 1);
    EXPECT_EQ(memory.used(), 8);
    auto* large = static_cast<uint8_t*>(memory.alloc(3 * TempAlloc::kChunkSize, true));
    EXPECT_EQ(memory.chunkIndex(), 2);
    large[3 * TempAlloc::kChunkSize - 1] = 1;
    memory.reset();
    EXPECT_EQ(memory.chunkIndex(), 0);
    EXPECT_EQ(memory.used(), 0);
    EXPECT_EQ(memory.alloc(16, false), first);
}

// A pass that fills more chunks than the first table of 1024 holds grows
// the table rather than writing past it.
TEST(TempAllocTest, MoreThan1024ChunksGrowTheTable)
{
    TempAlloc memory;
    std::set<void*> seen;
    for (int32_t i = 0; i < 1100; ++i) {
        auto* block = static_cast<uint8_t*>(memory.alloc(40000, false));
        block[39999] = uint8_t(i);
        seen.insert(block);
    }
    EXPECT_EQ(memory.chunkIndex(), 1099);
    EXPECT_GE(memory.tableSize(), 1100);
    EXPECT_EQ(seen.size(), 1100u);
    memory.reset();
    EXPECT_EQ(memory.chunkIndex(), 0);
}

TEST(KeyedPairsTest, SortsByKeyKeepingEachValueWithItsKey)
{
    std::mt19937 random(27);
    std::vector<std::vector<int32_t>> lists = {{}, {5}, {1, 2, 3, 4}, {9, 7, 5, 3, 1}, {4, 4, 2, 4, 2, -7, 0x7fff}};
    std::vector<int32_t> shuffled(1000);
    for (int32_t& key : shuffled)
        key = int32_t(random() % 200) - 100;
    lists.push_back(shuffled);
    for (const std::vector<int32_t>& keys : lists) {
        SCOPED_TRACE(keys.size());
        std::vector<KeyedPair> pairs;
        std::vector<int32_t> values(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); ++i)
            pairs.push_back({keys[i], &values[i]});
        sortKeyedPairs(pairs.data(), 0, int32_t(pairs.size()) - 1);
        std::vector<int32_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].key, expected[i]);
            EXPECT_EQ(*static_cast<int32_t*>(pairs[i].value), pairs[i].key);
        }
    }
}

} // namespace
} // namespace coreplayer
