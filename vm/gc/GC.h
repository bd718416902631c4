#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vm/gc/CollectionPolicy.h"
#include "vm/gc/GCBlockHeader.h"
#include "vm/gc/GCPointerTable.h"
#include "vm/gc/MarkStack.h"
#include "vm/gc/OOMListener.h"
#include "vm/gc/PageMap.h"
#include "vm/gc/ScratchStack.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/ZeroCountTable.h"

namespace TVgc {

class AttachedCore;
class GCEventListener;
class GCHeap;
class GCRoot;
class GCThreadScope;
class GCWeakRef;
class ScratchSegmentRoot;
class LargeObjectAllocator;
class RCObject;
class SizeClassAllocator;
class TelemetryTarget;
class MemoryTelemetryListener;
class MemoryObserver;
class ForwardingMemoryObserver;
struct LargeBlock;
struct SmallBlock;

// The flag byte of every collector object.
namespace ObjectBits {
enum : uint8_t {
    Mark = 0x01,         // reached in the current mark (black unless Queued)
    Queued = 0x02,       // on a mark stack, not traced yet (gray)
    Finalizable = 0x04,  // destructor pending
    HasWeakRef = 0x08,
    ExactTrace = 0x10,
    Freed = 0x20,        // freed explicitly, or only cleared because a collection ran
    FreeItem = Mark | Queued,
};
} // namespace ObjectBits

enum class CollectorMode : uint8_t {
    Disabled = 1,
    Greedy = 2,
    Incremental = 3,
    NonIncremental = 4,
};

struct CollectorSettings {
    uint32_t threshold = 256;  // pages
    bool drc = true;
    bool incrementalValidation = false;
    CollectorMode mode = CollectorMode::Incremental;
};

// One garbage-collected heap: size classes of 4096-byte blocks with one flag
// byte per object, large objects on runs of pages, incremental marking
// (exact and conservative) and lazy sweeping. Used by one thread at a time.
class GC : public OOMListener {
public:
    enum AllocFlags : uint32_t {
        Zero = 0x1,
        ContainsPointers = 0x2,
        Finalize = 0x4,
        RefCounted = 0x8,
        ExactTrace = 0x10,
        CanFail = 0x20,
    };

    static constexpr int kNumSizeClasses = 40;
    static constexpr size_t kMaxSmallSize = 1968;
    static constexpr size_t kScanPieceSize = 1968;
    static constexpr int kRecursionBudget = 20;
    static constexpr int64_t kQuickListPoolBytes = 0x1e0000;
    static constexpr uint32_t kItemsBetweenClockChecks = 100;
    static constexpr int32_t kBarrierSegmentsKeptUntilFinalMark = 8;

    GC(GCHeap* heap, const CollectorSettings& settings);
    ~GC();
    GC(const GC&) = delete;
    GC& operator=(const GC&) = delete;

    // ---- Allocation ----------------------------------------------------------

    // Zero-filled memory (large objects only with Zero or ContainsPointers);
    // null only with CanFail.
    void* allocate(size_t size, uint32_t flags);
    void* allocateExtra(size_t baseSize, size_t extraSize, uint32_t flags);

    // The explicit free, through the allocator named by the object's page.
    static void freeObject(void* object);

    // The start of the collector object containing the address, or null.
    void* findObjectStart(const void* address) const;

    static GC* collectorOf(const void* object) { return GCBlockHeader::of(object)->gc; }
    static uint8_t* bitsOf(const void* object) { return GCBlockHeader::of(object)->bitsFor(object); }
    // Item size of a small object, usable size of a large one.
    static size_t sizeOf(const void* object) { return GCBlockHeader::of(object)->size; }
    static bool isLargeObject(const void* object) { return GCBlockHeader::of(object)->bitsShift == 12; }
    static bool holdsPointers(const void* object) { return GCBlockHeader::of(object)->containsPointers; }

    static uint32_t sizeClassIndex(size_t size);
    static uint32_t sizeClassSize(uint32_t index);

    // Items in use minus quick-listed items, plus large objects (the policy's figure).
    uint64_t bytesInUse() const;
    // Every allocator's own counter plus large objects (the telemetry's figure).
    uint64_t allocatorBytesInUse() const;

    // Pages of this collector, with their kinds recorded in the page map.
    void* allocBlock(size_t pages, PageMap::PageKind kind, bool zero, bool canFail);
    void freeBlock(void* block, size_t pages);
    uint64_t ownedPages() const { return m_ownedPages; }
    const PageMap& pageMap() const { return m_pageMap; }

    // Bits arrays of blocks that do not keep them inline.
    uint8_t* allocBits(uint32_t size, uint32_t classIndex, bool canFail);
    void freeBits(uint8_t* bits, uint32_t size, uint32_t classIndex);

    // The collector-wide bound on items parked on quick lists. A requester
    // that is taking a block's items is not coalesced meanwhile.
    void grantQuickListCapacity(int64_t bytes, const SizeClassAllocator* requester);
    void returnQuickListCapacity(int64_t bytes) { m_quickListPool += bytes; }
    void coalesceQuickLists();

    SizeClassAllocator* allocatorFor(uint32_t classIndex, uint32_t flags) const
    {
        return m_allocatorsByFlags[(flags & 0xe) >> 1][classIndex];
    }
    LargeObjectAllocator* largeObjectAllocator() const { return m_largeAllocator; }

    // ---- Marking -------------------------------------------------------------

    // For exact tracers: the start of a collector object, or null.
    void markReference(const void* object)
    {
        if (!object)
            return;
        GCBlockHeader* header = GCBlockHeader::of(object);
        uint8_t* bits = header->bitsFor(object);
        if (*bits & (ObjectBits::Mark | ObjectBits::Queued))
            return;
        if (header->containsPointers) {
            pushGray(object, bits);
        } else {
            *bits |= ObjectBits::Mark;
            m_counters.noPointerObjects++;
            m_counters.noPointerBytes += header->size;
        }
    }
    void markAtom(uintptr_t atom);
    // The conservative step for a word that may or may not point into the heap.
    void markIfManaged(const void* word, bool interiorAllowed);
    void pushObject(const void* object);

    void startIncrementalMark();
    void incrementalMarkStep();
    void finishIncrementalMark(bool scanStack, bool allowShrink);
    void drainMarkStack();
    void markItems(uint32_t count);
    void markItem(void* object);

    // The caller flipped a black object to gray (a store into it while marking).
    void regrayObject(void* object);
    void transferBarrierStack();
    void rescanAfterOverflow();

    bool isMarking() const { return m_marking; }
    int32_t markDepth() const { return m_markDepth; }
    bool markStackOverflowed() const { return m_markStackOverflow; }
    MarkStack& markStack() { return m_markStack; }
    MarkStack& barrierStack() { return m_barrierStack; }

    struct MarkingCounters {
        uint32_t exactObjects = 0;
        uint32_t exactBytes = 0;
        uint32_t conservativeObjects = 0;
        uint32_t conservativeBytes = 0;
        uint32_t noPointerObjects = 0;
        uint32_t noPointerBytes = 0;

        uint64_t objects() const { return uint64_t(exactObjects) + conservativeObjects + noPointerObjects; }
        uint64_t bytes() const { return uint64_t(exactBytes) + conservativeBytes + noPointerBytes; }
    };
    const MarkingCounters& markingCounters() const { return m_counters; }

    // ---- Sweeping ------------------------------------------------------------

    void sweep();
    void finishLazySweep();
    // Zeroes an object that could not be freed because a collection is running.
    void clearFreedObject(void* object);

    bool isSweeping() const { return m_sweeping; }
    uint8_t sweepParity() const { return m_sweepParity; }
    uint32_t sweepCount() const { return m_sweepCount; }
    void releaseAfterSweep(SmallBlock* block);
    void releaseAfterSweep(LargeBlock* block);

    // ---- Collection ----------------------------------------------------------

    // A full collection; nothing while marking work, a sweep or the collector
    // being disabled forbids it.
    void collect(bool scanStack = true, bool allowShrink = true);
    void doCollectionWork();

    // Every allocated byte is charged; a negative budget asks for work.
    void chargeAllocation(uint32_t bytes)
    {
        if (m_policy.charge(bytes))
            doCollectionWork();
    }
    void refundAllocation(uint32_t bytes) { m_policy.refund(bytes); }

    bool isDisabled() const { return m_disabled; }
    bool isGreedy() const { return m_greedy; }
    bool isIncremental() const { return m_incremental; }
    bool incrementalValidation() const { return m_incrementalValidation; }
    bool isDestroying() const { return m_destroying; }
    bool drcEnabled() const { return m_drcEnabled; }

    // ---- Roots ---------------------------------------------------------------

    void registerRoot(GCRoot* root);
    void unregisterRoot(GCRoot* root);
    void markRoots(bool drainAfterEach, bool dynamicPass);
    void resetMarkState();

    // The shared pointer-free 8-byte object that reads as an empty weak
    // reference; also the mark stack's sentinel.
    void* emptyWeakRef() const { return m_emptyWeakRef; }

    // ---- Environment ---------------------------------------------------------

    GCHeap* heap() const { return m_heap; }
    TelemetryTarget* telemetry() const { return m_telemetry; }
    void setTelemetry(TelemetryTarget* telemetry) { m_telemetry = telemetry; }
    // Null while no telemetry session counts memory.
    MemoryTelemetryListener* memoryTelemetry() const { return m_memoryTelemetry; }
    void setMemoryTelemetry(MemoryTelemetryListener* listener) { m_memoryTelemetry = listener; }
    // Told of every allocation and free of this collector; null when none.
    MemoryObserver* memoryObserver() const { return m_memoryObserver; }
    // Null detaches; a second observer is refused while one is set.
    bool setMemoryObserver(MemoryObserver* observer);
    // Observers that may meet (the call-stack sampler and the memory
    // telemetry): the first attached is told first; a third, or a second
    // that samples the call stack as the first does, is refused.
    bool attachMemoryObserver(MemoryObserver* observer);
    void detachMemoryObserver(MemoryObserver* observer);
    bool statisticsEnabled() const;

    // ---- Write barriers and deferred reference counting ----------------------
    // The inline barriers are defined in WriteBarrier.h, the others in
    // WriteBarrier.cpp; the table's own code is in ZeroCountTable.cpp.

    // container: the collector object that holds the slot.
    static inline void writeBarrier(GC* gc, const void* container, void* slot, const void* value);
    static inline void writeBarrierRC(GC* gc, const void* container, void* slot, const void* value);
    // The slot-only forms find the container from the slot's address; a slot
    // outside the collector's objects gets the store alone.
    static inline void writeBarrierRCAtSlot(void* slot, const void* value);
    static inline void clearRCSlot(void* slot);
    static inline void writeBarrierAtSlot(void* slot, const void* value);
    // After raw writes into collector memory.
    static void regrayContaining(GC* gc, const void* address);
    // Offsets and count in words from the object's start.
    static void movePointers(GC* gc, void* object, size_t targetOffset, size_t sourceOffset, size_t count, bool zero);
    static void reversePointers(GC* gc, void* object, size_t offset, size_t count);

    ZeroCountTable& zeroCountTable() { return m_zct; }
    // Set by the player when its main movie is of version 8: then nothing is
    // recorded in the zero-count table while a sweep runs.
    void setVersion8Compatibility(bool on) { m_version8Compatibility = on; }
    bool version8Compatibility() const { return m_version8Compatibility; }

    // ==== Roots, weak references, listeners, thread ownership, scratch memory
    // ==== and the collection policy (GCRoot.cpp, GCWeakRef.cpp,
    // ==== GCEventListener.cpp, GCThreadScope.cpp, ScratchSegmentRoot.cpp,
    // ==== CollectionPolicy.cpp)

    // Cancels the marker's items for the root's range.
    void cancelPendingRootItems(GCRoot* root);

    // The one weak reference of the object (of this collector); the shared
    // empty one when the running sweep is about to free the object.
    GCWeakRef* weakRefFor(const void* object);
    // The object's weak reference reads null from now on.
    void clearWeakRef(const void* object, bool allowShrink);
    // The sweep's pass: weak references of dead objects are cleared, those of
    // live ones are kept alive.
    void sweepWeakRefs();
    const GCPointerTable& weakRefTable() const { return m_weakRefs; }

    void addListener(GCEventListener* listener);
    void removeListener(GCEventListener* listener);
    // Weak references read during the presweep hooks keep their referents.
    void runPresweepHooks();
    void runPostsweepHooks();
    void runPrereapHooks();
    void runPostreapHooks();
    void runPrereapObjectHooks(void* object);
    bool inPresweep() const { return m_inPresweep; }

    // The collector of the calling thread's entry frame, or null.
    static GC* currentCollector();
    bool isOwnedByCurrentThread() const;
    // Takes the collector for the calling thread (waiting for another owner
    // unless tryOnly); nested takes by the owner only count.
    bool acquireForThread(GCThreadScope* scope, bool work, bool tryOnly);
    void releaseFromThread(bool work, GC* previous);
    // Work due when a thread takes or gives back the collector: a queued full
    // collection, else a reap.
    void onOutermostEntry();
    // After an out-of-memory abort: drops the collection in progress and lets go.
    void abandonCollection();
    // Lets other threads use the collector while the function blocks; the
    // caller's stack stays a root meanwhile.
    void runWithStackRoot(void (*function)(void*), void* argument);
    void setAttachedCore(AttachedCore* core) { m_attachedCore = core; }
    AttachedCore* attachedCore() const { return m_attachedCore; }
    GCThreadScope* threadScope() const { return m_threadScope; }

    void* stackAllocPush(size_t size, ScratchMark& mark) { return m_scratch.push(size, mark); }
    void stackAllocPop(const ScratchMark& mark) { m_scratch.popTo(mark); }
    void pushScratchSegment(size_t bytes) { m_scratch.pushSegment(bytes); }
    void popScratchSegment() { m_scratch.popSegment(); }
    const ScratchStack& scratchStack() const { return m_scratch; }
    // Zeroed memory that every mark scans and every reap pins from.
    void* allocRootedScratch(size_t bytes);
    void freeRootedScratch(void* memory);
    ScratchSegmentRoot* scratchSegments() const { return m_scratchSegments; }

    CollectionPolicy& policy() { return m_policy; }
    const CollectionPolicy& policy() const { return m_policy; }
    void collectIfOccupancyAbove(double fraction);
    // Memory that collector objects hold outside the collector; kinds 0 and 1
    // keep their own totals, every other kind only counts in the policy's.
    void addDependentMemory(size_t bytes, int kind);
    void removeDependentMemory(size_t bytes, int kind);
    uint64_t dependentMemory(int kind) const { return kind == 0 || kind == 1 ? m_dependentByKind[kind] : 0; }
    // A request to free memory (to = 0) collects when the collector can be had at once.
    void memoryStatusChange(uint32_t from, uint32_t to) override;

private:
    friend class ZeroCountTable;

    enum class ScanKind { Object, StackRange, LargeObjectRest, RootRange };

    void pushGray(const void* object, uint8_t* bits)
    {
        *bits |= ObjectBits::Queued;
        if (!m_markStack.push(object)) {
            *bits &= static_cast<uint8_t>(~ObjectBits::Queued);
            m_markStackOverflow = true;
        }
    }

    void createAllocators();
    void destroyAllocators();
    void releaseBitsPages();
    void keepBitsLeftover(uint8_t* leftover, size_t bytes);
    void* allocateLarge(size_t size, uint32_t flags);

    void* conservativeCandidate(uintptr_t word, bool interiorAllowed) const;
    void traceExactly(void* object, uint8_t* bits);
    void markUnconstructed(uint8_t* bits);
    void scanRange(const void* start, size_t size, ScanKind kind, const void* origin, bool interiorAllowed);
    void markTypedItem(uintptr_t tag);
    void processTopItem();
    void markRoot(GCRoot* root, bool dynamicPass);
    void scanStack();
    static void* scanStackFrom(void* stackTop, void* gc, void* unused);
    void finishMarking(bool scanStack);
    void drainWithOverflowRescans();
    void rescanSmallObjects();
    void rescanLargeObjects();
    void reportIncrement(uint64_t startTicks, uint64_t objects, uint64_t bytes);

    void finalize();
    void releaseSweptBlocks();
    void clearAllMarks();
    void reportSweep(uint64_t pagesReclaimed);
    double secondsSinceCreation() const;

    // Mode
    bool m_greedy;
    bool m_disabled;
    bool m_incremental;
    bool m_drcEnabled;
    bool m_incrementalValidation;

    uint64_t m_creationTicks;
    uint64_t m_finalMarkStartTicks = 0;
    void* m_emptyWeakRef = nullptr;
    TelemetryTarget* m_telemetry = nullptr;
    MemoryTelemetryListener* m_memoryTelemetry = nullptr;
    MemoryObserver* m_memoryObserver = nullptr;
    // Set while two observers are attached; it is then the observer.
    std::unique_ptr<ForwardingMemoryObserver> m_forwardingObserver;

    // Bits pool
    void* m_bitsFreeLists[kNumSizeClasses] = {};
    uint8_t* m_bitsCursor = nullptr;

    // State
    bool m_destroying = false;
    bool m_marking = false;
    bool m_sweeping = false;
    // From the final root pass to the end of the sweep: whatever the marker
    // reaches now must survive, built or not.
    bool m_finalMarking = false;
    int32_t m_markDepth = 0;
    uint32_t m_markIncrements = 0;

    MarkStack m_markStack;
    MarkStack m_barrierStack;
    bool m_markStackOverflow = false;
    int32_t m_recursionBudget = kRecursionBudget;
    MarkingCounters m_counters;

    SizeClassAllocator* const* m_allocatorsByFlags[8] = {};
    PageMap m_pageMap;
    SizeClassAllocator* m_allocators[5][kNumSizeClasses] = {};
    LargeObjectAllocator* m_largeAllocator = nullptr;
    GCHeap* m_heap;
    uint64_t m_ownedPages = 0;

    uint8_t m_sweepParity = 0;
    uint32_t m_sweepCount = 0;
    SmallBlock* m_smallBlocksToRelease = nullptr;
    LargeBlock* m_largeBlocksToRelease = nullptr;

    int64_t m_quickListPool = kQuickListPoolBytes;
    uint32_t m_quickListCursor = 0;

    SpinLock m_rootListLock;
    GCRoot* m_roots = nullptr;

    // Deferred reference counting
    bool m_version8Compatibility = false;
    ZeroCountTable m_zct;

    // ==== Roots, weak references, listeners, thread ownership, scratch memory
    // ==== and the collection policy

    void linkScratchSegment(ScratchSegmentRoot* root);
    void unlinkScratchSegment(ScratchSegmentRoot* root);
    static void runBlockedWithStackRoot(void* stackTop, void* context);
    void unlinkListeners();
    void endThreadScope();

    CollectionPolicy m_policy;
    uint64_t m_dependentByKind[2] = {};
    GCPointerTable m_weakRefs;
    GCEventListener* m_listeners = nullptr;
    bool m_inPresweep = false;

    SpinLock m_ownerLock;
    std::atomic<uintptr_t> m_ownerThread{0};
    int32_t m_ownerNesting = 0;
    GCThreadScope* m_threadScope = nullptr;
    AttachedCore* m_attachedCore = nullptr;
    void* m_savedStackBase = nullptr;

    ScratchSegmentRoot* m_scratchSegments = nullptr;
    ScratchStack m_scratch{this};
};

} // namespace TVgc
