/*
 * Lets one thread give up the collector while it blocks, and a second thread collect in the
 * meantime. runWithStackRoot calls waitForWorker, whose worker takes the collector, sweeps and
 * notes what it saw in Blocked. Afterwards the first thread must own the collector again, with its
 * scope and frame as before.
 */
#include <gtest/gtest.h>

#include <thread>

#include "OwnedGCFixture.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/ScratchSegmentRoot.h"

namespace TVgc {
namespace {

class GCRunWithStackRootTest : public OwnedGCFixture {};

struct Blocked {
    GC* gc;
    void* heldOnlyByTheBlockedStack;
    bool secondThreadTookIt = false;
    bool survivedItsCollection = false;
    bool stackWasListedForTheReaper = false;
};

// What the player does while it waits for a worker: the worker uses the collector.
void waitForWorker(void* argument)
{
    Blocked* blocked = static_cast<Blocked*>(argument);
    std::thread worker([blocked] {
        HeapEntryFrame frame;
        GCThreadScope scope(blocked->gc);
        blocked->secondThreadTookIt = scope.collector() == blocked->gc;
        blocked->stackWasListedForTheReaper = blocked->gc->scratchSegments() != nullptr;
        blocked->gc->collect(false, true);
        const uint8_t bits = *GC::bitsOf(blocked->heldOnlyByTheBlockedStack);
        // An item counts as free only if every bit of FreeItem is set, hence the comparison with
        // the whole mask.
        blocked->survivedItsCollection = (bits & ObjectBits::FreeItem) != ObjectBits::FreeItem;
    });
    // The join keeps the blocked frames in place during the collection, and makes the worker's
    // writes to Blocked visible to the test.
    worker.join();
}

TEST_F(GCRunWithStackRootTest, OtherThreadCollectsWhileTheBlockedStackKeepsItsObjects)
{
    GCThreadScope scope(gc);
    // Volatile, so the pointer really is stored in this stack frame.
    void* volatile local = gc->allocate(64, GC::ContainsPointers);
    Blocked blocked{gc, local};
    const uint32_t sweeps = gc->sweepCount();

    gc->runWithStackRoot(waitForWorker, &blocked);

    EXPECT_TRUE(blocked.secondThreadTookIt);
    EXPECT_TRUE(blocked.stackWasListedForTheReaper);
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_TRUE(blocked.survivedItsCollection);
    EXPECT_FALSE(isDead(local));
    EXPECT_TRUE(gc->isOwnedByCurrentThread()) << "the caller has the collector back";
    EXPECT_EQ(GC::currentCollector(), gc);
    EXPECT_EQ(gc->threadScope(), &scope);
    EXPECT_TRUE(frame->isTracked(&scope));
}

} // namespace
} // namespace TVgc
