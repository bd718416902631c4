#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/HeapPartition.h"
#include "vm/gc/HeapSettings.h"
#include "vm/gc/SparsePointerList.h"
#include "vm/gc/SpinLock.h"

namespace TVgc {

class GC;
class HeapEntryFrame;
class OOMListener;

// The memory status that the page heap reports to its listeners. 0 is no
// status: it is the code of a request to free memory.
enum MemoryStatus : uint32_t {
    kFreeMemoryIfPossible = 0,
    kMemoryNormal = 1,
    kMemorySoftLimitReached = 2,
    kMemoryAbort = 3,
};

// The process-wide page heap: runs of 4096-byte pages for every allocator of
// the runtime, with hard and soft limits and the out-of-memory machinery.
class GCHeap {
public:
    static constexpr size_t kBlockSize = 4096;

    enum AllocFlags : int {
        kExpand = 1,          // the heap may grow
        kZero = 2,            // the pages must read as zero
        kProfile = 4,         // accepted and ignored
        kCanFail = 8,         // null instead of an abort; limits crossed give the pages back
        kNoOOMHandling = 16,  // no listener call and no limit check during the call
    };

    // Reasons a growth of the heap fails; 0 is success.
    enum ExpandFailure : int {
        kExpandOk = 0,
        kReserveFailed = 1,
        kAlignedAllocFailed = 2,
        kCommitInPlaceFailed = 3,
        kCommitOldRegionFailed = 4,
        kCommitNewReservationFailed = 5,
        kCommitNewRegionFailed = 6,
        kHardLimitExceeded = 7,
    };

    // Builds the heap in static storage and publishes it. An initial size the
    // system cannot supply aborts for out of memory.
    static void init(const HeapSettings& settings);
    // Destroys the heap under the entry lock; answers the bytes FixedMalloc still held.
    static size_t destroy();
    static GCHeap* instance() { return s_instance.load(std::memory_order_acquire); }

    // True when the calling thread may not enter: no heap, or an aborted heap
    // and no frame of this thread inside it. Asked under the entry lock.
    static bool entryRefused();

    // A run of `pages` pages, or null (only with kCanFail).
    void* alloc(size_t pages, int flags = kExpand, size_t alignment = 1);
    void free(void* item, bool profile = false, bool oomHandling = true);
    // Pages of the run at `item` (a block base or a direct large allocation); 0 for neither.
    size_t size(const void* item);

    // Gives free pages back to the system when much of the heap is free.
    void decommit();
    // From the platform's memory warning: frees bytes / 4096 pages through the
    // listeners, or as much as possible for 0xffffffff.
    void requestFreeMemory(size_t bytes);
    // The C library failed an allocation of `bytes`; frees memory or aborts.
    void systemAllocFailed(size_t bytes, int attempt);

    void addExternalPressure(size_t bytes);
    void removeExternalPressure(size_t bytes);

    void addOOMListener(OOMListener* listener);
    void removeOOMListener(OOMListener* listener);
    void addCollector(GC* gc);
    void removeCollector(GC* gc);
    // Runs `visit` over the registered collectors.
    void visitCollectors(void (*visit)(GC* gc, void* context), void* context);

    // The abort sequence: message, then exit with the configured code, a stop
    // of the process without an entered frame, or the release of the frame's
    // registered objects and a long jump to it.
    [[noreturn]] static void abortOutOfMemory();
    [[noreturn]] static void failTooLarge();
    [[noreturn]] static void failInconsistentState(const char* reason);

    // A nonzero count keeps an aborted heap alive after its last frame left.
    void holdDestruction() { m_destructionHold.fetch_add(1, std::memory_order_relaxed); }
    void releaseDestructionHold() { m_destructionHold.fetch_sub(1, std::memory_order_relaxed); }

    // The calling thread's current entry frame, or null.
    HeapEntryFrame* currentFrame() const;

    HeapPartition& partition() { return m_partition; }
    FixedMalloc& fixedMalloc() { return m_fixedMalloc; }
    SpinLock& heapLock() { return m_lock; }
    const HeapSettings& settings() const { return m_settings; }
    // Live settings (the administrator settings file's options); change under care.
    HeapSettings& mutableSettings() { return m_settings; }

    MemoryStatus status() const { return static_cast<MemoryStatus>(m_status.load(std::memory_order_acquire)); }
    bool oomHandlingEnabled() const { return m_oomHandling.load(std::memory_order_relaxed); }
    int32_t enteredFrames() const { return m_enterCount.load(std::memory_order_acquire); }

    // Sizes for the collection policy, in pages unless named.
    size_t heapSize() const;
    size_t heapSizeWithPressure() const;
    size_t freePages() const { return heapSize() - allocatedPages(); }
    size_t allocatedPages() const { return m_totalAllocatedPages.load(std::memory_order_relaxed); }
    size_t peakSizeBytes() const { return m_peakSize.load(std::memory_order_relaxed); }
    size_t externalPressureBytes() const { return m_externalPressure.load(std::memory_order_relaxed); }
    size_t blockTablePages() const { return m_totalBlockPages.load(std::memory_order_relaxed); }
    size_t largePages() const { return m_totalLargePages.load(std::memory_order_relaxed); }
    size_t decommittedPages() const { return m_totalDecommittedPages.load(std::memory_order_relaxed); }

    // The heap map, printed when verbose.
    void dumpRegions();

private:
    friend class HeapPartition;
    friend class HeapEntryFrame;

    explicit GCHeap(const HeapSettings& settings);
    ~GCHeap() = default;
    GCHeap(const GCHeap&) = delete;
    GCHeap& operator=(const GCHeap&) = delete;

    void createFrameKey();
    void deleteFrameKey();
    bool setCurrentFrame(HeapEntryFrame* frame);
    void leaveFrame(HeapEntryFrame* frame);
    static size_t destroyInstance(GCHeap* heap);
    size_t teardown();

    void* allocHelper(size_t pages, bool expand, bool& zero, size_t alignment);
    int expand(size_t pages);
    void* largeAlloc(size_t pages, size_t alignment);
    void largeFree(void* item);
    void raisePeakSize();
    bool wantsDecommit(uint64_t& amount, uint64_t& heapPages, uint64_t& freePages) const;
    bool canFailAllocationSucceeds() const;

    bool hardLimitExceeded(size_t pages = 0) const;
    bool softLimitExceeded(size_t pages = 0) const;
    void checkLimits();
    void checkHardLimit();
    void checkSoftLimit();
    void checkReturnToNormal();
    void changeStatus(MemoryStatus to);
    void releaseForRecovery(size_t minimumPages);
    [[noreturn]] void abortLocked();

    static std::atomic<GCHeap*> s_instance;

    HeapPartition m_partition;
    std::atomic<uint64_t> m_totalBlockPages{0};
    std::atomic<uint64_t> m_totalDecommittedPages{0};
    std::atomic<uint64_t> m_totalLargePages{0};
    std::atomic<uint64_t> m_totalAllocatedPages{0};
    FixedMalloc m_fixedMalloc;
    std::atomic<uint64_t> m_externalPressure{0};
    SpinLock m_lock;
    HeapSettings m_settings;
    SparsePointerList m_gcs;
    SparsePointerList m_listeners;
    bool m_frameKeyCreated = false;
    pthread_key_t m_frameKey{};
    std::atomic<uint32_t> m_status{kMemoryNormal};
    std::atomic<int32_t> m_enterCount{0};
    std::atomic<int32_t> m_destructionHold{0};
    std::atomic<bool> m_oomHandling{true};
    std::atomic<bool> m_statusNotificationBeingSent{false};
    std::atomic<uint64_t> m_peakSize{0};
    std::atomic<bool> m_abortStatusNotificationSent{false};
};

} // namespace TVgc
