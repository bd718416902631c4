/*
 * Drives a collection policy by hand with charges, refunds, phase signals and sweep results, and
 * checks the budget it derives from them. The cycle's budget is split into a minor grant, spent by
 * allocation until the next increment, and a major remainder from which later grants are taken. A
 * sweep sets a new budget from the heap size and the load factor. Each test makes its own policy
 * because charges and load factor carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "GCFixture.h"
#include "vm/gc/CollectionPolicy.h"

namespace TVgc {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Policies with the collector's default settings (threshold 256 pages), fed by hand.
class CollectionPolicyTest : public GCFixture {
protected:
    std::unique_ptr<CollectionPolicy> makePolicy(CollectorMode mode = CollectorMode::Incremental, uint32_t threshold = 256)
    {
        CollectorSettings settings;
        settings.mode = mode;
        settings.threshold = threshold;
        return std::make_unique<CollectionPolicy>(gc, heap, settings);
    }

    // One collection cycle whose sweep takes at least the given time, so that
    // nearly the whole cycle is collector work.
    static void busyCycle(CollectionPolicy& policy)
    {
        policy.signal(CollectionPolicy::StartMarkBegin);
        policy.signal(CollectionPolicy::StartMarkEnd);
        policy.signal(CollectionPolicy::SweepBegin);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        policy.signal(CollectionPolicy::SweepEnd);
    }
};

TEST_F(CollectionPolicyTest, FirstMinorGrantIsSixtyPercentOfTheThresholdForAnIncrementalCollector)
{
    auto policy = makePolicy();
    // 256 pages of 4096 bytes make 1048576; 60 percent of that is 629145.6, truncated to 629145.
    // The other 419431 bytes stay in the major part.
    EXPECT_EQ(policy->minorGranted(), 629145);
    EXPECT_EQ(policy->minorRemaining(), 629145);
    EXPECT_EQ(policy->majorRemaining(), 1048576.0 - 629145.0);
    EXPECT_EQ(policy->budgetTotal(), 1048576.0);
    EXPECT_FALSE(policy->markShouldFinish());
    EXPECT_EQ(policy->budgetUsed(), 0.0);
}

TEST_F(CollectionPolicyTest, GrantsByCollectorMode)
{
    const struct {
        CollectorMode mode;
        int32_t grant;
        bool markShouldFinish;
    } cases[] = {
        {CollectorMode::Incremental, 629145, false},
        {CollectorMode::NonIncremental, 1048576, true},
        {CollectorMode::Greedy, CollectionPolicy::kGreedyGrant, false},
    };
    // The non-incremental mode receives the whole 1048576 bytes as one grant and its mark should
    // finish from the start, while the other two modes begin with a mark that may go on.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto policy = makePolicy(c.mode);
        EXPECT_EQ(policy->minorGranted(), c.grant);
        EXPECT_EQ(policy->markShouldFinish(), c.markShouldFinish);
    }
}

TEST_F(CollectionPolicyTest, ChargingPastTheGrantAsksForWorkAndARefundUndoesIt)
{
    auto policy = makePolicy();
    // Spending the grant exactly leaves 0 and asks for nothing; the next 8 bytes take the
    // remainder to -8, which is what makes charge return true.
    EXPECT_FALSE(policy->charge(629145));
    EXPECT_TRUE(policy->charge(8));
    policy->refund(8);
    EXPECT_EQ(policy->minorRemaining(), 0);
    // The low 32 bits of this charge are all zero, so narrowing it before the subtraction would
    // make it look like no charge. The remainder stops at INT32_MIN, and the further charge of 1
    // must not wrap it to a positive value.
    EXPECT_TRUE(policy->charge(uint64_t(5) << 32)) << "a huge charge saturates";
    EXPECT_EQ(policy->minorRemaining(), INT32_MIN);
    EXPECT_TRUE(policy->charge(1));
    EXPECT_EQ(policy->minorRemaining(), INT32_MIN);
}

TEST_F(CollectionPolicyTest, LoadFactorTargetFollowsTheHeapSize)
{
    const struct {
        double megabytes;
        double factor;
    } cases[] = {
        {1, 2.5}, {9.9, 2.5}, {10, 2.0}, {30, 1.75}, {60, 1.5}, {100, 1.25}, {299, 1.2}, {300, 1.125}, {5000, 1.125},
    };
    auto policy = makePolicy();
    // The lower bound of a size band belongs to the band: 9.9 MiB still gives 2.5 but 10 gives
    // 2.0, and 299 gives 1.2 but 300 gives 1.125.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(policy->targetLoadFactor(c.megabytes * kMiB), c.factor);
    }
}

TEST_F(CollectionPolicyTest, CheapCyclesMoveTheLoadFactorHalfwayToItsTargetEachSweep)
{
    for (double megabytes : {30.0, 300.0}) {
        SCOPED_TRACE(megabytes);
        auto policy = makePolicy();
        const double target = policy->targetLoadFactor(megabytes * kMiB);
        policy->setBudgetAfterSweep(megabytes * kMiB, true);
        // The factor starts at 2.5, so one sweep at 30 MiB (target 1.75) gives 2.125, and one at
        // 300 MiB (target 1.125) gives 1.8125.
        EXPECT_DOUBLE_EQ(policy->loadFactor(), (2.5 + target) / 2);
        // Each sweep halves the remaining distance, so after 60 more it is below what a double can
        // resolve near the target.
        for (int i = 0; i < 60; ++i)
            policy->setBudgetAfterSweep(megabytes * kMiB, true);
        EXPECT_DOUBLE_EQ(policy->loadFactor(), target);
    }
}

TEST_F(CollectionPolicyTest, BudgetAfterASweepGrowsWithTheHeapAndTheLoadFactor)
{
    auto policy = makePolicy();
    const double heapBytes = 30 * kMiB;
    policy->setBudgetAfterSweep(heapBytes, true);
    // The first sweep brings the factor to 2.125, so a 30 MiB heap gets 30 * 1.125 = 33.75 MiB,
    // again split 60 to 40.
    const double total = heapBytes * (policy->loadFactor() - 1);
    EXPECT_DOUBLE_EQ(policy->budgetTotal(), total);
    EXPECT_EQ(policy->minorGranted(), static_cast<int32_t>(total * 0.6));
    EXPECT_DOUBLE_EQ(policy->majorRemaining(), total - policy->minorGranted());

    // A small heap still gets the threshold's worth of allocation.
    policy->setThreshold(768);
    policy->setBudgetAfterSweep(1000, true);
    // The load factor alone would allow little more than 1000 bytes here. The threshold prevails
    // instead: 768 pages are 3145728 bytes, less the 1000 already in use.
    EXPECT_DOUBLE_EQ(policy->majorRemaining() + policy->minorGranted(), 768.0 * 4096 - 1000);
}

TEST_F(CollectionPolicyTest, SweepThatMayNotShrinkKeepsTheLargerHeapEstimate)
{
    auto policy = makePolicy();
    policy->setBudgetAfterSweep(50 * kMiB, true);
    // With false the smaller figure is ignored and the estimate stays at 50 MiB; the same 20 MiB
    // is accepted once shrinking is allowed.
    policy->setBudgetAfterSweep(20 * kMiB, false);
    EXPECT_EQ(policy->heapEstimate(), 50 * kMiB);
    policy->setBudgetAfterSweep(20 * kMiB, true);
    EXPECT_EQ(policy->heapEstimate(), 20 * kMiB);
}

TEST_F(CollectionPolicyTest, CostlyCyclesRaiseTheLoadFactorUpToTheCeiling)
{
    auto capped = makePolicy();
    busyCycle(*capped);
    EXPECT_DOUBLE_EQ(capped->loadFactor(), 2.5 * 1.15) << "2.5 + 1, then held to the ceiling";
    EXPECT_EQ(capped->phaseCount(CollectionPolicy::Sweep), 1u);
    EXPECT_GT(capped->phaseTicks(CollectionPolicy::Sweep), 0u);

    // A ceiling of 0 switches the cap off, so the full step from 2.5 to 3.5 remains, where the
    // first policy was held to 2.875.
    heap->mutableSettings().gcLoadCeiling = 0;
    auto uncapped = makePolicy();
    busyCycle(*uncapped);
    EXPECT_DOUBLE_EQ(uncapped->loadFactor(), 3.5);
}

TEST_F(CollectionPolicyTest, IncrementGrantFollowsTheMarkingRateAndChargesTheOverdraftToTheCycle)
{
    auto policy = makePolicy();
    // Leaves the minor remainder at -1000, the overdraft that the increment has to settle.
    policy->charge(629145 + 1000);
    const double majorBefore = policy->majorRemaining();
    policy->signal(CollectionPolicy::IncrementBegin);
    policy->signal(CollectionPolicy::IncrementEnd);
    // The mark rate is measured, so the expected grant is computed from the policy's rate after
    // the signals instead of being a fixed number.
    const int32_t grant = static_cast<int32_t>(0.005 * policy->markRate() * 1.5 * 0.4 / 2.5);
    EXPECT_EQ(policy->minorGranted(), grant);
    EXPECT_EQ(policy->minorRemaining(), grant);
    // The major part pays twice: for the 1000 bytes overdrawn and for the new grant handed to the
    // minor part.
    EXPECT_DOUBLE_EQ(policy->majorRemaining(), majorBefore - 1000 - grant);
    EXPECT_GE(policy->markRate(), CollectionPolicy::kMinimumMarkRate);
}

TEST_F(CollectionPolicyTest, IncrementTimeGrowsWithTheOverrunOfTheGrant)
{
    const struct {
        int64_t charged;
        int32_t millis;
    } cases[] = {
        {0, 0}, {629145, 5}, {629145 * 2, 10}, {629145 * 3, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charged);
        auto policy = makePolicy();
        policy->charge(c.charged);
        // One whole grant of 629145 bytes is worth 5 ms, and the time scales with the charge: two
        // grants give 10 ms and three give 15.
        EXPECT_EQ(policy->incrementMilliseconds(), c.millis);
    }
}

TEST_F(CollectionPolicyTest, BudgetUsedAndTheEndOfTheMark)
{
    auto policy = makePolicy();
    policy->charge(262144);
    EXPECT_DOUBLE_EQ(policy->budgetUsed(), 0.25);
    // Brings the total charged to 629146, one byte past the grant. The increment then hands out a
    // new grant while the major part still has budget, so the mark may go on.
    policy->charge(629145 - 262144 + 1);
    policy->signal(CollectionPolicy::IncrementBegin);
    policy->signal(CollectionPolicy::IncrementEnd);
    EXPECT_FALSE(policy->markShouldFinish());
    // 2^31 bytes exceed the whole 1048576-byte budget, so settling this overdraft in the next
    // increment exhausts the major part. The used share is held at 1.0 instead of rising above it.
    policy->charge(uint64_t(1) << 31);
    policy->signal(CollectionPolicy::IncrementBegin);
    policy->signal(CollectionPolicy::IncrementEnd);
    EXPECT_TRUE(policy->markShouldFinish()) << "the cycle's budget is spent";
    EXPECT_EQ(policy->budgetUsed(), 1.0);
}

TEST_F(CollectionPolicyTest, EndWithoutItsBeginIsNotTimed)
{
    auto policy = makePolicy();
    policy->signal(CollectionPolicy::ReapBegin);
    // Forgets the pending begin, so the ReapEnd that follows has no start to measure from and is
    // not counted. The complete pair afterwards shows that timing still works.
    policy->clearSignalInProgress();
    policy->signal(CollectionPolicy::ReapEnd);
    EXPECT_EQ(policy->phaseCount(CollectionPolicy::Reap), 0u);
    policy->signal(CollectionPolicy::ReapBegin);
    policy->signal(CollectionPolicy::ReapEnd);
    EXPECT_EQ(policy->phaseCount(CollectionPolicy::Reap), 1u);
}

} // namespace
} // namespace TVgc
