/*
 * Paces collection by allocation: bytes are charged to a small grant, and overrunning it makes the
 * collector start, advance or finish its work. Begin and end signals drive the bookkeeping, timing
 * phases, refreshing the marking rate and handing out the next grant after an increment or a
 * sweep. A sweep also sets the next cycle's budget from the bytes still in use. The collector's
 * entry points then choose between a whole collection and one step, partly by asking how much
 * budget is left.
 */
#include "vm/gc/CollectionPolicy.h"

#include <algorithm>
#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/VmClock.h"

namespace TVgc {

// Initialization follows declaration order, so the tables are set before m_loadFactor, and that
// before m_x. The tables are pointed to, not copied, and must outlive the policy.
CollectionPolicy::CollectionPolicy(GC* gc, GCHeap* heap, const CollectorSettings& settings)
    : m_gc(gc)
    , m_heap(heap)
    , m_thresholdPages(settings.threshold)
    , m_incremental(settings.mode == CollectorMode::Incremental)
    , m_greedy(settings.mode == CollectorMode::Greedy)
    , m_loadFactors(heap->settings().gcLoad)
    , m_loadCutoffs(heap->settings().gcLoadCutoff)
    , m_loadFactor(m_loadFactors[0])
    , m_x(1.0 - 1.0 / m_loadFactor)
    , m_efficiencyTarget(heap->settings().gcEfficiency)
    , m_loadCeiling(heap->settings().gcLoadCeiling)
{
    setInitialBudget();
}

// ---- Budgets -----------------------------------------------------------------

int32_t CollectionPolicy::clampGrant(double bytes) const
{
    // The negated test also catches NaN. A grant of at least 1 keeps the division in
    // incrementMilliseconds valid.
    if (!(bytes >= 1.0))
        return 1;
    return bytes >= double(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(bytes);
}

void CollectionPolicy::setInitialBudget()
{
    m_budgetTotal = double(m_thresholdPages) * double(kPageBytes);
    m_majorRemaining = m_budgetTotal;
    grantMinor();
}

// The first portion of a cycle's budget: most of it for an incremental
// collector, all of it for one that collects at once.
void CollectionPolicy::grantMinor()
{
    // The greedy grant is already negative, so even a tiny charge against it asks for work. The
    // major budget is left alone.
    if (m_greedy) {
        m_minorGranted = m_minorRemaining = kGreedyGrant;
        return;
    }
    const int32_t grant = clampGrant(m_incremental ? m_majorRemaining * m_x : m_majorRemaining);
    m_minorGranted = m_minorRemaining = grant;
    m_majorRemaining -= grant;
}

void CollectionPolicy::grantIncrementBudget()
{
    // An overrun is paid from the major budget: a grant of 131072 charged with 140000 bytes leaves
    // -8928, which is taken off here.
    if (m_minorRemaining < 0) {
        m_majorRemaining += m_minorRemaining;
        m_minorRemaining = 0;
    }
    if (m_greedy) {
        m_minorGranted = m_minorRemaining = kGreedyGrant;
        return;
    }
    const double L = m_loadFactor;
    // Sized by what one increment can mark. With L = 2 and m_x = 0.5 the divisor is 4, so 0.005 s
    // at 104857600 bytes per second covers 524288 bytes and grants 131072.
    const int32_t grant = clampGrant(m_incrementSeconds * m_markRate / (L / ((L - 1.0) * (1.0 - m_x))));
    m_minorGranted = m_minorRemaining = grant;
    m_majorRemaining -= grant;
}

void CollectionPolicy::setBudgetAfterSweep(double heapBytes, bool allowShrink)
{
    // Without leave to shrink, a heap that fell from 40 MB to 30 MB is still budgeted as 40 MB.
    if (!allowShrink && heapBytes < m_heapEstimate)
        heapBytes = m_heapEstimate;
    m_heapEstimate = heapBytes;
    adjustLoad(heapBytes);
    m_budgetTotal = heapBytes * (m_loadFactor - 1.0);
    // The threshold gives small heaps more room: 1 MB in use, a factor of 2 and a 4 MB threshold
    // make a total of 1 MB but leave 3 MB to spend. budgetUsed then stays at 0 until less than 1
    // MB is left.
    m_majorRemaining = std::max(m_budgetTotal, double(m_thresholdPages) * double(kPageBytes) - heapBytes);
    grantMinor();
}

int32_t CollectionPolicy::incrementMilliseconds() const
{
    const double unit = m_incrementSeconds * 1000.0;
    if (m_minorGranted <= 0)
        return static_cast<int32_t>(unit);
    // With 1000 bytes granted and -500 remaining, 5 ms becomes 7.5, cut to 7. Widening keeps a
    // remainder near INT32_MIN from overflowing the subtraction.
    const double millis = unit * double(int64_t(m_minorGranted) - m_minorRemaining) / double(m_minorGranted);
    if (millis >= double(INT32_MAX))
        return INT32_MAX;
    return millis > 0 ? static_cast<int32_t>(millis) : 0;
}

double CollectionPolicy::budgetUsed() const
{
    if (!(m_budgetTotal > 0))
        return 0;
    const double left = (m_majorRemaining + m_minorRemaining) / m_budgetTotal;
    return 1.0 - std::min(1.0, std::max(0.0, left));
}

// ---- Load factor and marking rate --------------------------------------------

double CollectionPolicy::targetLoadFactor(double heapBytes) const
{
    const double megabytes = heapBytes / double(1 << 20);
    for (int i = 0; i < HeapSettings::kLoadSteps - 1; ++i) {
        if (m_loadCutoffs[i] > megabytes)
            return m_loadFactors[i];
    }
    return m_loadFactors[HeapSettings::kLoadSteps - 1];
}

void CollectionPolicy::adjustLoad(double heapBytes)
{
    const double target = targetLoadFactor(heapBytes);
    // Within its share, the factor moves halfway to the target each cycle: from 3 towards 2 it
    // becomes 2.5, then 2.25.
    if (double(m_cycleWorkTicks) <= double(m_cycleTicks) * m_efficiencyTarget) {
        m_loadFactor = (target + m_loadFactor) / 2.0;
        return;
    }
    // Collecting took more than its share of the cycle: give the heap room.
    const uint64_t ratio = m_cycleTicks ? m_cycleWorkTicks / m_cycleTicks : 0;
    m_loadFactor += std::min(1.0, (m_loadFactor - 1.0) * double(ratio + 1));
    if (m_loadCeiling != 0 && m_loadFactor > target * m_loadCeiling)
        m_loadFactor = target * m_loadCeiling;
}

void CollectionPolicy::updateMarkRate(uint64_t now)
{
    m_totalMarkTicks += now - m_markPieceStart;
    if (m_totalMarkTicks == 0)
        return;
    const double seconds = double(m_totalMarkTicks) / double(razuvez::monotonicTicksPerSecond());
    m_markRate = std::max(kMinimumMarkRate, double(m_markingTotals.bytes()) / seconds);
}

void CollectionPolicy::rollMarkingCounters()
{
    const GC::MarkingCounters& counters = m_gc->markingCounters();
    m_markingTotals.exactObjects += counters.exactObjects;
    m_markingTotals.exactBytes += counters.exactBytes;
    m_markingTotals.conservativeObjects += counters.conservativeObjects;
    m_markingTotals.conservativeBytes += counters.conservativeBytes;
    m_markingTotals.noPointerObjects += counters.noPointerObjects;
    m_markingTotals.noPointerBytes += counters.noPointerBytes;
}

// ---- Signals -----------------------------------------------------------------

bool CollectionPolicy::isBegin(Signal signal)
{
    switch (signal) {
    case StartMarkBegin:
    case IncrementBegin:
    case FinalMarkBegin:
    case SweepBegin:
    case ReapBegin:
        return true;
    default:
        return false;
    }
}

CollectionPolicy::Signal CollectionPolicy::beginOf(Signal end)
{
    // Relies on the enum numbering, where an end is one above its begin. SweepEndNoShrink is 9 and
    // would give SweepEnd, hence the exception.
    return end == SweepEndNoShrink ? SweepBegin : static_cast<Signal>(end - 1);
}

CollectionPolicy::Phase CollectionPolicy::phaseOf(Signal signal)
{
    switch (signal) {
    case StartMarkBegin:
    case StartMarkEnd:
        return StartMark;
    case IncrementBegin:
    case IncrementEnd:
        return Increment;
    case FinalMarkBegin:
    case FinalMarkEnd:
        return FinalMark;
    case ReapBegin:
    case ReapEnd:
        return Reap;
    default:
        return Sweep;
    }
}

void CollectionPolicy::beginCycle(uint64_t now)
{
    m_cycleStart = now;
    m_cycleWorkTicks = 0;
    std::fill(std::begin(m_phaseLargestInCycle), std::end(m_phaseLargestInCycle), 0);
    rollMarkingCounters();
}

void CollectionPolicy::endPhase(Phase phase, uint64_t now)
{
    const uint64_t elapsed = now - m_signalStart;
    m_phaseTicks[phase] += elapsed;
    ++m_phaseCounts[phase];
    m_phaseLargest[phase] = std::max(m_phaseLargest[phase], elapsed);
    m_phaseLargestInCycle[phase] = std::max(m_phaseLargestInCycle[phase], elapsed);
    // Reaping is timed but kept out of the work that adjustLoad weighs against the efficiency
    // target.
    if (phase != Reap)
        m_cycleWorkTicks += elapsed;
}

// Only one begin is remembered: a begin inside another phase replaces it, and the outer end is
// then not timed.
void CollectionPolicy::signal(Signal signal)
{
    const uint64_t now = razuvez::monotonicTicks();
    const Phase phase = phaseOf(signal);
    if (isBegin(signal)) {
        if (signal == StartMarkBegin)
            beginCycle(now);
        m_signalInProgress = signal;
        m_signalStart = now;
        if (phase != Sweep && phase != Reap)
            m_markPieceStart = now;
        return;
    }
    // An abandoned collection left no begin to measure from.
    if (m_signalInProgress == beginOf(signal))
        endPhase(phase, now);
    m_signalInProgress = 0;
    switch (signal) {
    case StartMarkEnd:
    case FinalMarkEnd:
        updateMarkRate(now);
        break;
    case IncrementEnd:
        // The rate comes first because the grant is computed from it.
        updateMarkRate(now);
        grantIncrementBudget();
        break;
    case SweepEnd:
    case SweepEndNoShrink:
        // Must be set before the budget, since adjustLoad compares the cycle's work with this
        // length.
        m_cycleTicks = now - m_cycleStart;
        setBudgetAfterSweep(double(m_gc->bytesInUse()) + double(m_dependentMemory), signal == SweepEnd);
        break;
    default:
        break;
    }
}

// ---- Collector entry points --------------------------------------------------

void GC::collect(bool scanStack, bool allowShrink)
{
    // An incremental mark under way is no bar: it is finished below, not restarted. Returning here
    // leaves a queued full collection queued.
    if (m_disabled || m_markDepth != 0 || m_sweeping || m_zct.isReaping())
        return;
    TelemetrySpan span(".gc.Collect", m_telemetry);
    m_zct.reap(scanStack);
    if (!m_marking)
        startIncrementalMark();
    finishIncrementalMark(scanStack, allowShrink);
    finishLazySweep();
    m_policy.clearFullCollectionQueued();
}

void GC::doCollectionWork()
{
    if (m_disabled)
        return;
    TelemetrySpan span(".gc.CollectionWork", m_telemetry);
    if (!m_incremental) {
        collect(true, true);
        return;
    }
    if (m_sweeping || m_zct.isReaping())
        return;
    if (!m_marking)
        startIncrementalMark();
    else if (m_policy.markShouldFinish())
        finishIncrementalMark(true, true);
    else
        incrementalMarkStep();
}

void GC::collectIfOccupancyAbove(double fraction)
{
    // A fraction below 0.25 acts as 0.25. At 1.0 or more nothing is collected, since budgetUsed
    // never exceeds 1 and the test is strict.
    if (m_policy.budgetUsed() > std::clamp(fraction, 0.25, 1.0))
        collect(true, false);
}

void GC::addDependentMemory(size_t bytes, int kind)
{
    if (kind == 0 || kind == 1)
        m_dependentByKind[kind] += bytes;
    // Recorded before the charge, because the work it triggers may end in a sweep that reads the
    // total.
    m_policy.addDependentMemory(bytes);
    if (m_policy.charge(bytes))
        doCollectionWork();
}

void GC::removeDependentMemory(size_t bytes, int kind)
{
    // Clamped because the counter is unsigned: removing 100 from 60 leaves 0.
    if (kind == 0 || kind == 1)
        m_dependentByKind[kind] -= std::min<uint64_t>(bytes, m_dependentByKind[kind]);
    m_policy.removeDependentMemory(bytes);
    m_policy.refund(bytes);
}

void GC::memoryStatusChange(uint32_t, uint32_t to)
{
    if (to != kFreeMemoryIfPossible)
        return;
    if (isOwnedByCurrentThread()) {
        collect(true, true);
        return;
    }
    HeapEntryFrame* frame = m_heap->currentFrame();
    if (!frame)
        return;
    // A thread that does not own the collector gets here only with a heap entry frame, and
    // collects, without a stack scan, only if the scope holds this collector.
    GCThreadScope scope(this, true);
    if (scope.collector() == this)
        collect(false, true);
}

} // namespace TVgc
