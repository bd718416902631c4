/*
 * Checks which listeners the heap asks for memory and in what order. Three listeners each release
 * 11 pages of external pressure per call, and the counts of calls they recorded show how far a
 * request went. The heap remembers where the last request stopped, so the counts depend on the
 * order of requests within a test.
 */
#include "HeapFixture.h"

namespace TVgc {
namespace {

using Call = RecordingListener::Call;

class HeapRecoveryTest : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings custom;
        custom.returnMemory = false;
        return custom;
    }

    void SetUp() override
    {
        HeapFixture::SetUp();
        // Gives the listeners pressure to release; 1000 pages outlast all the calls made in a
        // test.
        heap->addExternalPressure(1000 * kPage);
        for (RecordingListener& listener : listeners) {
            // One page more than the 10-page requests below, because a request is met when more
            // than its amount is freed.
            listener.heldPages = 11;
            listener.onFreeRequest = releasePages;
            heap->addOOMListener(&listener);
        }
    }

    static void releasePages(RecordingListener& self)
    {
        GCHeap::instance()->removeExternalPressure(self.heldPages * kPage);
    }

    std::vector<size_t> callCounts()
    {
        std::vector<size_t> counts;
        for (RecordingListener& listener : listeners)
            counts.push_back(listener.calls.size());
        return counts;
    }

    // The listeners are never unregistered here. As members they outlive the heap, which TearDown
    // destroys before the fixture goes.
    RecordingListener listeners[3];
};

TEST_F(HeapRecoveryTest, RequestsGoRoundTheListenersInTurn)
{
    heap->requestFreeMemory(10 * kPage);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 0, 0}));
    heap->requestFreeMemory(10 * kPage);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 1, 0}));
    // The third request reaches the last listener and the fourth wraps round to the first.
    heap->requestFreeMemory(10 * kPage);
    heap->requestFreeMemory(10 * kPage);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{2, 1, 1}));
}

TEST_F(HeapRecoveryTest, ARequestThatOneListenerCannotMeetAsksTheNext)
{
    // The first listener's 11 pages fall short of 15; with the second the sum is 22.
    heap->requestFreeMemory(15 * kPage);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 1, 0}));
}

TEST_F(HeapRecoveryTest, AsMuchAsPossibleAsksEveryListener)
{
    heap->requestFreeMemory(0xffffffff);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 1, 1}));
    for (RecordingListener& listener : listeners)
        EXPECT_EQ(listener.calls.front(), (Call{kFreeMemoryIfPossible, kFreeMemoryIfPossible}));
}

TEST_F(HeapRecoveryTest, AListenerThatRemovesItselfWhileNotifiedLetsTheOthersHearIt)
{
    // The removal replaces the first listener's release, so its count stays at 1 in the second
    // round while the others reach 2.
    listeners[0].onFreeRequest = [](RecordingListener& self) { GCHeap::instance()->removeOOMListener(&self); };
    heap->requestFreeMemory(0xffffffff);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 1, 1}));
    heap->requestFreeMemory(0xffffffff);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 2, 2}));
}

TEST_F(HeapRecoveryTest, FailedSystemAllocationAsksForItsPagesAndOneMore)
{
    heap->systemAllocFailed(20 * kPage, 0);
    EXPECT_EQ(callCounts(), (std::vector<size_t>{1, 1, 0})) << "21 pages: the second listener's 22 are more";
}

} // namespace
} // namespace TVgc
