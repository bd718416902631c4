/*
 * Reports dependent memory to a fresh collector by hand and compares three sets of books: the
 * collector's totals per kind, the policy's overall total, and the allocation budget that the same
 * bytes draw on.
 */
#include <gtest/gtest.h>

#include "GCFixture.h"

namespace TVgc {
namespace {

class GCDependentMemoryTest : public GCFixture {};

TEST_F(GCDependentMemoryTest, KindsZeroAndOneKeepTheirOwnTotals)
{
    gc->addDependentMemory(1000, 0);
    gc->addDependentMemory(300, 1);
    gc->addDependentMemory(50, 2);
    EXPECT_EQ(gc->dependentMemory(0), 1000u);
    EXPECT_EQ(gc->dependentMemory(1), 300u);
    EXPECT_EQ(gc->dependentMemory(2), 0u) << "other kinds keep no total of their own";
    // 1000 + 300 + 50: the overall total includes kind 2 although the collector reports 0 for it.
    EXPECT_EQ(gc->policy().dependentMemory(), 1350u);

    gc->removeDependentMemory(400, 0);
    gc->removeDependentMemory(50, 2);
    EXPECT_EQ(gc->dependentMemory(0), 600u);
    EXPECT_EQ(gc->policy().dependentMemory(), 900u);
}

TEST_F(GCDependentMemoryTest, DependentMemoryIsChargedLikeAllocationAndRefundedOnRemoval)
{
    const int32_t before = gc->policy().minorRemaining();
    gc->addDependentMemory(4096, 0);
    EXPECT_EQ(gc->policy().minorRemaining(), before - 4096);
    gc->removeDependentMemory(4096, 0);
    EXPECT_EQ(gc->policy().minorRemaining(), before);
}

TEST_F(GCDependentMemoryTest, OverdrawingTheBudgetRunsCollectionWorkAndTheHeapEstimateCountsIt)
{
    const int32_t remaining = gc->policy().minorRemaining();
    // One byte more than the budget holds is enough to start a mark, with no allocation made.
    gc->addDependentMemory(size_t(remaining) + 1, 1);
    EXPECT_TRUE(gc->isMarking());
    collectFromRootsOnly();
    EXPECT_GE(gc->policy().heapEstimate(), double(remaining) + 1);
}

} // namespace
} // namespace TVgc
