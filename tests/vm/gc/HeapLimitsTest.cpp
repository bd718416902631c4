/*
 * Drives the heap over its soft and hard page limits and checks its status, what the listeners
 * hear and which requests are refused. The soft limit is crossed by real growth, the hard one
 * mostly by external pressure, which counts in the totals without any allocation. Listeners answer
 * a request by removing pressure, so the totals fall while the heap is still notifying them.
 */
#include "HeapFixture.h"

#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

using Call = RecordingListener::Call;

class HeapSoftLimitTest : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings custom;
        // The limit lies a little above the 512 pages a default heap starts with, so the status is
        // normal until the heap grows.
        custom.heapSoftLimit = 600;
        return custom;
    }
};

TEST_F(HeapSoftLimitTest, CrossingTheSoftLimitMovesTheStatusToTwoAndBackBelowIt)
{
    RecordingListener listener;
    heap->addOOMListener(&listener);
    // Taking the whole first block of the last list leaves no large free run there, so the next
    // 100 pages have to come from growth.
    void* fill = heap->alloc(freeList(29).front()->size);
    void* growth = heap->alloc(100);
    ASSERT_GT(heap->heapSize(), 600u);
    EXPECT_EQ(heap->status(), kMemorySoftLimitReached);

    heap->free(growth);
    heap->free(fill);
    // Freed pages still belong to the heap; it is the decommit that brings the size back under the
    // limit.
    heap->decommit();
    EXPECT_LE(heap->heapSize(), 600u);
    EXPECT_EQ(heap->status(), kMemoryNormal);
    const std::vector<Call> statusCalls = {{kMemoryNormal, kMemorySoftLimitReached},
                                           {kMemorySoftLimitReached, kMemoryNormal}};
    std::vector<Call> heard;
    // Requests to free memory may be heard as well, so they are dropped and just the status
    // changes are compared.
    for (const Call& call : listener.calls) {
        if (call.from != kFreeMemoryIfPossible)
            heard.push_back(call);
    }
    EXPECT_EQ(heard, statusCalls);
    heap->removeOOMListener(&listener);
}

TEST_F(HeapSoftLimitTest, MayFailRequestsGiveThePagesBackAtStatusTwo)
{
    heap->alloc(freeList(29).front()->size);
    heap->alloc(100);
    ASSERT_EQ(heap->status(), kMemorySoftLimitReached);
    // Compared again after the refusal to show that the failed request kept no page.
    const size_t allocated = heap->allocatedPages();
    EXPECT_EQ(heap->alloc(1, GCHeap::kExpand | GCHeap::kCanFail), nullptr);
    EXPECT_EQ(heap->allocatedPages(), allocated);
    EXPECT_NE(heap->alloc(1, GCHeap::kExpand), nullptr) << "a request that may not fail still succeeds";
}

class HeapHardLimitTest : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings custom;
        custom.heapLimit = 1000;
        custom.returnMemory = false;
        return custom;
    }

    // The target must not lie below the current total, because the unsigned subtraction would wrap
    // to a huge pressure.
    void pressTo(size_t totalPages) { heap->addExternalPressure((totalPages - heap->heapSizeWithPressure()) * kPage); }

    static void releasePages(RecordingListener& self)
    {
        // The hook is a plain function pointer without a fixture, so the heap is reached through
        // its instance.
        GCHeap::instance()->removeExternalPressure(self.heldPages * kPage);
    }
};

TEST_F(HeapHardLimitTest, CrossingAsksTheListenersForTheOverageAndATenthOfTheLimit)
{
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    first.heldPages = 150;
    first.onFreeRequest = releasePages;
    second.heldPages = 1;
    second.onFreeRequest = releasePages;
    heap->addOOMListener(&first);
    heap->addOOMListener(&second);
    heap->addOOMListener(&third);

    pressTo(1050);  // overage 50 + 100: the first listener's 150 pages are not more than that

    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    // After the second listener 151 pages are free, more than the 150 asked for, so the round ends
    // before the third.
    EXPECT_TRUE(third.calls.empty());
    EXPECT_EQ(heap->heapSizeWithPressure(), 1050u - 151u);
    EXPECT_EQ(heap->status(), kMemoryNormal);
    heap->removeOOMListener(&first);
    heap->removeOOMListener(&second);
    heap->removeOOMListener(&third);
}

TEST_F(HeapHardLimitTest, StillAboveTheLimitAfterTheListenersTheHeapAborts)
{
    RecordingListener listener;
    heap->addOOMListener(&listener);
    // Changed between setjmp and the jump back, a local that is not volatile would have an
    // indeterminate value afterwards.
    volatile bool jumped = false;
    {
        // The inner block ends the frame's life before the instance is checked below, while the
        // status is still read with the frame in place.
        HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) == 0)
            pressTo(1001);
        else
            jumped = true;
        EXPECT_EQ(heap->status(), kMemoryAbort);
    }
    EXPECT_TRUE(jumped);
    EXPECT_EQ(GCHeap::instance(), nullptr) << "the last frame to leave an aborted heap destroys it";
    const std::vector<Call> expected = {{kFreeMemoryIfPossible, kFreeMemoryIfPossible}, {kMemoryAbort, kMemoryAbort}};
    EXPECT_EQ(listener.calls, expected);
}

TEST_F(HeapHardLimitTest, GrowthThatWouldCrossTheLimitFails)
{
    EXPECT_EQ(heap->alloc(600, GCHeap::kExpand | GCHeap::kCanFail), nullptr);
    EXPECT_LE(heap->heapSize(), 1000u);
}

class HeapExternalPressureTest : public HeapFixture {};

TEST_F(HeapExternalPressureTest, PressureCountsInThePageTotalsAndNeverWrapsBelowZero)
{
    const size_t base = heap->heapSizeWithPressure();
    // The five odd bytes do not make a page, so the total rises by 10. Removing 20 pages then
    // takes more than was added and has to stop at zero.
    heap->addExternalPressure(10 * kPage + 5);
    EXPECT_EQ(heap->heapSizeWithPressure(), base + 10);
    heap->removeExternalPressure(20 * kPage);
    EXPECT_EQ(heap->externalPressureBytes(), 0u);
    EXPECT_EQ(heap->heapSizeWithPressure(), base);
}

} // namespace
} // namespace TVgc
