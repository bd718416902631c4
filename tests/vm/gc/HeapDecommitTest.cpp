/*
 * Checks how free pages go back to the system and come into use again. Tests create large free
 * runs, call decommit() and compare the heap's counters with the descriptors on the free lists.
 * The cases also cover the setting that turns this off, the lower limit on the heap size, and a
 * system that refuses to take pages back.
 */
#include "HeapFixture.h"

#include <cstring>

#include "host/FaultyVirtualMemory.h"

namespace TVgc {
namespace {

class HeapDecommitTest : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings custom;
        // A small initial size leaves room to shrink, since the heap may not be decommitted below
        // it.
        custom.initialSize = 32;
        return custom;
    }

    // Free runs of 150 pages, each followed by a page in use.
    std::vector<char*> freeSeparatedRuns(int count)
    {
        std::vector<char*> runs;
        for (int i = 0; i < count; ++i) {
            runs.push_back(static_cast<char*>(heap->alloc(150)));
            // Separates neighbouring runs, which would otherwise merge into one block when freed.
            heap->alloc(1);
        }
        // Freeing waits until all runs exist, because an earlier free could be reused by the next
        // allocation. The fill leaves old contents that a zeroed allocation must not show.
        for (char* run : runs) {
            std::memset(run, 0x5a, 150 * kPage);
            heap->free(run);
        }
        return runs;
    }

    // Decommitted blocks stay on the free lists and are counted here too, so a plain decommit does
    // not change the sum.
    uint64_t describedPages() { return heap->allocatedPages() + freeListPages(); }
};

TEST_F(HeapDecommitTest, ReturnMemoryOffMakesDecommitDoNothing)
{
    HeapSettings off = settings();
    off.returnMemory = false;
    restart(off);
    freeSeparatedRuns(3);
    heap->decommit();
    EXPECT_EQ(heap->decommittedPages(), 0u);
    for (int list = 0; list < HeapPartition::kNumFreeLists; ++list) {
        for (const BlockDescriptor* block : freeList(list))
            EXPECT_TRUE(block->committed);
    }
}

TEST_F(HeapDecommitTest, DecommittedBlocksSitBehindCommittedOnesInTheLastList)
{
    // Two of four large runs freed: the decommit gives back about one of them.
    std::vector<char*> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(static_cast<char*>(heap->alloc(200)));
    // Runs 1 and 3 stay allocated, so the two freed ones remain separate blocks.
    heap->free(runs[0]);
    heap->free(runs[2]);
    const size_t heapBefore = heap->heapSize();
    heap->decommit();
    ASSERT_GT(heap->decommittedPages(), 0u);
    EXPECT_EQ(heap->heapSize(), heapBefore - heap->decommittedPages());

    bool seenCommitted = false;
    bool seenDecommitted = false;
    for (const BlockDescriptor* block : freeList(29)) {
        // Once a decommitted block was seen, no committed one may follow: a search from the front
        // then meets committed memory first. Both flags must end up true, or the order was not
        // tested at all.
        if (block->committed) {
            EXPECT_FALSE(seenDecommitted) << "a committed block behind a decommitted one";
        }
        seenCommitted = seenCommitted || block->committed;
        seenDecommitted = seenDecommitted || !block->committed;
    }
    EXPECT_TRUE(seenCommitted);
    EXPECT_TRUE(seenDecommitted);
}

TEST_F(HeapDecommitTest, DecommitKeepsTheInitialSize)
{
    freeSeparatedRuns(3);
    heap->decommit();
    EXPECT_GE(heap->heapSize(), settings().initialSize);
}

TEST_F(HeapDecommitTest, RecommittedPagesReadAsZero)
{
    freeSeparatedRuns(3);
    heap->decommit();
    ASSERT_GT(heap->decommittedPages(), 0u);
    const size_t decommitted = heap->decommittedPages();
    std::vector<char*> items;
    // Requests go on until one changes the decommitted count, which means it reached a decommitted
    // block. Earlier items may come from dirty committed runs, and they must read as zero as well.
    while (heap->decommittedPages() == decommitted)
        items.push_back(static_cast<char*>(heap->alloc(100, GCHeap::kExpand | GCHeap::kZero)));
    for (char* item : items) {
        // The step of 509 bytes shares no factor with the page size, so the samples fall on
        // varying offsets within the pages.
        for (size_t i = 0; i < 100 * kPage; i += 509)
            ASSERT_EQ(item[i], 0);
    }
}

TEST_F(HeapDecommitTest, BlockTheSystemWillNotDecommitLeavesTheBookkeeping)
{
    freeSeparatedRuns(3);
    const uint64_t described = describedPages();
    {
        // The fault ends with this block, so the allocation further down runs against a working
        // system.
        host::FaultyVirtualMemory vm;
        vm.decommitsFail = true;
        heap->decommit();
    }
    EXPECT_EQ(heap->decommittedPages(), 0u);
    // Pages that could not be given back vanish from both the allocated count and the free lists;
    // they are not reported as decommitted.
    const uint64_t lost = described - describedPages();
    EXPECT_GT(lost, 0u);
    // What remains still serves requests.
    void* item = heap->alloc(120);
    ASSERT_NE(item, nullptr);
    std::memset(item, 1, 120 * kPage);
    heap->free(item);
}

} // namespace
} // namespace TVgc
