#pragma once

#include <cstdint>

namespace TVgc {

class GC;
class GCHeap;
struct CollectorSettings;

// Decides when the collector works and how much. Every allocated byte is
// charged against a minor budget; when it runs out the collector does a piece
// of work. A cycle's major budget follows from the live heap after a sweep and
// a load factor that adapts to the time spent collecting.
class CollectionPolicy {
public:
    enum Signal : int {
        StartMarkBegin = 1,
        StartMarkEnd = 2,
        IncrementBegin = 3,
        IncrementEnd = 4,
        FinalMarkBegin = 5,
        FinalMarkEnd = 6,
        SweepBegin = 7,
        SweepEnd = 8,
        SweepEndNoShrink = 9,
        ReapBegin = 10,
        ReapEnd = 11,
    };

    enum Phase : int { StartMark, Increment, FinalMark, Sweep, Reap, kPhaseCount };

    static constexpr double kIncrementSeconds = 0.005;
    static constexpr double kInitialMarkRate = 104857600.0;  // bytes per second
    static constexpr double kMinimumMarkRate = 10485760.0;
    static constexpr int32_t kGreedyGrant = -1073741823;
    static constexpr uint64_t kPageBytes = 4096;
    static constexpr uint64_t kMaxCharge = uint64_t(1) << 32;

    struct MarkingTotals {
        uint64_t exactObjects = 0;
        uint64_t exactBytes = 0;
        uint64_t conservativeObjects = 0;
        uint64_t conservativeBytes = 0;
        uint64_t noPointerObjects = 0;
        uint64_t noPointerBytes = 0;

        uint64_t bytes() const { return exactBytes + conservativeBytes + noPointerBytes; }
    };

    CollectionPolicy(GC* gc, GCHeap* heap, const CollectorSettings& settings);
    CollectionPolicy(const CollectionPolicy&) = delete;
    CollectionPolicy& operator=(const CollectionPolicy&) = delete;

    // Allocation pays a subtraction and a sign test; true asks for collection work.
    // The remainder saturates: a disabled collector never refills it, and one
    // large object may exceed its 32 bits.
    bool charge(uint64_t bytes)
    {
        const int64_t remaining = int64_t(m_minorRemaining) - int64_t(bytes < kMaxCharge ? bytes : kMaxCharge);
        m_minorRemaining = remaining < INT32_MIN ? INT32_MIN : static_cast<int32_t>(remaining);
        return m_minorRemaining < 0;
    }
    void refund(uint64_t bytes)
    {
        const int64_t remaining = int64_t(m_minorRemaining) + int64_t(bytes < kMaxCharge ? bytes : kMaxCharge);
        m_minorRemaining = remaining > INT32_MAX ? INT32_MAX : static_cast<int32_t>(remaining);
    }

    void signal(Signal signal);
    void clearSignalInProgress() { m_signalInProgress = 0; }

    bool markShouldFinish() const { return m_majorRemaining <= 0; }
    // The time budget of an increment, longer the further allocation overran its grant.
    int32_t incrementMilliseconds() const;
    // The part of the cycle's budget used so far, 0 to 1.
    double budgetUsed() const;

    void setThreshold(uint32_t pages) { m_thresholdPages = pages; }
    uint32_t threshold() const { return m_thresholdPages; }

    bool fullCollectionQueued() const { return m_fullCollectionQueued; }
    void queueFullCollection() { m_fullCollectionQueued = true; }
    void clearFullCollectionQueued() { m_fullCollectionQueued = false; }

    void addDependentMemory(uint64_t bytes) { m_dependentMemory += bytes; }
    void removeDependentMemory(uint64_t bytes) { m_dependentMemory -= bytes < m_dependentMemory ? bytes : m_dependentMemory; }
    uint64_t dependentMemory() const { return m_dependentMemory; }

    // The load factor the current one moves towards for a heap of that many bytes.
    double targetLoadFactor(double heapBytes) const;
    void adjustLoad(double heapBytes);
    // The next cycle's budgets from the heap size (bytes in use plus dependent memory).
    void setBudgetAfterSweep(double heapBytes, bool allowShrink);

    double loadFactor() const { return m_loadFactor; }
    double markRate() const { return m_markRate; }
    double heapEstimate() const { return m_heapEstimate; }
    double budgetTotal() const { return m_budgetTotal; }
    double majorRemaining() const { return m_majorRemaining; }
    int32_t minorGranted() const { return m_minorGranted; }
    int32_t minorRemaining() const { return m_minorRemaining; }

    uint64_t phaseTicks(Phase phase) const { return m_phaseTicks[phase]; }
    uint64_t phaseLargest(Phase phase) const { return m_phaseLargest[phase]; }
    uint64_t phaseLargestInCycle(Phase phase) const { return m_phaseLargestInCycle[phase]; }
    uint32_t phaseCount(Phase phase) const { return m_phaseCounts[phase]; }
    const MarkingTotals& markingTotals() const { return m_markingTotals; }

private:
    static Phase phaseOf(Signal signal);
    static bool isBegin(Signal signal);
    static Signal beginOf(Signal end);

    void setInitialBudget();
    void grantMinor();
    void grantIncrementBudget();
    void beginCycle(uint64_t now);
    void endPhase(Phase phase, uint64_t now);
    void updateMarkRate(uint64_t now);
    void rollMarkingCounters();
    int32_t clampGrant(double bytes) const;

    // Time per phase, the largest single time overall and in this cycle, counts.
    uint64_t m_phaseTicks[kPhaseCount] = {};
    uint64_t m_phaseLargest[kPhaseCount] = {};
    uint64_t m_phaseLargestInCycle[kPhaseCount] = {};
    uint32_t m_phaseCounts[kPhaseCount] = {};

    GC* m_gc;
    GCHeap* m_heap;

    uint64_t m_cycleStart = 0;
    uint64_t m_cycleWorkTicks = 0;
    uint64_t m_cycleTicks = 0;

    uint64_t m_dependentMemory = 0;
    MarkingTotals m_markingTotals;

    int m_signalInProgress = 0;
    uint64_t m_signalStart = 0;

    uint32_t m_thresholdPages;
    bool m_fullCollectionQueued = false;
    bool m_incremental;
    bool m_greedy;

    double m_incrementSeconds = kIncrementSeconds;
    double m_markRate = kInitialMarkRate;

    const double* m_loadFactors;
    const double* m_loadCutoffs;

    double m_loadFactor;
    double m_x;  // 1 - 1 / L at construction

    double m_efficiencyTarget;
    double m_loadCeiling;

    double m_heapEstimate = 0;
    double m_budgetTotal = 0;
    double m_majorRemaining = 0;
    int32_t m_minorGranted = 0;
    int32_t m_minorRemaining = 0;

    uint64_t m_markPieceStart = 0;
    uint64_t m_totalMarkTicks = 0;
};

} // namespace TVgc
