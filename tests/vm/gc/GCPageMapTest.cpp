/*
 * Records runs of pages in a PageMap and looks single addresses up again, inside the runs, at
 * their edges and beyond them. The map begins with one chunk and turns to a tree once a second,
 * distant chunk is recorded. Both forms must give the same answers, also for a run that straddles
 * two chunks.
 */
#include <gtest/gtest.h>

#include "HeapFixture.h"
#include "vm/gc/PageMap.h"

namespace TVgc {
namespace {

// The map never touches the pages it records, so plain addresses serve.
class GCPageMapTest : public HeapFixture {
protected:
    void SetUp() override
    {
        // The heap must exist before the map is built on it, so TearDown goes the other way round
        // and deletes the map first.
        HeapFixture::SetUp();
        map = new PageMap(heap);
    }

    void TearDown() override
    {
        delete map;
        HeapFixture::TearDown();
    }

    static const void* at(uintptr_t address) { return reinterpret_cast<const void*>(address); }

    PageMap* map = nullptr;
    static constexpr uintptr_t kBase = 0x1000000000;
    // 128 MiB, or 32768 pages of 4096 bytes. kBase is 512 times this, so it lies exactly on a
    // chunk boundary.
    static constexpr uintptr_t kChunk = uintptr_t(1) << 27;
};

TEST_F(GCPageMapTest, RecordsKindsPerPage)
{
    ASSERT_TRUE(map->record(at(kBase), 1, PageMap::kSmallBlock, false));
    // Three pages from 0x5000: the first is kLargeFirst, those at 0x6000 and 0x7000 are
    // continuations, and 0x8000 is already outside.
    ASSERT_TRUE(map->record(at(kBase + 0x5000), 3, PageMap::kLargeFirst, false));
    struct Case {
        uintptr_t address;
        PageMap::PageKind kind;
    };
    const Case cases[] = {
        {kBase, PageMap::kSmallBlock},          {kBase + 4095, PageMap::kSmallBlock},
        {kBase + 0x1000, PageMap::kNotManaged}, {kBase + 0x5000, PageMap::kLargeFirst},
        {kBase + 0x6010, PageMap::kLargeContinuation}, {kBase + 0x7fff, PageMap::kLargeContinuation},
        {kBase + 0x8000, PageMap::kNotManaged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map->kindOf(c.address), c.kind) << std::hex << c.address;
    EXPECT_TRUE(map->inRange(kBase));
    EXPECT_FALSE(map->inRange(kBase - 1));
    EXPECT_FALSE(map->inRange(kBase + 0x8000));
}

TEST_F(GCPageMapTest, SecondChunkSwitchesToTheTreeAndKeepsTheFirst)
{
    ASSERT_TRUE(map->record(at(kBase + 0x3000), 1, PageMap::kSmallBlock, false));
    EXPECT_FALSE(map->usesTree());
    // Chunks 1 to 8 after the base stay unrecorded, which gives the lookups below a gap to fall
    // into.
    const uintptr_t far = kBase + 9 * kChunk + 0x2000;
    ASSERT_TRUE(map->record(at(far), 1, PageMap::kLargeFirst, false));
    EXPECT_TRUE(map->usesTree());
    EXPECT_EQ(map->kindOf(kBase + 0x3000), PageMap::kSmallBlock);
    EXPECT_EQ(map->kindOf(far), PageMap::kLargeFirst);
    EXPECT_EQ(map->lookupChunk(kBase + 4 * kChunk), nullptr) << "a chunk in between was never recorded";
    EXPECT_EQ(map->kindOf(kBase + 4 * kChunk), PageMap::kNotManaged);
}

TEST_F(GCPageMapTest, RunAcrossAChunkBoundaryIsRecordedInBoth)
{
    // Starting two pages before the boundary, a run of four pages puts two in each chunk. The
    // address checked at kChunk + 0x1000 is the run's last page.
    const uintptr_t start = kBase + kChunk - 0x2000;
    ASSERT_TRUE(map->record(at(start), 4, PageMap::kLargeFirst, false));
    EXPECT_EQ(map->kindOf(start), PageMap::kLargeFirst);
    EXPECT_EQ(map->kindOf(kBase + kChunk + 0x1000), PageMap::kLargeContinuation);
    map->clear(at(start), 4);
    EXPECT_EQ(map->kindOf(start), PageMap::kNotManaged);
    EXPECT_EQ(map->kindOf(kBase + kChunk + 0x1000), PageMap::kNotManaged);
}

} // namespace
} // namespace TVgc
