/*
 * Checks page runs as they are allocated, freed and merged. One parameterised case frees two
 * neighbours in either order and inspects the resulting descriptor; the others look at zeroing,
 * page accounting and a request that may not grow the heap.
 */
#include "HeapFixture.h"

#include <cstring>

namespace TVgc {
namespace {

class HeapCoalescingTest : public HeapFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(HeapCoalescingTest, AdjacentFreedRunsBecomeOneBlockAndTheNextKnowsItsSize)
{
    const bool lowerFirst = GetParam();
    char* lower = static_cast<char*>(heap->alloc(3));
    char* upper = static_cast<char*>(heap->alloc(5));
    // Stays in use so that the freed pair cannot merge with the free pages behind it. Its
    // descriptor also shows whether the size of the preceding block was updated.
    char* guard = static_cast<char*>(heap->alloc(1));
    ASSERT_EQ(upper, lower + 3 * kPage);
    ASSERT_EQ(guard, upper + 5 * kPage);

    heap->free(lowerFirst ? lower : upper);
    heap->free(lowerFirst ? upper : lower);

    const BlockDescriptor* merged = descriptorOf(lower);
    EXPECT_TRUE(merged->isFree());
    EXPECT_EQ(merged->size, 8u);
    EXPECT_EQ(descriptorOf(guard)->sizePrevious, 8u);
    // The merged block has 3 + 5 = 8 pages and belongs in list 7; the pieces must not linger as
    // entries of their own.
    EXPECT_EQ(freeList(7).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, HeapCoalescingTest, ::testing::Bool());

class HeapRunTest : public HeapFixture {};

TEST_F(HeapRunTest, FreedRunsComeBackZeroedWhenZeroIsAsked)
{
    char* item = static_cast<char*>(heap->alloc(4));
    // Dirties the run first, otherwise zeroes left from fresh pages would let the check pass
    // without any clearing.
    std::memset(item, 0xab, 4 * kPage);
    heap->free(item);
    char* again = static_cast<char*>(heap->alloc(4, GCHeap::kExpand | GCHeap::kZero));
    ASSERT_EQ(again, item);
    for (size_t i = 0; i < 4 * kPage; ++i)
        ASSERT_EQ(again[i], 0) << "byte " << i;
}

TEST_F(HeapRunTest, AllocationCountsPagesAndFreeGivesThemBack)
{
    const size_t before = heap->allocatedPages();
    void* item = heap->alloc(9);
    EXPECT_EQ(heap->allocatedPages(), before + 9);
    EXPECT_EQ(heap->size(item), 9u);
    heap->free(item);
    EXPECT_EQ(heap->allocatedPages(), before);
}

TEST_F(HeapRunTest, WithoutExpandAnUnmetRequestFailsQuietly)
{
    // The flags leave out kExpand, so the heap may not grow for this request and must answer null
    // instead of aborting.
    EXPECT_EQ(heap->alloc(100000, GCHeap::kCanFail), nullptr);
}

} // namespace
} // namespace TVgc
