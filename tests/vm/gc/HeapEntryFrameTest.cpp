/*
 * Checks the bookkeeping of heap entry frames: which frame counts as the thread's current one,
 * which objects it tracks for an abort, and which collector is active. Further cases run without a
 * heap, or work directly on the entry lock and its one-time initialisation.
 */
#include "HeapFixture.h"

#include "vm/gc/AbortUnwindObject.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

class Tracked : public AbortUnwindObject {
public:
    void unwind() override {}
};

class HeapEntryFrameTest : public HeapFixture {};

TEST_F(HeapEntryFrameTest, OnlyTheOutermostFrameOfAThreadEntersTheHeap)
{
    EXPECT_EQ(heap->currentFrame(), nullptr);
    {
        HeapEntryFrame outer;
        EXPECT_EQ(outer.heap(), heap);
        EXPECT_EQ(heap->currentFrame(), &outer);
        EXPECT_EQ(heap->enteredFrames(), 1);
        {
            HeapEntryFrame inner;
            // An inner frame has no heap of its own and only links back to the outer one, so
            // opening and closing it leaves the count at 1.
            EXPECT_EQ(inner.heap(), nullptr);
            EXPECT_EQ(inner.previous(), &outer);
            EXPECT_EQ(heap->currentFrame(), &outer);
            EXPECT_EQ(heap->enteredFrames(), 1);
        }
        EXPECT_EQ(heap->currentFrame(), &outer);
    }
    EXPECT_EQ(heap->currentFrame(), nullptr);
    EXPECT_EQ(heap->enteredFrames(), 0);
}

TEST_F(HeapEntryFrameTest, ForgettingAnObjectUnlinksItFromAnywhereInTheList)
{
    HeapEntryFrame frame;
    Tracked objects[3];
    for (Tracked& object : objects)
        frame.trackLock(&object);
    // Takes the middle element first and then the two that remain, so unlinking is tried with
    // neighbours on both sides, with one neighbour and on the last element.
    frame.forgetLock(&objects[1]);
    EXPECT_FALSE(frame.isTracked(&objects[1]));
    EXPECT_TRUE(frame.isTracked(&objects[0]));
    EXPECT_TRUE(frame.isTracked(&objects[2]));
    frame.forgetLock(&objects[2]);
    frame.forgetLock(&objects[0]);
    EXPECT_FALSE(frame.isTracked(&objects[0]));
    // An object that was forgotten can be tracked again, so unlinking must leave it reusable.
    frame.trackLock(&objects[1]);
    EXPECT_TRUE(frame.isTracked(&objects[1]));
    frame.forgetLock(&objects[1]);
}

TEST_F(HeapEntryFrameTest, RemovingACollectorClearsItAsTheThreadsActiveCollector)
{
    HeapEntryFrame frame;
    // The address serves purely as a distinct non-null pointer. The visitor ignores it and just
    // counts, so no collector has to be built.
    GC* collector = reinterpret_cast<GC*>(&frame);
    heap->addCollector(collector);
    frame.setActiveCollector(collector);
    int visited = 0;
    heap->visitCollectors([](GC*, void* count) { ++*static_cast<int*>(count); }, &visited);
    EXPECT_EQ(visited, 1);
    heap->removeCollector(collector);
    EXPECT_EQ(frame.activeCollector(), nullptr);
    visited = 0;
    heap->visitCollectors([](GC*, void* count) { ++*static_cast<int*>(count); }, &visited);
    EXPECT_EQ(visited, 0);
}

TEST(HeapEntryWithoutHeapTest, NoHeapRefusesEntryAndFramesStayInert)
{
    // Plain TEST without the heap fixture: the case needs a process in which no heap instance
    // exists.
    ASSERT_EQ(GCHeap::instance(), nullptr);
    EXPECT_TRUE(GCHeap::entryRefused());
    HeapEntryFrame frame;
    EXPECT_EQ(frame.heap(), nullptr);
}

TEST(HeapEntryLockTest, InitialisationHappensOnceUntilReset)
{
    initEntryLock();
    EXPECT_TRUE(entryLockInitialized());
    // Held across the second initialisation, which would release the lock if it set it up afresh.
    entryLock().lock();
    initEntryLock();
    EXPECT_TRUE(entryLock().isHeld()) << "a later initialisation leaves the lock alone";
    resetEntryLock();
    EXPECT_FALSE(entryLockInitialized());
    EXPECT_FALSE(entryLock().isHeld());
    // Leaves the lock initialised again for whatever runs later in the process.
    initEntryLock();
}

} // namespace
} // namespace TVgc
