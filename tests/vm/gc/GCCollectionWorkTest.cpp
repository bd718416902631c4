/*
 * Checks when allocation makes the collector work and how much it does each time. The policy
 * grants a minor budget in bytes, allocations use it up, and the one that overdraws it starts a
 * mark, runs an increment or performs a full collection, depending on the collector mode. The
 * tests bring the budget to its edge with spendMinorBudget, allocate once more, and read the phase
 * and sweep counters. Others charge the budget directly, or request collections from inside a
 * sweep or reap.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GCFixture.h"
#include "RCTestObjects.h"
#include "vm/gc/GCEventListener.h"
#include "vm/gc/GCRoot.h"

namespace TVgc {
namespace {

// A collector with the default threshold (256 pages), in the mode of the test.
class GCCollectionWorkTest : public GCFixture {
protected:
    CollectorSettings collectorSettings() const override
    {
        CollectorSettings settings;
        settings.mode = mode;
        return settings;
    }

    // Allocates small objects until the next one would overdraw the minor budget.
    void spendMinorBudget()
    {
        // Stops with fewer than 8 bytes left, so the next 8-byte allocation is certain to overdraw
        // the budget.
        while (gc->policy().minorRemaining() >= 8)
            gc->allocate(8, 0);
    }

    void restartCollector(CollectorMode newMode)
    {
        // The mode has to be set before the new collector is built, because collectorSettings()
        // reads it. Objects and counters of the old collector are gone afterwards, so tests read
        // their starting values after this call.
        delete gc;
        mode = newMode;
        gc = new GC(heap, collectorSettings());
    }

    CollectorMode mode = CollectorMode::Incremental;
};

TEST_F(GCCollectionWorkTest, FirstMarkStartsAtTheAllocationThatOverdrawsTheFirstGrant)
{
    // Three fifths of the threshold, rounded down: 256 pages are 1048576 bytes, and 0.6 of that is
    // 629145.6.
    EXPECT_EQ(gc->policy().minorGranted(), 629145);
    spendMinorBudget();
    EXPECT_FALSE(gc->isMarking());
    gc->allocate(8, 0);
    EXPECT_TRUE(gc->isMarking());
    EXPECT_EQ(gc->policy().phaseCount(CollectionPolicy::StartMark), 1u);
    EXPECT_GT(gc->policy().minorRemaining(), 0) << "the increment granted a new portion";
}

TEST_F(GCCollectionWorkTest, IncrementsRunUntilTheCycleBudgetIsSpentThenTheMarkFinishes)
{
    spendMinorBudget();
    gc->allocate(8, 0);
    ASSERT_TRUE(gc->isMarking());
    const uint32_t sweeps = gc->sweepCount();
    // Each turn uses up one grant and overdraws it, which drives one more step of marking. The
    // loop ends once the policy says the mark should finish, or when marking is already over.
    while (gc->isMarking() && !gc->policy().markShouldFinish()) {
        spendMinorBudget();
        gc->allocate(8, 0);
    }
    // The mark may have finished within the loop. If it has not, one more overdraw must complete
    // it and sweep.
    if (gc->isMarking()) {
        EXPECT_GT(gc->policy().phaseCount(CollectionPolicy::Increment), 1u);
        spendMinorBudget();
        gc->allocate(8, 0);
    }
    EXPECT_FALSE(gc->isMarking());
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_GT(gc->policy().budgetTotal(), 0.0) << "the sweep sized the next cycle";
}

TEST_F(GCCollectionWorkTest, NonIncrementalCollectorSpendsTheWholeThresholdThenCollectsAtOnce)
{
    restartCollector(CollectorMode::NonIncremental);
    // Without increments the whole threshold of 256 * 4096 bytes is granted at once.
    EXPECT_EQ(gc->policy().minorGranted(), 1048576);
    const uint32_t sweeps = gc->sweepCount();
    spendMinorBudget();
    EXPECT_EQ(gc->sweepCount(), sweeps);
    gc->allocate(8, 0);
    EXPECT_EQ(gc->sweepCount(), sweeps + 1);
    EXPECT_FALSE(gc->isMarking());
    EXPECT_EQ(gc->policy().phaseCount(CollectionPolicy::Increment), 0u);
}

TEST_F(GCCollectionWorkTest, GreedyCollectorCollectsAtEveryAllocation)
{
    restartCollector(CollectorMode::Greedy);
    const uint32_t sweeps = gc->sweepCount();
    for (int i = 0; i < 3; ++i)
        gc->allocate(40, 0);
    // Each of the three allocations completes a sweep before the next begins, with no budget
    // involved.
    EXPECT_EQ(gc->sweepCount(), sweeps + 3);
}

TEST_F(GCCollectionWorkTest, DisabledCollectorNeverCollectsHoweverMuchIsCharged)
{
    restartCollector(CollectorMode::Disabled);
    // Charges far more than the threshold, so a collector in another mode would have reason to
    // start.
    for (int i = 0; i < 4; ++i)
        gc->addDependentMemory(size_t(3) << 30, 2);
    gc->allocate(40, 0);
    gc->collect();
    EXPECT_EQ(gc->sweepCount(), 0u);
    EXPECT_FALSE(gc->isMarking());
}

TEST_F(GCCollectionWorkTest, CollectionRunsOnlyAboveTheRequestedOccupancy)
{
    // The requested fraction is clamped to the range 0.25 to 1 before the comparison. With 0.1
    // requested, 0.2 used stays below 0.25 and does nothing, while 0.3 used collects.
    const struct {
        double used;
        double fraction;
        bool collects;
    } cases[] = {
        {0.2, 0.1, false},  // the fraction is raised to 0.25
        {0.3, 0.1, true},
        {0.5, 0.75, false},
        {0.8, 0.75, true},
        {0.99, 2.0, false},  // lowered to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        // A fresh collector for each row, so charges from the previous row do not add up.
        restartCollector(CollectorMode::Incremental);
        // The cast drops the fractional byte, hence the tolerance in the check that follows.
        gc->policy().charge(static_cast<uint64_t>(c.used * 1048576));
        ASSERT_NEAR(gc->policy().budgetUsed(), c.used, 0.001);
        const uint32_t sweeps = gc->sweepCount();
        gc->collectIfOccupancyAbove(c.fraction);
        EXPECT_EQ(gc->sweepCount() != sweeps, c.collects);
    }
}

// Asks for collections from inside the collector's own work.
class Meddler : public GCEventListener {
public:
    explicit Meddler(GC* gc) : GCEventListener(gc) {}
    void presweep() override { meddle(); }
    void prereap() override { meddle(); }
    void meddle()
    {
        ++calls;
        const uint32_t sweeps = collector()->sweepCount();
        collector()->collect();
        collector()->doCollectionWork();
        // Once a request has led to a sweep this stays false, so a later refusal cannot hide it.
        // It starts out true, which is why the test also checks the number of calls.
        refused = refused && collector()->sweepCount() == sweeps;
    }
    int calls = 0;
    bool refused = true;
};

TEST_F(GCCollectionWorkTest, CollectionRequestedDuringASweepOrAReapDoesNothing)
{
    Meddler meddler(gc);
    std::vector<int> log;
    CountedNode::create(gc, &log, 1);
    gc->zeroCountTable().reap(false);
    // The first reap has destroyed node 1, so the hook really ran around work in progress.
    ASSERT_EQ(log, std::vector<int>{1});
    CountedNode::create(gc, &log, 2);
    collectFromRootsOnly();
    EXPECT_EQ(meddler.calls, 3) << "one reap hook; the collection's own reap and sweep";
    EXPECT_TRUE(meddler.refused);
    EXPECT_FALSE(gc->isMarking());
}

} // namespace
} // namespace TVgc
