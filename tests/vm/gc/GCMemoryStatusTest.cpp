/*
 * Counts sweeps around memory status notifications to pin down when the collector answers with a
 * full collection. Direct calls come from a thread that owns the collector, from one that does
 * not, and from a second thread while the first holds it. The last test goes through the page
 * heap's own request, which must end in the same sweep.
 */
#include <gtest/gtest.h>

#include <thread>

#include "OwnedGCFixture.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

class GCMemoryStatusTest : public OwnedGCFixture {};

TEST_F(GCMemoryStatusTest, RequestToFreeMemoryCollectsOnTheOwningThread)
{
    GCThreadScope scope(gc);
    const uint32_t sweeps = gc->sweepCount();
    gc->memoryStatusChange(kFreeMemoryIfPossible, kFreeMemoryIfPossible);
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_TRUE(gc->isOwnedByCurrentThread());
}

TEST_F(GCMemoryStatusTest, RequestOnAnotherThreadCollectsOnlyWhenTheCollectorIsFree)
{
    const uint32_t sweeps = gc->sweepCount();
    gc->memoryStatusChange(kFreeMemoryIfPossible, kFreeMemoryIfPossible);
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_FALSE(gc->isOwnedByCurrentThread()) << "taken for the collection only";

    // The scope holds the collector until after the join, so the other thread's request finds it
    // taken. A request that waited for the owner would keep join from returning.
    GCThreadScope scope(gc);
    std::thread other([this] {
        HeapEntryFrame otherFrame;
        gc->memoryStatusChange(kFreeMemoryIfPossible, kFreeMemoryIfPossible);
    });
    other.join();
    EXPECT_EQ(gc->sweepCount(), sweeps + 1) << "it did not wait for the owner";
}

TEST_F(GCMemoryStatusTest, OtherStatusChangesAreIgnored)
{
    const uint32_t sweeps = gc->sweepCount();
    for (uint32_t to : {kMemoryNormal, kMemorySoftLimitReached, kMemoryAbort})
        gc->memoryStatusChange(kMemoryNormal, to);
    EXPECT_EQ(gc->sweepCount(), sweeps);
}

TEST_F(GCMemoryStatusTest, PageHeapAsksTheCollectorToFreeMemory)
{
    const uint32_t sweeps = gc->sweepCount();
    heap->requestFreeMemory(64 * GCHeap::kBlockSize);
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
}

} // namespace
} // namespace TVgc
