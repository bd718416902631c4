/*
 * Marks what a collector can reach, in time-limited increments and a final pass. Gray objects wait
 * on m_markStack; processing one marks it and traces it, through its own gcTrace or by a
 * conservative scan of its words, which reaches further objects. startIncrementalMark seeds the
 * stack from the roots, incrementalMarkStep works it off in slices, and finishIncrementalMark
 * completes the mark with the barrier stack, the roots and the thread stack before it sweeps. A
 * failed push only sets m_markStackOverflow, and the drain loops answer the flag by retracing
 * objects already marked.
 */
#include "vm/gc/GC.h"

#include "vm/gc/GCHeap.h"
#include "vm/gc/GCLog.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/LargeObjectAllocator.h"
#include "vm/gc/SizeClassAllocator.h"
#include "vm/gc/CollectorWorkFrame.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/RegisterArea.h"
#include "vm/platform/ThreadStackBase.h"
#include "vm/platform/VmClock.h"

namespace TVgc {

namespace {

constexpr uintptr_t kPageMask = GCBlockHeader::kPageMask;
constexpr uint8_t kNotQueued = static_cast<uint8_t>(~ObjectBits::Queued);

// Kinds 1, 2, 3, 4 and 7 of an atom's low three bits carry a pointer.
constexpr bool atomKindHoldsPointer(uintptr_t kind)
{
    return (kind >= 1 && kind <= 4) || kind == 7;
}

// The pointer-holding kinds that a rescan retraces.
constexpr SizeClassAllocator::Kind kTracedKinds[] = {
    SizeClassAllocator::RefCounted,
    SizeClassAllocator::Traced,
    SizeClassAllocator::TracedFinalized,
};

} // namespace

void GC::markAtom(uintptr_t atom)
{
    // An atom 0x5003 has kind 3 and yields the pointer 0x5000; kinds 0, 5 and 6 are dropped.
    if (atomKindHoldsPointer(atom & 7))
        markReference(reinterpret_cast<const void*>(atom & ~uintptr_t(7)));
}

void GC::pushObject(const void* object)
{
    // The lost entry is not remembered. The flag makes a later rescan retrace marked objects and
    // so meet this one again.
    if (!m_markStack.push(object))
        m_markStackOverflow = true;
}

// ---- The conservative step ---------------------------------------------------

void* GC::conservativeCandidate(uintptr_t word, bool interiorAllowed) const
{
    // The word may be a plain integer, so it is classified through the page map before any block
    // header at its page is read.
    if (!m_pageMap.inRange(word))
        return nullptr;
    const uintptr_t page = word & ~kPageMask;
    switch (m_pageMap.kindOf(word)) {
    case PageMap::kSmallBlock: {
        const SmallBlock* block = reinterpret_cast<const SmallBlock*>(page);
        // Without interior pointers the low three bits count as a tag: 0x1043 is looked up as
        // 0x1040.
        const uintptr_t address = interiorAllowed ? word : word & ~uintptr_t(7);
        if (address < reinterpret_cast<uintptr_t>(block->firstItem))
            return nullptr;
        const SizeClassAllocator* allocator = SizeClassAllocator::ownerOf(block);
        char* item = allocator->itemAt(block, allocator->itemIndex(block, address));
        const uintptr_t start = reinterpret_cast<uintptr_t>(item);
        // For an item at 0x1040, words 0x1040 to 0x104f pass, since they round down to the start
        // or to start + 8; 0x1050 is rejected.
        if (!interiorAllowed && address != start && address != start + 8)
            return nullptr;
        return item;
    }
    case PageMap::kLargeFirst: {
        const uintptr_t offset = word - page;
        // Header addresses refer to no object. Without interior pointers only the object's first
        // eight bytes count, which is its start with any tag; unlike in a small block, start + 8
        // is refused.
        if (offset < LargeBlock::kHeaderSize || (!interiorAllowed && offset >= LargeBlock::kHeaderSize + 8))
            return nullptr;
        return reinterpret_cast<void*>(page + LargeBlock::kHeaderSize);
    }
    case PageMap::kLargeContinuation:
        // An object begins on its first page, so a word into a later page can only be an interior
        // pointer, and the start has to be searched for.
        return interiorAllowed ? findObjectStart(reinterpret_cast<const void*>(word)) : nullptr;
    default:
        return nullptr;
    }
}

void GC::markIfManaged(const void* word, bool interiorAllowed)
{
    void* candidate = conservativeCandidate(reinterpret_cast<uintptr_t>(word), interiorAllowed);
    if (!candidate)
        return;
    GCBlockHeader* header = GCBlockHeader::of(candidate);
    uint8_t* bits = header->bitsFor(candidate);
    // FreeItem is a mask that includes the Mark bit, as the comparisons in the rescans show.
    // Marked objects therefore stop here as free items do, which ends cycles.
    if (*bits & ObjectBits::FreeItem)
        return;
    // Without pointers there is nothing to trace, so the object is marked and counted here and
    // never takes room on the mark stack.
    if (!header->containsPointers) {
        *bits |= ObjectBits::Mark;
        m_counters.noPointerObjects++;
        m_counters.noPointerBytes += header->size;
        return;
    }
    // Small objects are traced depth first on the native stack. The budget is given back after the
    // call, so it limits the nesting depth, not the number of objects; beyond it, and for large
    // objects, the mark stack takes over.
    if (!isLargeObject(candidate) && m_recursionBudget > 0) {
        --m_recursionBudget;
        markItem(candidate);
        ++m_recursionBudget;
        return;
    }
    pushGray(candidate, bits);
}

// ---- Tracing one object ------------------------------------------------------

void GC::markItem(void* object)
{
    uint8_t* bits = bitsOf(object);
    // Objects without the ExactTrace bit are scanned over their whole size, each word being
    // treated as a possible pointer to an object's start.
    if (!(*bits & ObjectBits::ExactTrace)) {
        scanRange(object, sizeOf(object), ScanKind::Object, object, false);
        return;
    }
    if (!*static_cast<void* const*>(object)) {
        markUnconstructed(bits);
        return;
    }
    traceExactly(object, bits);
}

// `new (gc) T(args)` takes the memory before it evaluates the arguments, and an
// argument may allocate and so collect: an exactly traced object without its
// virtual table is zeroed memory with nothing to trace. An increment leaves it
// white, because its constructor may still fill it without barriers and the
// final stack scan meets it again; the final mark keeps it.
void GC::markUnconstructed(uint8_t* bits)
{
    *bits &= kNotQueued;
    if (m_finalMarking)
        *bits |= ObjectBits::Mark;
}

// The mark is set before gcTrace runs, so a reference back to this object finds it already
// reached. gcTrace traces the piece named by the cursor and answers whether more follow. A small
// object runs through cursors 1, 2 and so on at once; a large one continues from the mark stack,
// so that an increment can end between pieces.
void GC::traceExactly(void* object, uint8_t* bits)
{
    *bits = (*bits & kNotQueued) | ObjectBits::Mark;
    GCTraceableObject* traceable = static_cast<GCTraceableObject*>(object);
    const bool more = traceable->gcTrace(this, 0);
    m_counters.exactObjects++;
    m_counters.exactBytes += static_cast<uint32_t>(sizeOf(object));
    if (!more)
        return;
    if (!isLargeObject(object)) {
        for (size_t cursor = 1; traceable->gcTrace(this, cursor); ++cursor) {
        }
        return;
    }
    // The end marker goes in first and so lies beneath the continuation: it is popped after the
    // last piece and clears kBeingScanned. The flag is set only once the marker is on the stack,
    // as nothing would clear it otherwise.
    if (!m_markStack.pushLargeObjectEnd(object)) {
        m_markStackOverflow = true;
        return;
    }
    LargeBlock::ofObject(object)->scanFlags |= LargeBlock::kBeingScanned;
    if (!m_markStack.pushContinuation(object, 1))
        m_markStackOverflow = true;
}

// Reads stack words that may lie in the sanitizer's redzones.
__attribute__((no_sanitize("address")))
void GC::scanRange(const void* start, size_t size, ScanKind kind, const void* origin, bool interiorAllowed)
{
    // Only aligned words are read. A start of 0x1003 with 21 bytes becomes 0x1008 with 16 bytes,
    // two words; a range shorter than the skipped bytes becomes empty.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + 7) & ~uintptr_t(7);
    const size_t skipped = first - reinterpret_cast<uintptr_t>(start);
    size = size > skipped ? size - skipped : 0;
    // One call scans at most one piece and leaves the rest on the mark stack, where it is split
    // again when popped. A range of two and a half pieces takes three visits, and an increment may
    // stop between them.
    if (size > kScanPieceSize) {
        const void* rest = reinterpret_cast<const void*>(first + kScanPieceSize);
        const size_t restSize = size - kScanPieceSize;
        bool pushed = false;
        switch (kind) {
        case ScanKind::StackRange:
            pushed = m_markStack.pushStackRange(rest, restSize, origin);
            break;
        case ScanKind::RootRange:
            pushed = m_markStack.pushRootRest(rest, restSize, origin);
            break;
        case ScanKind::Object:
            // An object longer than one piece must be a large object, because its LargeBlock
            // header is used here. The end marker again goes beneath the rest.
            pushed = m_markStack.pushLargeObjectEnd(start);
            if (pushed) {
                LargeBlock::ofObject(start)->scanFlags |= LargeBlock::kBeingScanned;
                pushed = m_markStack.pushLargeObjectRest(rest, restSize, start);
            }
            break;
        case ScanKind::LargeObjectRest:
            pushed = m_markStack.pushLargeObjectRest(rest, restSize, origin);
            break;
        }
        // The first piece is still scanned after a failed push; the overflow rescan makes up for
        // the rest.
        if (!pushed)
            m_markStackOverflow = true;
        size = kScanPieceSize;
    }
    // Stack and root ranges have no object bits, and the rest of a large object was marked with
    // its first piece. The mark precedes the loop so that self-references stop at once.
    if (kind == ScanKind::Object) {
        uint8_t* bits = bitsOf(start);
        *bits = (*bits & kNotQueued) | ObjectBits::Mark;
    }
    m_counters.conservativeObjects++;
    m_counters.conservativeBytes += static_cast<uint32_t>(size);
    const void* const* words = reinterpret_cast<const void* const*>(first);
    for (size_t i = 0, count = size / sizeof(void*); i < count; ++i)
        markIfManaged(words[i], interiorAllowed);
}

// ---- The mark stack's items --------------------------------------------------

void GC::markTypedItem(uintptr_t tag)
{
    void* start;
    size_t size;
    void* origin;
    switch (tag) {
    case MarkStack::kContinuation: {
        void* object;
        size_t cursor;
        m_markStack.popContinuation(object, cursor);
        // The successor is pushed before tracing and so lies beneath the objects this piece
        // pushes, which are handled first. By the time gcTrace reports the end, the successor may
        // be buried, so it is cancelled at its remembered position instead of being popped.
        uintptr_t* successor = nullptr;
        if (m_markStack.pushContinuation(object, cursor + 1))
            successor = m_markStack.topPosition();
        else
            m_markStackOverflow = true;
        if (!static_cast<GCTraceableObject*>(object)->gcTrace(this, cursor) && successor)
            m_markStack.cancelItem(successor);
        return;
    }
    case MarkStack::kStackRange:
        m_markStack.popRange(start, size, origin);
        // Only the thread stack is scanned with interior pointers allowed, since native code may
        // hold nothing but an address inside an object.
        scanRange(start, size, ScanKind::StackRange, origin, true);
        return;
    case MarkStack::kLargeObjectRest:
        m_markStack.popRange(start, size, origin);
        scanRange(start, size, ScanKind::LargeObjectRest, origin, false);
        return;
    case MarkStack::kRootRest:
        m_markStack.popRange(start, size, origin);
        scanRange(start, size, ScanKind::RootRange, origin, false);
        return;
    case MarkStack::kRootEnd:
        // All of the root's items above the marker are done, so the root must no longer refer to a
        // position on the mark stack.
        static_cast<GCRoot*>(m_markStack.popMarker())->m_pendingItem = nullptr;
        return;
    case MarkStack::kLargeObjectEnd:
        LargeBlock::ofObject(m_markStack.popMarker())->scanFlags &= static_cast<uint8_t>(~LargeBlock::kBeingScanned);
        return;
    default:
        GCHeap::failInconsistentState("mark stack item");
    }
}

void GC::processTopItem()
{
    // A tag on top announces a typed item, whose other words markTypedItem pops. Any other word is
    // an object; it is removed before tracing because tracing pushes onto the same stack.
    const uintptr_t word = m_markStack.peek();
    if (MarkStack::isTag(word)) {
        markTypedItem(word);
        return;
    }
    m_markStack.pop();
    if (word)
        markItem(reinterpret_cast<void*>(word));
}

void GC::drainMarkStack()
{
    ++m_markDepth;
    while (!m_markStack.isEmpty())
        processTopItem();
    --m_markDepth;
}

// Counts stack items, not objects: one item may reach many small objects through the recursion in
// markIfManaged.
void GC::markItems(uint32_t count)
{
    ++m_markDepth;
    for (uint32_t i = 0; i < count && !m_markStack.isEmpty(); ++i)
        processTopItem();
    --m_markDepth;
}

// ---- Gray again and overflow -------------------------------------------------

void GC::regrayObject(void* object)
{
    uint8_t* bits = bitsOf(object);
    // During the sweep no tracing follows, so the object is only marked.
    if (m_sweeping) {
        *bits = (*bits & kNotQueued) | ObjectBits::Mark;
        return;
    }
    // The mark stack is the fallback when the barrier stack cannot grow. If both refuse, no stack
    // holds the object, so Queued is cleared and the overflow rescan is requested.
    if (m_barrierStack.push(object) || m_markStack.push(object))
        return;
    *bits &= kNotQueued;
    m_markStackOverflow = true;
}

void GC::transferBarrierStack()
{
    if (m_markStack.transferAll(m_barrierStack))
        return;
    // When the whole transfer fails, a single word is moved so that every round makes some
    // progress, and the flag brings the caller's loop back for the remainder.
    m_markStackOverflow = true;
    m_markStack.transferOneWord(m_barrierStack);
}

void GC::rescanAfterOverflow()
{
    // Each root is drained before the next to keep the mark stack short. Roots of dynamic size are
    // left to the loop in finishMarking.
    markRoots(true, false);
    ++m_markDepth;
    rescanSmallObjects();
    rescanLargeObjects();
    --m_markDepth;
}

void GC::rescanSmallObjects()
{
    for (uint32_t index = 0; index < kNumSizeClasses; ++index) {
        for (SizeClassAllocator::Kind kind : kTracedKinds) {
            const SizeClassAllocator* allocator = m_allocators[kind][index];
            for (SmallBlock* block = allocator->firstBlock(); block; block = block->nextBlock()) {
                for (uint32_t i = 0; i < allocator->itemsPerBlock(); ++i) {
                    char* item = allocator->itemAt(block, i);
                    // The masked bits must equal Mark exactly: white objects have not been
                    // reached, and free items hold nothing to trace. Draining after each item
                    // keeps a second overflow unlikely.
                    if ((*block->bitsFor(item) & ObjectBits::FreeItem) != ObjectBits::Mark)
                        continue;
                    markItem(item);
                    drainMarkStack();
                }
            }
        }
    }
}

void GC::rescanLargeObjects()
{
    for (LargeBlock* block = m_largeAllocator->firstBlock(); block; block = block->nextBlock()) {
        // Large objects with and without pointers share one list, so containsPointers is tested
        // here, while the small ones are already separated by kind.
        if ((block->objectBits & ObjectBits::FreeItem) != ObjectBits::Mark || !block->containsPointers)
            continue;
        markItem(block->object());
        drainMarkStack();
    }
}

void GC::drainWithOverflowRescans()
{
    drainMarkStack();
    while (m_markStackOverflow) {
        // Cleared before the rescan, so that a push failing during it is seen by the loop's next
        // test.
        m_markStackOverflow = false;
        rescanAfterOverflow();
        transferBarrierStack();
        drainMarkStack();
    }
}

// ---- Roots and the stack -----------------------------------------------------

void GC::markRoots(bool drainAfterEach, bool dynamicPass)
{
    if (!dynamicPass)
        markReference(m_emptyWeakRef);
    // Held for the whole walk, draining included, because m_next is read only after the root has
    // been traced.
    SpinLock::Holder lock(m_rootListLock);
    ++m_markDepth;
    for (GCRoot* root = m_roots; root; root = root->m_next) {
        markRoot(root, dynamicPass);
        if (drainAfterEach)
            drainMarkStack();
    }
    --m_markDepth;
}

void GC::markRoot(GCRoot* root, bool dynamicPass)
{
    // Exactly traced roots run in both passes, and the result of gcTrace is ignored, so such a
    // root has to trace everything at cursor 0.
    if (root->isExactlyTraced()) {
        root->gcTrace(this, 0);
        return;
    }
    const size_t size = root->currentSize();
    if (root->hasDynamicSize() != dynamicPass || !root->start())
        return;
    if (size > kScanPieceSize) {
        // A root may be scanned again while pieces of an earlier scan are still pending. The new
        // scan starts from the beginning, so the old items are cancelled and m_pendingItem moves
        // to the new end marker, which lies beneath the new rest.
        if (m_markStack.pushRootEnd(root)) {
            uintptr_t* marker = m_markStack.topPosition();
            if (root->m_pendingItem)
                m_markStack.cancelRootItems(root->m_pendingItem, root);
            root->m_pendingItem = marker;
        } else {
            m_markStackOverflow = true;
        }
    }
    scanRange(root->start(), size, ScanKind::RootRange, root, false);
}

__attribute__((noinline))
void GC::scanStack()
{
    // Callee-saved registers may hold the only reference to an object.
    __builtin_unwind_init();
    // This frame holds the saved registers and stays live during the call, so the scan must begin
    // in a deeper frame to cover them.
    razuvez::callWithRegisterArea(&GC::scanStackFrom, this, nullptr);
}

void* GC::scanStackFrom(void* stackTop, void* collector, void*)
{
    GC* gc = static_cast<GC*>(collector);
    char* base = static_cast<char*>(threadStackBase());
    if (!base)
        GCHeap::failInconsistentState("stack base unknown");
    // The stack grows downwards: with the top at 0x7000 and the base at 0x8000, 0x1000 bytes are
    // scanned. If the push fails, the flag makes finishMarking repeat its round, stack scan
    // included.
    if (!gc->m_markStack.pushStackRange(stackTop, static_cast<size_t>(base - static_cast<char*>(stackTop)), stackTop))
        gc->m_markStackOverflow = true;
    gc->drainMarkStack();
    return nullptr;
}

// ---- Phases ------------------------------------------------------------------

void GC::startIncrementalMark()
{
    if (m_marking)
        return;
    // The policy rolls the counters of the previous mark into its totals first.
    m_policy.signal(CollectionPolicy::StartMarkBegin);
    m_counters = MarkingCounters{};
    m_markIncrements = 0;
    m_marking = true;
    // Blocks still waiting for the lazy sweep depend on the marks of the previous cycle, so they
    // are swept before new marks are set.
    finishLazySweep();
    // Without incremental marking nothing is traced here; finishMarking visits the roots itself.
    if (m_incremental) {
        TelemetrySpan span(".gc.Mark", m_telemetry);
        CollectorWorkFrame frame(this, "[mark]");
        markRoots(false, false);
    }
    m_policy.signal(CollectionPolicy::StartMarkEnd);
    if (m_incremental)
        incrementalMarkStep();
}

void GC::incrementalMarkStep()
{
    const int32_t budget = m_incrementalValidation ? 1 : m_policy.incrementMilliseconds();
    const uint64_t millis = budget > 0 ? uint64_t(budget) : 0;
    TelemetrySpan span(".gc.Mark", m_telemetry);
    CollectorWorkFrame frame(this, "[mark]");
    // Only surplus barrier segments are taken, and only when the mark stack is empty. With no work
    // at all, the policy still receives a matching begin and end.
    if (m_markStack.isEmpty()) {
        if (m_barrierStack.olderSegments() > kBarrierSegmentsKeptUntilFinalMark)
            m_markStack.transferOlderSegment(m_barrierStack);
        if (m_markStack.isEmpty()) {
            m_policy.signal(CollectionPolicy::IncrementBegin);
            m_policy.signal(CollectionPolicy::IncrementEnd);
            return;
        }
    }
    ++m_markDepth;
    ++m_markIncrements;
    m_policy.signal(CollectionPolicy::IncrementBegin);
    const uint64_t start = razuvez::monotonicTicks();
    // A budget of 5 ms at 1,000,000,000 ticks per second gives 5,000,000 ticks. With a budget of 0
    // the loop still handles one batch, because the clock is read after it.
    const uint64_t deadline = start + millis * razuvez::monotonicTicksPerSecond() / 1000;
    const uint64_t objectsBefore = m_counters.objects();
    const uint64_t bytesBefore = m_counters.bytes();
    do {
        if (m_markStack.isEmpty()) {
            if (m_barrierStack.olderSegments() > kBarrierSegmentsKeptUntilFinalMark)
                m_markStack.transferOlderSegment(m_barrierStack);
            if (m_markStack.isEmpty())
                break;
        }
        const size_t pending = m_markStack.count();
        markItems(pending < kItemsBetweenClockChecks ? static_cast<uint32_t>(pending) : kItemsBetweenClockChecks);
        frame.takeDueSamples();
    } while (razuvez::monotonicTicks() < deadline);
    m_policy.signal(CollectionPolicy::IncrementEnd);
    --m_markDepth;
    if (statisticsEnabled())
        reportIncrement(start, m_counters.objects() - objectsBefore, m_counters.bytes() - bytesBefore);
}

void GC::reportIncrement(uint64_t startTicks, uint64_t objects, uint64_t bytes)
{
    const double millis = double(razuvez::monotonicTicks() - startTicks) * 1000.0 / double(razuvez::monotonicTicksPerSecond());
    const uint64_t kilobytes = bytes / 1024;
    // Kilobytes per millisecond stand for megabytes per second: 6144 kb in 3 ms print as 2048. An
    // unmeasurably short time gives 0 instead of a division by zero.
    const unsigned rate = millis > 0 ? static_cast<unsigned>(double(kilobytes) / millis) : 0;
    gcLog("[mem] mark(%d) %d objects (%d kb %d mb/s) in %.2f millis (%.4f s)\n", static_cast<int>(m_markIncrements),
          static_cast<int>(objects), static_cast<int>(kilobytes), rate, millis, secondsSinceCreation());
}

void GC::finishMarking(bool scanStack)
{
    TelemetrySpan span(".gc.Mark", m_telemetry);
    CollectorWorkFrame frame(this, "[mark]");
    // Most of the remaining work is done before the final mark is announced and m_finalMarking
    // changes how unconstructed objects are treated.
    drainWithOverflowRescans();
    m_finalMarkStartTicks = razuvez::monotonicTicks();
    m_policy.signal(CollectionPolicy::FinalMarkBegin);
    m_finalMarking = true;
    transferBarrierStack();
    // The roots may have changed since the mark began, so they are visited again, after the
    // objects noted by the write barrier have been taken over.
    markRoots(false, false);
    // A round ends the mark only if none of its pushes failed. Otherwise marked objects are
    // retraced, and dynamic roots and the stack are scanned anew.
    for (;;) {
        markRoots(false, true);
        if (scanStack)
            this->scanStack();
        drainMarkStack();
        if (!m_markStackOverflow)
            break;
        m_markStackOverflow = false;
        rescanAfterOverflow();
        transferBarrierStack();
    }
    resetMarkState();
    m_barrierStack.clear();
    m_zct.releaseSpareBlocks();
}

void GC::finishIncrementalMark(bool scanStack, bool allowShrink)
{
    // Does nothing without a mark in progress, and refuses to start a sweep from inside a sweep or
    // while the ZCT is being reaped.
    if (!m_marking || m_sweeping || m_zct.isReaping())
        return;
    finishMarking(scanStack);
    m_policy.signal(CollectionPolicy::FinalMarkEnd);
    m_policy.signal(CollectionPolicy::SweepBegin);
    sweep();
    m_policy.signal(allowShrink ? CollectionPolicy::SweepEnd : CollectionPolicy::SweepEndNoShrink);
}

} // namespace TVgc
