/*
 * Runs the sweep that ends a collection and holds the cleanup steps that an abandoned one shares.
 * sweep lets the presweep hooks run, marks what they reached, finalizes dead objects through the
 * allocators, and only then gives emptied blocks back. Blocks handed to releaseAfterSweep wait on
 * two linked lists until releaseSweptBlocks. Unless eager sweeping is set, blocks still waiting in
 * the size classes are left for later.
 */
#include "vm/gc/GC.h"

#include <cstring>

#include "vm/gc/CollectorWorkFrame.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCLog.h"
#include "vm/gc/LargeObjectAllocator.h"
#include "vm/gc/SizeClassAllocator.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/VmClock.h"

namespace TVgc {

namespace {

// The order of every sweep walk; it is also the order of destructors within a class.
constexpr SizeClassAllocator::Kind kSweepOrder[SizeClassAllocator::kNumKinds] = {
    SizeClassAllocator::RefCounted,
    SizeClassAllocator::Traced,
    SizeClassAllocator::TracedFinalized,
    SizeClassAllocator::PlainData,
    SizeClassAllocator::PlainDataFinalized,
};

} // namespace

void GC::sweep()
{
    const bool statistics = statisticsEnabled();
    if (statistics)
        gcLog("[mem] sweep-start\n");
    TelemetrySpan span(".gc.Sweep", m_telemetry);
    coalesceQuickLists();
    m_sweeping = true;
    m_zct.enterSweepMode();
    CollectorWorkFrame frame(this, "[sweep]");
    ++m_sweepCount;
    // Taken before the hooks and finalizers, which may themselves change the number of owned
    // pages.
    const uint64_t ownedBefore = m_ownedPages;
    runPresweepHooks();
    // Marks what the presweep hooks reached.
    drainWithOverflowRescans();
    frame.takeDueSamples();
    finalize();
    frame.takeDueSamples();
    releaseSweptBlocks();
    if (m_heap->settings().eagerSweeping)
        finishLazySweep();
    m_heap->decommit();
    // The phase flags drop before the postsweep hooks, so the hooks run with the collection
    // already over.
    m_marking = false;
    m_finalMarking = false;
    m_sweeping = false;
    m_zct.leaveSweepMode();
    runPostsweepHooks();
    // The counts are unsigned: growing from 100 to 120 pages during the sweep must report 0, not a
    // wrapped difference.
    if (statistics)
        reportSweep(ownedBefore > m_ownedPages ? ownedBefore - m_ownedPages : 0);
}

void GC::finalize()
{
    // Weak references are dealt with before any allocator sweeps, while the dead objects are still
    // intact.
    sweepWeakRefs();
    for (uint32_t index = 0; index < kNumSizeClasses; ++index) {
        for (SizeClassAllocator::Kind kind : kSweepOrder)
            m_allocators[kind][index]->sweepStep();
    }
    m_largeAllocator->finalize();
    // Flipped once per collection, after the small and large allocators have all had their turn.
    m_sweepParity ^= 1;
    for (auto& row : m_allocators) {
        for (SizeClassAllocator* allocator : row)
            allocator->resetSweptFlag();
    }
}

void GC::releaseAfterSweep(SmallBlock* block)
{
    // Pushed at the front, so blocks are released in the reverse of the order in which they were
    // queued.
    block->next = m_smallBlocksToRelease;
    m_smallBlocksToRelease = block;
}

void GC::releaseAfterSweep(LargeBlock* block)
{
    block->next = m_largeBlocksToRelease;
    m_largeBlocksToRelease = block;
}

void GC::releaseSweptBlocks()
{
    while (SmallBlock* block = m_smallBlocksToRelease) {
        // The link lies inside the block, so it must be read before the block's memory is freed.
        m_smallBlocksToRelease = block->nextBlock();
        SizeClassAllocator::ownerOf(block)->freeBlockMemory(block);
    }
    while (LargeBlock* block = m_largeBlocksToRelease) {
        m_largeBlocksToRelease = block->nextBlock();
        freeBlock(block, block->pages());
    }
}

void GC::reportSweep(uint64_t pagesReclaimed)
{
    // Counted from the start of the final mark, so the time reported covers more than the sweep
    // itself.
    const double millis = double(razuvez::monotonicTicks() - m_finalMarkStartTicks) * 1000.0 / double(razuvez::monotonicTicksPerSecond());
    gcLog("[mem] sweep(%d) reclaimed %d whole pages (%d kb) in %.2f millis (%.4f s)\n", static_cast<int>(m_sweepCount),
          static_cast<int>(pagesReclaimed), static_cast<int>(pagesReclaimed * 4), millis, secondsSinceCreation());
}

// Sweeps the blocks still waiting in each size class; both an eager sweep and an abandoned
// collection end this way.
void GC::finishLazySweep()
{
    TelemetrySpan span(".gc.Sweep", m_telemetry);
    coalesceQuickLists();
    for (uint32_t index = 0; index < kNumSizeClasses; ++index) {
        for (SizeClassAllocator::Kind kind : kSweepOrder)
            m_allocators[kind][index]->sweepWaitingBlocks();
    }
}

void GC::clearAllMarks()
{
    for (auto& row : m_allocators) {
        for (SizeClassAllocator* allocator : row)
            allocator->clearMarks();
    }
    m_largeAllocator->clearMarks();
}

// Wipes an object's contents but not its memory slot. The bits are read for keep before
// Finalizable is dropped: with 8-byte pointers, a finalizable object of 64 bytes loses bytes 8 to
// 63, a plain one bytes 1 to 63.
void GC::clearFreedObject(void* object)
{
    uint8_t* bits = bitsOf(object);
    const size_t size = sizeOf(object);
    // A virtual table stays so that a tracer or destructor still finds a valid object.
    const size_t keep = (*bits & (ObjectBits::Finalizable | ObjectBits::ExactTrace)) ? sizeof(void*) : 1;
    memset(static_cast<char*>(object) + keep, 0, size - keep);
    *bits &= static_cast<uint8_t>(~ObjectBits::Finalizable);
    if (*bits & ObjectBits::HasWeakRef)
        clearWeakRef(object, true);
}

} // namespace TVgc
