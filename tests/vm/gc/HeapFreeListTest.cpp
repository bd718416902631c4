/*
 * Checks how free runs of pages are filed by size and taken again. The index and alignment
 * arithmetic is tested on plain numbers without a heap. The other tests free runs on a fresh heap,
 * then read the free lists and block descriptors to see the order and what a split leaves.
 */
#include "HeapFixture.h"

namespace TVgc {
namespace {

struct IndexCase {
    uint64_t size;
    uint32_t list;
};

TEST(HeapFreeListIndexTest, SmallSizesHaveAListEachAndLargerOnesShareSortedLists)
{
    // The sizes 16 to 23 share list 15 and 24 to 31 share list 16, so the wider lists here span
    // eight sizes, while 128 and 100000 both land in list 29.
    const IndexCase cases[] = {{1, 0}, {2, 1}, {16, 15}, {17, 15}, {23, 15}, {24, 16}, {31, 16},
                               {120, 28}, {127, 28}, {128, 29}, {100000, 29}};
    for (const IndexCase& c : cases)
        EXPECT_EQ(HeapPartition::freeListIndex(c.size), c.list) << "size " << c.size;
}

TEST(HeapFreeListIndexTest, AlignmentGapMakesThePageNumberAMultiple)
{
    // The page number is 3 above a multiple of 8, so one page is skipped to reach a multiple of 4
    // and five to reach a multiple of 8.
    char* const base = reinterpret_cast<char*>(0x1000000000 + 3 * 4096);
    EXPECT_EQ(HeapPartition::alignmentSlop(base, 1), 0u);
    EXPECT_EQ(HeapPartition::alignmentSlop(base, 4), 1u);
    EXPECT_EQ(HeapPartition::alignmentSlop(base + 4096, 4), 0u);
    EXPECT_EQ(HeapPartition::alignmentSlop(base, 8), 5u);
}

class HeapFreeListTest : public HeapFixture {
protected:
    // Frees runs of the given sizes that lie apart (a one-page run in use
    // after each keeps them from merging).
    std::vector<void*> freeSeparatedRuns(std::initializer_list<uint64_t> sizes)
    {
        std::vector<void*> runs;
        for (uint64_t size : sizes) {
            runs.push_back(heap->alloc(size));
            heap->alloc(1);
        }
        // Freeing waits until every run is allocated; a run freed earlier could be handed out
        // again for the next request of its size.
        for (void* run : runs)
            heap->free(run);
        return runs;
    }
};

TEST_F(HeapFreeListTest, ListsOfSixteenPagesAndMoreStaySortedBySize)
{
    freeSeparatedRuns({23, 17, 20, 16, 19});
    std::vector<uint64_t> sizes;
    for (const BlockDescriptor* block : freeList(15))
        sizes.push_back(block->size);
    EXPECT_EQ(sizes, (std::vector<uint64_t>{16, 17, 19, 20, 23}));
}

TEST_F(HeapFreeListTest, SmallListsTakeNewBlocksAtTheTail)
{
    std::vector<void*> runs = freeSeparatedRuns({3, 3, 3});
    std::vector<const BlockDescriptor*> list = freeList(2);
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(list[i]->baseAddr, runs[i]);
}

TEST_F(HeapFreeListTest, SeventeenPagesComeFromTheFirstLargeEnoughBlockOfListFifteen)
{
    // The 16-page run is too small and 20 is the next in order. Splitting it leaves 20 - 17 = 3
    // pages, which belong in list 2.
    std::vector<void*> runs = freeSeparatedRuns({16, 20, 23});
    void* item = heap->alloc(17);
    EXPECT_EQ(item, runs[1]);
    EXPECT_EQ(descriptorOf(item)->size, 17u);
    std::vector<const BlockDescriptor*> tail = freeList(2);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0]->baseAddr, static_cast<char*>(runs[1]) + 17 * kPage);
}

TEST_F(HeapFreeListTest, AlignedRequestLeavesTheGapFree)
{
    void* item = heap->alloc(2, GCHeap::kExpand, 16);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % (16 * kPage), 0u);
    EXPECT_EQ(descriptorOf(item)->size, 2u);
}

} // namespace
} // namespace TVgc
