/*
 * Checks an allocator that hands out items of one size from page-sized blocks. A block with room
 * is on a list, leaves it when full, returns to its head when an item is freed, and goes back to
 * the heap with its last item. The tests watch this through block counts, the heap's page count
 * and the addresses returned, so the order of frees matters in several of them.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FixedMallocFixture.h"
#include "vm/gc/FixedAlloc.h"
#include "vm/gc/FixedBlock.h"

namespace TVgc {
namespace {

using FixedAllocTest = FixedMallocFixture;

TEST_F(FixedAllocTest, LastBumpItemFillsTheBlockAndAFreeBringsItBack)
{
    FixedAlloc alloc(8, heap);
    std::vector<void*> first;
    // 504 items of 8 bytes take 4032 bytes of a 4096-byte page, which leaves 64 outside the item
    // area.
    for (int i = 0; i < 504; ++i)
        first.push_back(alloc.alloc());
    EXPECT_EQ(alloc.blockCount(), 1u);
    FixedBlock* block = FixedBlock::of(first[0]);
    EXPECT_EQ(block->numAlloc, 504);
    // A null nextItem means that no untouched item is left to hand out.
    EXPECT_EQ(block->nextItem, nullptr);
    EXPECT_EQ(FixedBlock::of(first[503]), block);

    void* second = alloc.alloc();  // the full block left the list of blocks with room
    EXPECT_NE(FixedBlock::of(second), block);
    EXPECT_EQ(alloc.blockCount(), 2u);

    alloc.free(first[100]);  // the first block goes back to the head of the list
    EXPECT_EQ(alloc.alloc(), first[100]);

    for (void* p : first)
        alloc.free(p);
    alloc.free(second);
    EXPECT_EQ(alloc.blockCount(), 0u);
}

TEST_F(FixedAllocTest, FreeingTheLastItemReturnsThePageAtOnce)
{
    const size_t before = heap->allocatedPages();
    FixedAlloc alloc(48, heap);
    void* a = alloc.alloc();
    void* b = alloc.alloc();
    EXPECT_EQ(heap->allocatedPages(), before + 1);
    alloc.free(a);
    EXPECT_EQ(alloc.blockCount(), 1u);
    alloc.free(b);
    EXPECT_EQ(alloc.blockCount(), 0u);
    EXPECT_EQ(heap->allocatedPages(), before);
}

TEST_F(FixedAllocTest, ItemsAreDistinctAndReusedLastFreedFirst)
{
    FixedAlloc alloc(2016, heap);
    std::set<void*> seen;
    std::vector<void*> items;
    // Items 0 and 1 share the first page, 2 and 3 the second, 4 and 5 the third, and item 6 is
    // alone on the fourth.
    for (int i = 0; i < 7; ++i) {
        void* p = alloc.alloc();
        EXPECT_TRUE(seen.insert(p).second);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        items.push_back(p);
    }
    EXPECT_EQ(alloc.blockCount(), 4u);  // two items per page
    // Items 2 and 4 lie in different full blocks. Each free puts its block at the head of the
    // list, so the block of item 4 serves first, becomes full again and leaves item 2's block
    // next.
    alloc.free(items[2]);
    alloc.free(items[4]);
    EXPECT_EQ(alloc.alloc(), items[4]);
    EXPECT_EQ(alloc.alloc(), items[2]);
    for (void* p : items)
        alloc.free(p);
    EXPECT_EQ(alloc.blockCount(), 0u);
}

class FixedAllocClearTest : public FixedAllocTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FixedAllocClearTest, FreedItemIsClearedBehindItsFreeListLinkAndNoFurther)
{
    const uint32_t size = GetParam();
    FixedAlloc alloc(size, heap);
    unsigned char* before = static_cast<unsigned char*>(alloc.alloc());
    unsigned char* item = static_cast<unsigned char*>(alloc.alloc());
    unsigned char* after = static_cast<unsigned char*>(alloc.alloc());  // the third lies on another page for 2016
    for (unsigned char* p : {before, item, after})
        std::memset(p, 0xee, size);
    alloc.free(item);
    // The first pointer-sized bytes hold the free-list link and are skipped. With 8-byte pointers,
    // the 8-byte case therefore has nothing to check here.
    for (uint32_t i = sizeof(void*); i < size; ++i)
        ASSERT_EQ(item[i], 0) << "byte " << i;
    // The bytes of the neighbours that lie nearest to the freed item must keep their fill, or the
    // clearing ran past its bounds.
    EXPECT_EQ(before[size - 1], 0xee);
    EXPECT_EQ(after[0], 0xee);
    alloc.free(before);
    alloc.free(after);
}

INSTANTIATE_TEST_SUITE_P(ItemSizes, FixedAllocClearTest, ::testing::Values(8u, 16u, 24u, 248u, 256u, 264u, 2016u),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

TEST_F(FixedAllocTest, DestructorGivesEveryBlockBack)
{
    const size_t before = heap->allocatedPages();
    {
        FixedAlloc alloc(1344, heap);
        for (int i = 0; i < 10; ++i)
            alloc.alloc();
        // Three items of 1344 bytes fit on a page, so ten need four pages. None is freed by hand,
        // which leaves all four to the destructor.
        EXPECT_EQ(heap->allocatedPages(), before + 4);
    }
    EXPECT_EQ(heap->allocatedPages(), before);
}

TEST_F(FixedAllocTest, FindBeginningCoversOnlyTheItemArea)
{
    FixedAlloc alloc(48, heap);
    char* item = static_cast<char*>(alloc.alloc());
    FixedBlock* block = FixedBlock::of(item);
    // 84 items of 48 bytes end 4032 bytes into the item area; what follows on the page belongs to
    // no item.
    const char* areaEnd = block->items() + 84 * 48;

    EXPECT_EQ(alloc.findBeginning(item + 10), item);
    // The last slot resolves to its beginning although just one item of the block has been handed
    // out.
    EXPECT_EQ(alloc.findBeginning(areaEnd - 1), areaEnd - 48);
    EXPECT_EQ(alloc.findBeginning(reinterpret_cast<char*>(block) + 8), nullptr);  // header
    EXPECT_EQ(alloc.findBeginning(areaEnd), nullptr);                              // tail slack
    int local = 0;
    EXPECT_EQ(alloc.findBeginning(&local), nullptr);
    alloc.free(item);
}

TEST_F(FixedAllocTest, CanFailAllocationReturnsNullWhenTheHeapIsFull)
{
    // With the limit at the present size the heap cannot grow, so the loop ends once the pages it
    // already has are used up.
    heap->mutableSettings().heapLimit = heap->heapSize();
    FixedAlloc alloc(8, heap);
    std::vector<void*> items;
    while (void* p = alloc.alloc(FixedAlloc::kCanFail))
        items.push_back(p);
    EXPECT_FALSE(items.empty());
    for (void* p : items)
        alloc.free(p);
    EXPECT_EQ(alloc.blockCount(), 0u);
}

} // namespace
} // namespace TVgc
