/*
 * Checks how the heap obtains memory: the layout after start-up, growth inside the reserved
 * region, separate regions for large requests, and moving the block table. A helper first uses up
 * the free blocks so that the next request has to grow the heap. The later cases inject system
 * failures through a fault object and expect either null or an abort, depending on whether the
 * caller may fail.
 */
#include "HeapFixture.h"

#include <cstring>

#include "host/FaultyVirtualMemory.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

class HeapExpansionTest : public HeapFixture {
protected:
    int regionCount()
    {
        int count = 0;
        for (const HeapRegion* region = partition().newestRegion(); region; region = region->prev)
            ++count;
        return count;
    }

    // Takes every free page, so the next request must grow the heap.
    void exhaustFreeBlocks()
    {
        for (int list = HeapPartition::kNumFreeLists - 1; list >= 0; --list) {
            // Asks for exactly the size of the front block with no flags, so the request consumes
            // that block and may not expand the heap. The list is read anew each time because the
            // allocation changes it.
            while (!freeList(list).empty())
                heap->alloc(freeList(list).front()->size, 0);
        }
    }
};

TEST_F(HeapExpansionTest, FirstExpansionReservesSixteenMegabytesAndCommitsTheInitialSize)
{
    const HeapRegion* region = partition().newestRegion();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->prev, nullptr);
    // With 4 KB pages, 4096 reserved pages are 16 MB, of which 512 pages, or 2 MB, are committed.
    EXPECT_EQ(static_cast<size_t>(region->reserveTop - region->baseAddr), 4096 * kPage);
    EXPECT_EQ(static_cast<size_t>(region->commitTop - region->baseAddr), 512 * kPage);
    EXPECT_EQ(region->blockId, 0u);

    // 512 committed pages need 512 descriptors plus one sentinel, hence 513. The table itself lies
    // at the start of the region and takes its pages from it.
    const uint64_t tablePages = tablePagesFor(513);
    EXPECT_EQ(partition().numBlocks(), 513u);
    EXPECT_EQ(reinterpret_cast<const char*>(partition().blocks()), region->baseAddr);
    EXPECT_EQ(partition().regionPages(), 1u);
    // The used pages are those of the table and one page for region records.
    EXPECT_EQ(heap->allocatedPages(), tablePages + 1);

    std::vector<const BlockDescriptor*> rest = freeList(29);
    ASSERT_EQ(rest.size(), 1u);
    // Everything else forms a single free block: if the table took 5 pages, it would have 512 - 5
    // - 1 = 506.
    EXPECT_EQ(rest[0]->size, 512 - tablePages - 1);
    EXPECT_EQ(freeListPages(), rest[0]->size);
    EXPECT_TRUE(rest[0]->committed);
    EXPECT_FALSE(rest[0]->dirty);
}

TEST_F(HeapExpansionTest, GrowthCommitsInPlaceAndContinuesTheAddressRun)
{
    exhaustFreeBlocks();
    const HeapRegion* region = partition().newestRegion();
    // Copied before the allocation, because the region's commitTop moves with the growth.
    char* oldTop = region->commitTop;
    char* item = static_cast<char*>(heap->alloc(40));
    EXPECT_EQ(regionCount(), 1);
    EXPECT_EQ(item, oldTop);
    // The request needs 40 pages, but the heap commits 64 at once.
    EXPECT_EQ(region->commitTop, oldTop + 64 * kPage);
    EXPECT_NE(descriptorOf(item)->sizePrevious, 0u) << "the new pages continue the old run";
}

TEST_F(HeapExpansionTest, RequestOf256PagesWithoutAFreeBlockIsItsOwnRegion)
{
    exhaustFreeBlocks();
    // Remembered to show later that a region of its own adds no entries to the block table.
    const uint64_t tableLength = partition().numBlocks();
    void* item = heap->alloc(256);
    ASSERT_NE(item, nullptr);
    const HeapRegion* region = partition().newestRegion();
    EXPECT_TRUE(region->isLargeAllocation());
    // Such a region has no block descriptor; its size must come from the region instead.
    EXPECT_EQ(descriptorOf(item), nullptr);
    EXPECT_EQ(heap->size(item), 256u);
    EXPECT_EQ(heap->largePages(), 256u);
    EXPECT_EQ(regionCount(), 2);

    heap->free(item);
    EXPECT_EQ(regionCount(), 1);
    EXPECT_EQ(heap->largePages(), 0u);
    EXPECT_EQ(partition().numBlocks(), tableLength);
}

TEST_F(HeapExpansionTest, GrowthAfterALargeAllocationTakesANewRegion)
{
    exhaustFreeBlocks();
    // Becomes the newest region and cannot be extended for ordinary blocks, which forces the next
    // growth into another one.
    void* large = heap->alloc(300);
    char* item = static_cast<char*>(heap->alloc(10));
    const HeapRegion* region = partition().regionFor(item);
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(region->isLargeAllocation());
    EXPECT_EQ(descriptorOf(item)->baseAddr, item);
    // Removes a region from the middle of the chain. The descriptor lookup for the newer region
    // has to give the same answer afterwards.
    heap->free(large);
    EXPECT_EQ(descriptorOf(item)->baseAddr, item);
}

TEST_F(HeapExpansionTest, TableMovesWhenTheGrowthNoLongerFitsItsBlock)
{
    exhaustFreeBlocks();
    // Kept only for comparison; the old table must not be read once the growth has replaced it.
    const BlockDescriptor* oldTable = partition().blocks();
    char* item = static_cast<char*>(heap->alloc(200));
    EXPECT_NE(partition().blocks(), oldTable);
    EXPECT_EQ(heap->size(item), 200u);
    // The extra 1 is the sentinel, which numBlocks() counts although it describes no page. The sum
    // also shows that the old table's pages were not lost in the move.
    EXPECT_EQ(heap->allocatedPages() + freeListPages() + 1, partition().numBlocks())
        << "every described page is either allocated or free (one sentinel)";
}

TEST(HeapInitialExpansionTest, ASystemWithoutAddressSpaceStopsTheStartWithTheReason)
{
    EXPECT_DEATH(
        {
            razuvez::setPrintHook([](const char* text) { std::fputs(text, stderr); });
            host::FaultyVirtualMemory vm;
            vm.addressSpaceExhausted = true;
            GCHeap::init(HeapSettings{});
        },
        "error: failed to create initial heap: 1 0\nerror: out of memory\n");
}

// A block whose pages the system refuses to commit again must not be handed out.
class HeapRecommitTest : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings custom;
        // Lowers the floor so that decommit() can give back most of the freed run.
        custom.initialSize = 32;
        return custom;
    }

    // Frees a large run and gives most of it back to the system; answers a
    // request size that only a decommitted block can serve.
    uint64_t decommitMostOfTheHeap()
    {
        void* run = heap->alloc(200);
        // A page in use behind the run keeps it from merging with later free pages.
        heap->alloc(1);
        heap->free(run);
        heap->decommit();
        EXPECT_GT(heap->decommittedPages(), 0u);
        uint64_t largestCommitted = 0;
        for (int list = 0; list < HeapPartition::kNumFreeLists; ++list) {
            for (const BlockDescriptor* block : freeList(list)) {
                if (block->committed && block->size > largestCommitted)
                    largestCommitted = block->size;
            }
        }
        // One page more than the largest committed block: if that had 56 pages, the answer is 57,
        // too many for any committed block on the lists.
        return largestCommitted + 1;
    }
};

TEST_F(HeapRecommitTest, RefusedCommitAnswersNullWhenTheCallerMayFail)
{
    const uint64_t pages = decommitMostOfTheHeap();
    const size_t decommitted = heap->decommittedPages();
    const size_t allocated = heap->allocatedPages();
    {
        host::FaultyVirtualMemory vm;
        // The very first commit fails, so the request can neither recommit a block nor grow the
        // heap.
        vm.commitsBeforeFailure = 0;
        EXPECT_EQ(heap->alloc(pages, GCHeap::kExpand | GCHeap::kCanFail), nullptr);
        // Confirms that the null came from a refused commit and not from a request that was turned
        // down earlier.
        EXPECT_GT(vm.commits, 0);
    }
    // The failed attempt must leave both counters as they were, with the block still listed as
    // decommitted.
    EXPECT_EQ(heap->decommittedPages(), decommitted);
    EXPECT_EQ(heap->allocatedPages(), allocated);

    // The fault object is gone, so the same request now succeeds. The fill below touches every
    // page and would crash if one were still uncommitted.
    char* item = static_cast<char*>(heap->alloc(pages, GCHeap::kExpand | GCHeap::kZero));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(descriptorOf(item)->committed);
    std::memset(item, 1, pages * kPage);
}

TEST_F(HeapRecommitTest, RefusedCommitAbortsWhenTheCallerMayNotFail)
{
    const uint64_t pages = decommitMostOfTheHeap();
    volatile bool jumped = false;
    {
        host::FaultyVirtualMemory vm;
        vm.commitsBeforeFailure = 0;
        // Declared after the fault object, and both outside the setjmp branch, so the jump skips
        // neither destructor and normal commits return at the end of the block.
        HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) == 0)
            heap->alloc(pages);
        else
            jumped = true;
    }
    EXPECT_TRUE(jumped);
}

} // namespace
} // namespace TVgc
