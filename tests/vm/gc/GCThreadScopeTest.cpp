/*
 * Exercises how a thread takes and releases a collector through a stack scope, and how that
 * changes the thread's current collector, the ownership and the attached core's stack base. The
 * tests run inside the heap entry frame of the main thread; helper threads open a frame of their
 * own before they make a scope. Cases cover nesting, a second collector, contention between
 * threads, an unwind in the middle of a mark, a queued collection and a collector deleted within
 * its scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "OwnedGCFixture.h"
#include "vm/gc/AttachedCore.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

class GCThreadScopeTest : public OwnedGCFixture {};

// Runs the body on a thread of its own, inside a heap entry frame.
template <typename Body>
void onOtherThread(Body body)
{
    std::thread thread([&] {
        HeapEntryFrame frame;
        body();
    });
    // Joining before returning lets the body capture the caller's locals by reference, and lets
    // the caller read the results without further synchronisation.
    thread.join();
}

TEST_F(GCThreadScopeTest, ScopeTakesTheCollectorAndGivesItBack)
{
    EXPECT_EQ(GC::currentCollector(), nullptr);
    {
        GCThreadScope scope(gc);
        EXPECT_EQ(scope.collector(), gc);
        EXPECT_EQ(GC::currentCollector(), gc);
        EXPECT_TRUE(gc->isOwnedByCurrentThread());
        EXPECT_EQ(gc->threadScope(), &scope);
        EXPECT_TRUE(frame->isTracked(&scope)) << "an abort must find the scope";
        {
            // A scope whose collector is already current holds null, so its end must leave the
            // ownership to the outer scope.
            GCThreadScope nested(gc);
            EXPECT_EQ(nested.collector(), nullptr) << "the thread's current collector is not taken again";
        }
        EXPECT_TRUE(gc->isOwnedByCurrentThread());
    }
    EXPECT_EQ(GC::currentCollector(), nullptr);
    EXPECT_FALSE(gc->isOwnedByCurrentThread());
    EXPECT_EQ(gc->threadScope(), nullptr);
}

TEST_F(GCThreadScopeTest, ScopeForAnotherCollectorRestoresThePreviousOneAfterwards)
{
    GC* other = new GC(heap, collectorSettings());
    {
        GCThreadScope outer(gc);
        {
            GCThreadScope inner(other);
            EXPECT_EQ(inner.previousCollector(), gc);
            EXPECT_EQ(GC::currentCollector(), other);
            {
                // The thread owns gc, but other is current, so unlike a directly nested scope this
                // one does take gc, and its end puts other back.
                GCThreadScope again(gc);
                EXPECT_EQ(again.collector(), gc) << "taken again, nested, by its owner";
                EXPECT_EQ(GC::currentCollector(), gc);
            }
            EXPECT_EQ(GC::currentCollector(), other);
            EXPECT_TRUE(gc->isOwnedByCurrentThread());
        }
        EXPECT_EQ(GC::currentCollector(), gc);
        EXPECT_FALSE(other->isOwnedByCurrentThread());
    }
    delete other;
}

TEST_F(GCThreadScopeTest, TryOnlyScopeTakesNothingWhileAnotherThreadOwnsTheCollector)
{
    GCThreadScope scope(gc);
    bool tookIt = true;
    onOtherThread([&] {
        // The second argument makes the attempt give up instead of waiting. A waiting scope would
        // deadlock here, since the main thread holds gc while it joins this thread.
        GCThreadScope attempt(gc, true);
        tookIt = attempt.collector() != nullptr;
    });
    EXPECT_FALSE(tookIt);
    EXPECT_TRUE(gc->isOwnedByCurrentThread());
}

TEST_F(GCThreadScopeTest, SecondThreadWaitsUntilTheOwnerLetsGo)
{
    std::atomic<bool> released{false};
    std::atomic<bool> waiting{false};
    bool sawRelease = false;
    auto scope = std::make_unique<GCThreadScope>(gc);
    std::thread thread([&] {
        HeapEntryFrame threadFrame;
        // Set before the blocking constructor, so it tells the main thread that the attempt is
        // near, not that it has blocked. The final check holds in either case.
        waiting = true;
        GCThreadScope taken(gc);
        sawRelease = released;
        EXPECT_TRUE(gc->isOwnedByCurrentThread());
    });
    while (!waiting)
        std::this_thread::yield();
    // Must precede the reset: the other thread reads the flag after it got the collector, so
    // reading false would mean that it got in while the first scope still held it.
    released = true;
    scope.reset();
    thread.join();
    EXPECT_TRUE(sawRelease);
    EXPECT_FALSE(gc->isOwnedByCurrentThread());
}

TEST_F(GCThreadScopeTest, UnwindAfterAnAbortDropsTheCollectionAndReleasesTheCollector)
{
    void* slots[2] = {};
    GCRoot root(gc, slots, sizeof slots);
    slots[0] = gc->allocate(40, GC::ContainsPointers);
    {
        GCThreadScope scope(gc);
        gc->startIncrementalMark();
        ASSERT_TRUE(gc->isMarking());
        // Called directly, as an abort would, with a mark in progress. The scope object stays
        // alive, so its destructor still runs later and must find nothing to release.
        scope.unwind();
        EXPECT_FALSE(gc->isMarking());
        EXPECT_FALSE(gc->isOwnedByCurrentThread());
        EXPECT_EQ(GC::currentCollector(), nullptr);
        EXPECT_FALSE(frame->isTracked(&scope));
        EXPECT_FALSE(isMarked(slots[0])) << "the dropped mark left no marks behind";
        EXPECT_EQ(scope.collector(), nullptr) << "the scope's destructor has nothing left to do";
    }
    bool tookIt = false;
    onOtherThread([&] {
        GCThreadScope attempt(gc, true);
        tookIt = attempt.collector() == gc;
    });
    EXPECT_TRUE(tookIt) << "the next entry finds the collector usable";
    // Taken after the unwind, so the count checks one complete new collection. The object in the
    // rooted slot has to survive it.
    const uint32_t sweeps = gc->sweepCount();
    collectFromRootsOnly();
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_FALSE(isDead(slots[0]));
}

TEST_F(GCThreadScopeTest, QueuedFullCollectionRunsWhenAThreadTakesTheCollector)
{
    const uint32_t sweeps = gc->sweepCount();
    gc->policy().queueFullCollection();
    {
        GCThreadScope scope(gc);
        // Constructing the scope is enough to run the queued collection; no explicit collect call
        // is made.
        EXPECT_EQ(gc->sweepCount(), sweeps + 1);
        EXPECT_FALSE(gc->policy().fullCollectionQueued());
    }
    EXPECT_EQ(gc->sweepCount(), sweeps + 1) << "nothing queued on the way out";
}

class FakeCore : public AttachedCore {
public:
    void onFirstTryFrame() override
    {
        ++entries;
        // An address inside the core itself, different from the base set by the test, makes it
        // visible that the base was replaced on entry.
        base = &entries;
    }
    void* stackBase() const override { return base; }
    void setStackBase(void* newBase) override { base = newBase; }

    void* base = nullptr;
    int entries = 0;
};

TEST_F(GCThreadScopeTest, AttachedCoreFollowsTheOwningThreadAndGetsItsStackBaseBack)
{
    FakeCore core;
    int original = 0;
    core.base = &original;
    gc->setAttachedCore(&core);
    {
        GCThreadScope scope(gc);
        EXPECT_EQ(core.entries, 1);
        EXPECT_EQ(core.base, &core.entries);
        {
            GCThreadScope nested(gc);
        }
        EXPECT_EQ(core.entries, 1) << "only the outermost entry resets the stack base";
    }
    EXPECT_EQ(core.base, &original);
    // The core is a local of the test, so the collector has to let go of its pointer before the
    // core goes out of scope.
    gc->setAttachedCore(nullptr);
}

TEST_F(GCThreadScopeTest, CollectorDestroyedInsideItsScopeLeavesTheScopeNothingToDo)
{
    GC* other = new GC(heap, collectorSettings());
    {
        GCThreadScope scope(other);
        // Deleting the collector has to clear both the scope's pointer and the thread's current
        // collector, or the end of the scope would work on freed memory.
        delete other;
        EXPECT_EQ(scope.collector(), nullptr);
        EXPECT_EQ(GC::currentCollector(), nullptr);
    }
}

} // namespace
} // namespace TVgc
