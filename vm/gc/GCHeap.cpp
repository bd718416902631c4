/*
 * Hands out runs of pages to the process's single heap users, carves them from a partition or maps
 * big ones straight from the system, and polices the memory limits. m_lock guards the page
 * bookkeeping and status changes; it is dropped around listener calls, so heap state can change
 * across any step that notifies. When pages run short, listeners are asked to free memory first,
 * and an abort follows if that does not help a request that must succeed. An abort jumps back to
 * the thread's entry frame; the last frame to leave then tears the heap down, unless a destruction
 * hold is set.
 */
#include "vm/gc/GCHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/OOMListener.h"
#include "vm/platform/PlatformMemory.h"
#include "vm/platform/PlatformOutput.h"

namespace TVgc {

std::atomic<GCHeap*> GCHeap::s_instance{nullptr};

namespace {

// The heap object lives in static storage, so creating it needs no allocator, and
// destroyInstance() runs the destructor by hand without freeing anything.
alignas(GCHeap) unsigned char g_heapStorage[sizeof(GCHeap)];

// A byte count of this value passed to requestFreeMemory() is taken as a page count as it stands,
// not divided by the page size.
constexpr size_t kAllPages = 0xffffffff;

} // namespace

// Life cycle.

void GCHeap::init(const HeapSettings& settings)
{
    // A second call changes nothing: the settings of the first one stay in force.
    if (instance())
        return;
    GCHeap* heap = new (g_heapStorage) GCHeap(settings);
    // Published once the constructor has finished, so a thread that loads the pointer with acquire
    // sees a complete heap.
    s_instance.store(heap, std::memory_order_release);
}

size_t GCHeap::destroy()
{
    // leaveFrame() decides on destruction under the same lock, so the two paths cannot both tear
    // down one heap.
    SpinLock::Holder entry(entryLock());
    GCHeap* heap = instance();
    if (!heap)
        return 0;
    return destroyInstance(heap);
}

// Both callers hold the entry lock. The leak count is in bytes and is taken before the destructor
// runs.
size_t GCHeap::destroyInstance(GCHeap* heap)
{
    const size_t leaked = heap->teardown();
    heap->~GCHeap();
    return leaked;
}

GCHeap::GCHeap(const HeapSettings& settings) : m_partition(this, 0), m_settings(settings)
{
    // The key comes first because abortLocked(), reached when the initial expansion fails, looks
    // up the current frame through it.
    createFrameKey();
    m_lock.lock();
    if (const int failure = expand(m_settings.initialSize)) {
        logMessage("error: failed to create initial heap: %u %u\n", static_cast<unsigned>(failure), 0u);
        abortLocked();
    }
    m_lock.unlock();
    m_fixedMalloc.init(this, 0);
}

// The order matters: usage is read before the fixed allocator is destroyed, and that allocator
// goes before the partition gives up its memory.
size_t GCHeap::teardown()
{
    m_gcs.clear();
    m_listeners.clear();
    size_t requested = 0;
    size_t leaked = 0;
    m_fixedMalloc.getUsage(requested, leaked);
    if (m_settings.verbose)
        logMessage("Leaked %d bytes in FixedMalloc slice %d\n", static_cast<int>(leaked), 0);
    m_fixedMalloc.destroy();
    if (m_settings.verbose)
        m_partition.reportLeaks();
    m_partition.releaseMemory();
    s_instance.store(nullptr, std::memory_order_release);
    // With the instance pointer already null, taking and dropping the lock waits for a thread
    // still inside a locked section to get out before the heap is destroyed.
    m_lock.lock();
    m_lock.unlock();
    // A frame without a heap makes a later abortLocked() stop the process instead of jumping.
    if (HeapEntryFrame* frame = currentFrame())
        frame->m_heap = nullptr;
    deleteFrameKey();
    return leaked;
}

void GCHeap::createFrameKey()
{
    // Without a key no frame can enter, and an abort stops the process.
    m_frameKeyCreated = pthread_key_create(&m_frameKey, nullptr) == 0;
}

void GCHeap::deleteFrameKey()
{
    // A key the system does not take back is only a slot lost to the process.
    if (m_frameKeyCreated)
        m_frameKeyCreated = pthread_key_delete(m_frameKey) != 0;
}

// Thread state.

HeapEntryFrame* GCHeap::currentFrame() const
{
    return m_frameKeyCreated ? static_cast<HeapEntryFrame*>(pthread_getspecific(m_frameKey)) : nullptr;
}

bool GCHeap::setCurrentFrame(HeapEntryFrame* frame)
{
    return m_frameKeyCreated && pthread_setspecific(m_frameKey, frame) == 0;
}

// After an abort, new threads are kept out, but a thread that already has a frame may still enter
// again.
bool GCHeap::entryRefused()
{
    GCHeap* heap = instance();
    return !heap || (heap->status() == kMemoryAbort && !heap->currentFrame());
}

// Called as a frame ends. abortLocked() only records the abort; the listeners hear of it here,
// from the first frame that leaves afterwards.
void GCHeap::leaveFrame(HeapEntryFrame* frame)
{
    m_lock.lock();
    if (status() == kMemoryAbort && !m_abortStatusNotificationSent.load(std::memory_order_relaxed)) {
        // Set before changeStatus(), which drops the lock while it calls listeners; another
        // leaving thread would otherwise send the notice again.
        m_abortStatusNotificationSent.store(true, std::memory_order_relaxed);
        changeStatus(kMemoryAbort);
    }
    m_lock.unlock();

    SpinLock::Holder entry(entryLock());
    // The thread's slot exists since this frame entered, so storing into it cannot fail.
    if (currentFrame())
        setCurrentFrame(frame->m_previous);
    // fetch_sub returns the count before the subtraction, so 1 means that no frame is left.
    const bool last = m_enterCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
    if (last && status() == kMemoryAbort && m_abortStatusNotificationSent.load(std::memory_order_relaxed)
        && m_destructionHold.load(std::memory_order_acquire) == 0)
        destroyInstance(this);
}

// Page runs.

void* GCHeap::alloc(size_t pages, int flags, size_t alignment)
{
    const bool canFail = flags & kCanFail;
    const bool oomHandling = !(flags & kNoOOMHandling);
    bool zero = flags & kZero;
    m_lock.lock();
    // The setting is heap-wide and is switched off just for this request, so each way out that
    // returns to the caller puts the saved value back.
    const bool saved = oomHandlingEnabled();
    if (!oomHandling)
        m_oomHandling.store(false, std::memory_order_relaxed);
    void* item = allocHelper(pages, flags & kExpand, zero, alignment);
    if (!item) {
        // Listeners run with the lock released, so pages may have appeared meanwhile; the second
        // attempt starts from scratch.
        releaseForRecovery(pages);
        // The first attempt may have cleared the flag, so it is read again from the request.
        zero = flags & kZero;
        item = allocHelper(pages, flags & kExpand, zero, alignment);
    }
    if (!item) {
        if (!canFail)
            abortLocked();
        m_oomHandling.store(saved, std::memory_order_relaxed);
        m_lock.unlock();
        return nullptr;
    }
    m_partition.addAllocated(static_cast<int64_t>(pages));
    if (oomHandlingEnabled())
        checkLimits();
    m_oomHandling.store(saved, std::memory_order_relaxed);
    m_lock.unlock();
    // Still set only if the pages are not known to be zero. The run already belongs to the caller,
    // so clearing it needs no lock.
    if (zero)
        std::memset(item, 0, pages * kBlockSize);
    // A request that may fail is turned down when the heap is over a limit, even though pages were
    // found. free() takes the lock itself, hence the check after unlocking.
    if (canFail && !canFailAllocationSucceeds()) {
        free(item, flags & kProfile, oomHandling);
        return nullptr;
    }
    return item;
}

bool GCHeap::canFailAllocationSucceeds() const
{
    return status() != kMemorySoftLimitReached && !softLimitExceeded() && !hardLimitExceeded();
}

// Runs with the lock held. On return, zero tells whether the caller still has to clear the pages.
void* GCHeap::allocHelper(size_t pages, bool expand, bool& zero, size_t alignment)
{
    if (BlockDescriptor* block = m_partition.allocBlock(pages, zero, alignment))
        return block->baseAddr;
    if (!expand)
        return nullptr;
    if (hardLimitExceeded(pages) || softLimitExceeded(pages))
        releaseForRecovery(pages);
    // Only the hard limit refuses growth here; passing the soft limit merely triggers the recovery
    // above.
    if (hardLimitExceeded(pages))
        return nullptr;
    if (pages >= HeapPartition::kLargeAllocThreshold && m_settings.useVirtualMemory) {
        // Fresh pages from the system already read as zero.
        zero = false;
        return largeAlloc(pages, alignment);
    }
    // The result is not needed: if the expansion failed, the search below finds no block and
    // returns null.
    this->expand(pages);
    BlockDescriptor* block = m_partition.allocBlock(pages, zero, alignment);
    return block ? block->baseAddr : nullptr;
}

void GCHeap::free(void* item, bool profile, bool oomHandling)
{
    m_lock.lock();
    BlockDescriptor* block = m_partition.blockFor(item);
    HeapRegion* region = block ? nullptr : m_partition.regionFor(item);
    if (block ? (block->size == 0 || block->isFree()) : !region) {
        // The failure path ends in abortOutOfMemory(), which takes the lock again.
        m_lock.unlock();
        failInconsistentState("Free of a page run the heap did not hand out");
    }
    const bool saved = oomHandlingEnabled();
    // A caller can switch the handling off for this call, but cannot switch it on when it is
    // already off.
    m_oomHandling.store(saved && oomHandling, std::memory_order_relaxed);
    // Counted before the release below, which drops the record the size comes from. A large run
    // has no block and extends from the item to its region's commit top.
    const size_t pages = block ? block->size : (region->commitTop - static_cast<char*>(item)) / kBlockSize;
    std::memset(item, 0, pages * kBlockSize);
    m_partition.addAllocated(-static_cast<int64_t>(pages));
    // The run was just cleared: a request for zeroed pages need not clear it again.
    if (block)
        m_partition.addToFreeList(block, false);
    else
        largeFree(item);
    m_oomHandling.store(saved, std::memory_order_relaxed);
    m_lock.unlock();
}

// In pages. An address inside a block but not at its start gives 0, as does one the heap does not
// know.
size_t GCHeap::size(const void* item)
{
    SpinLock::Holder hold(m_lock);
    if (BlockDescriptor* block = m_partition.blockFor(item))
        return block->baseAddr == item ? block->size : 0;
    HeapRegion* region = m_partition.regionFor(item);
    if (!region || !region->isLargeAllocation())
        return 0;
    return (region->commitTop - static_cast<const char*>(item)) / kBlockSize;
}

int GCHeap::expand(size_t pages)
{
    const int result = m_partition.expandHeap(pages);
    raisePeakSize();
    return result;
}

void GCHeap::raisePeakSize()
{
    const uint64_t bytes = heapSize() * kBlockSize;
    if (bytes > m_peakSize.load(std::memory_order_relaxed))
        m_peakSize.store(bytes, std::memory_order_relaxed);
}

void* GCHeap::largeAlloc(size_t pages, size_t alignment)
{
    // The region record is secured before any memory is mapped, so newRegion() has one to use once
    // the mapping succeeds.
    if (!m_partition.ensureRegionRecord(true))
        return nullptr;
    size_t reserved = pages;
    char* base = static_cast<char*>(reserveMemory(nullptr, reserved * kBlockSize));
    if (base && HeapPartition::alignmentSlop(base, alignment)) {
        // A range the system will not take back is lost to the process either way.
        releaseMemory(base, reserved * kBlockSize);
        // For 200 pages aligned to 16, this reserves 215: at most 15 pages are skipped at the
        // front, and 200 still fit behind them.
        reserved = pages + alignment - 1;
        base = static_cast<char*>(reserveMemory(nullptr, reserved * kBlockSize));
    }
    if (!base)
        return nullptr;
    char* item = base + HeapPartition::alignmentSlop(base, alignment) * kBlockSize;
    if (!commitMemory(item, pages * kBlockSize)) {
        releaseMemory(base, reserved * kBlockSize);
        return nullptr;
    }
    // The commit top is set to the end of the item, which free(), size() and largeFree() use to
    // work out its length.
    m_partition.newRegion(base, base + reserved * kBlockSize, item + pages * kBlockSize, HeapRegion::kLargeAllocation);
    m_partition.addLarge(static_cast<int64_t>(pages));
    raisePeakSize();
    return item;
}

void GCHeap::largeFree(void* item)
{
    HeapRegion* region = m_partition.regionFor(item);
    const uint64_t pages = (region->commitTop - static_cast<char*>(item)) / kBlockSize;
    m_partition.addLarge(-static_cast<int64_t>(pages));
    // A range the system will not take back is lost to the process either way.
    releaseMemory(region->baseAddr, region->reserveTop - region->baseAddr);
    m_partition.removeRegion(region, false);
}

// Giving memory back.

bool GCHeap::wantsDecommit(uint64_t& amount, uint64_t& heapPages, uint64_t& freePages) const
{
    heapPages = heapSize();
    const uint64_t allocated = allocatedPages();
    freePages = heapPages - allocated;
    const uint64_t hard = m_settings.heapLimit;
    const uint64_t soft = m_settings.heapSoftLimit;
    // Aims at a quarter of the heap being free. With 1000 pages and 600 allocated, 400 are free
    // and the amount is (40000 - 25000) / 100 = 150, before the adjustments below.
    if (freePages * 100 > heapPages * 25)
        amount = (freePages * 100 - heapPages * 25) / 100;
    else if (hard < heapPages && allocated < hard)
        amount = heapPages - hard + 1;
    else if (soft && soft < heapPages && soft > allocated)
        amount = heapPages - soft + 1;
    else
        return false;
    if (amount < HeapPartition::kMinDecommitAmount && freePages > HeapPartition::kMinDecommitAmount)
        amount = HeapPartition::kMinDecommitAmount;
    const uint64_t floor = m_settings.initialSize;
    // Never shrinks below the initial size: with 1000 pages, an amount of 150 and an initial size
    // of 900, the amount becomes 100. At or below the floor it is 0, which also avoids unsigned
    // wraparound.
    if (heapPages < amount + floor)
        amount = heapPages > floor ? heapPages - floor : 0;
    return amount > 0;
}

// Takes the lock itself, so the caller must not hold it; releaseForRecovery() unlocks first.
void GCHeap::decommit()
{
    if (!m_settings.returnMemory || !oomHandlingEnabled())
        return;
    uint64_t amount = 0;
    uint64_t heapPages = 0;
    uint64_t freePages = 0;
    if (!wantsDecommit(amount, heapPages, freePages))
        return;
    SpinLock::Holder hold(m_lock);
    if (!m_partition.decommit(amount, m_settings.trimVirtualMemory, heapPages, freePages))
        return;
    if (m_settings.verbose)
        m_partition.dumpRegions();
    checkReturnToNormal();
}

void GCHeap::dumpRegions()
{
    SpinLock::Holder hold(m_lock);
    m_partition.dumpRegions();
}

// Sizes and limits.

size_t GCHeap::heapSize() const
{
    return blockTablePages() + largePages() - decommittedPages();
}

size_t GCHeap::heapSizeWithPressure() const
{
    return heapSize() + externalPressureBytes() / kBlockSize;
}

bool GCHeap::hardLimitExceeded(size_t pages) const
{
    return pages + heapSizeWithPressure() > m_settings.heapLimit;
}

// A soft limit of 0 means there is none. Reaching either limit exactly is not yet exceeding it.
bool GCHeap::softLimitExceeded(size_t pages) const
{
    return m_settings.heapSoftLimit && m_settings.heapSoftLimit < pages + heapSizeWithPressure();
}

void GCHeap::checkLimits()
{
    if (status() == kMemoryAbort || m_statusNotificationBeingSent.load(std::memory_order_relaxed))
        return;
    const uint64_t total = heapSizeWithPressure();
    const uint64_t hard = m_settings.heapLimit;
    const uint64_t soft = m_settings.heapSoftLimit;
    uint64_t overage;
    if (soft && soft < total)
        overage = total - soft;
    else if (hard < total)
        overage = total - hard + hard / 10;
    else
        return;
    releaseForRecovery(overage);
    // The hard limit is checked first, since exceeding it does not return.
    checkHardLimit();
    checkSoftLimit();
}

void GCHeap::checkHardLimit()
{
    if (hardLimitExceeded())
        abortLocked();
}

void GCHeap::checkSoftLimit()
{
    if (m_settings.heapSoftLimit && status() == kMemoryNormal
        && !m_statusNotificationBeingSent.load(std::memory_order_relaxed) && softLimitExceeded())
        changeStatus(kMemorySoftLimitReached);
}

void GCHeap::checkReturnToNormal()
{
    const MemoryStatus current = status();
    if (m_statusNotificationBeingSent.load(std::memory_order_relaxed) || current == kMemoryNormal
        || current == kMemoryAbort)
        return;
    const uint64_t total = heapSizeWithPressure();
    // In the soft-limit state, falling back to the limit is enough, and the peak rule below is not
    // used.
    if (current == kMemorySoftLimitReached && m_settings.heapSoftLimit) {
        if (total <= m_settings.heapSoftLimit)
            changeStatus(kMemoryNormal);
        return;
    }
    const uint64_t recent = externalPressureBytes() / kBlockSize + peakSizeBytes() / kBlockSize;
    // The total must drop more than a tenth below the peak plus external pressure: with a peak of
    // 1000 pages and no pressure, below 900.
    if (total * 10 < recent * 9)
        changeStatus(kMemoryNormal);
}

// Listeners.

void GCHeap::changeStatus(MemoryStatus to)
{
    const bool notifying = m_statusNotificationBeingSent.load(std::memory_order_relaxed);
    if ((notifying && status() == to) || !oomHandlingEnabled())
        return;
    m_statusNotificationBeingSent.store(true, std::memory_order_relaxed);
    const MemoryStatus from = status();
    m_status.store(to, std::memory_order_release);
    SparsePointerList::Iterator listeners(m_listeners);
    while (OOMListener* listener = static_cast<OOMListener*>(listeners.next())) {
        // Listeners run unlocked so that they can call back into the heap.
        m_lock.unlock();
        listener->memoryStatusChange(from, to);
        m_lock.lock();
    }
    m_statusNotificationBeingSent.store(false, std::memory_order_relaxed);
    // Conditions may have improved while listeners ran, and checks made during the notification
    // were skipped.
    checkReturnToNormal();
}

void GCHeap::releaseForRecovery(size_t minimumPages)
{
    if (m_statusNotificationBeingSent.load(std::memory_order_relaxed) || status() != kMemoryNormal
        || !oomHandlingEnabled())
        return;
    m_statusNotificationBeingSent.store(true, std::memory_order_relaxed);
    const uint64_t start = heapSizeWithPressure();
    SparsePointerList::Iterator listeners(m_listeners);
    while (OOMListener* listener = static_cast<OOMListener*>(listeners.next())) {
        m_lock.unlock();
        listener->memoryStatusChange(kFreeMemoryIfPossible, kFreeMemoryIfPossible);
        // Free pages still count in the heap size, so a listener's work shows in the figure below
        // only once pages go back to the system.
        decommit();
        m_lock.lock();
        const uint64_t now = heapSizeWithPressure();
        // Stops as soon as more than the requested number of pages has been gained, sparing the
        // remaining listeners.
        if (start > now && start - now > minimumPages)
            break;
    }
    listeners.saveCursor();
    m_statusNotificationBeingSent.store(false, std::memory_order_relaxed);
}

void GCHeap::requestFreeMemory(size_t bytes)
{
    SpinLock::Holder hold(m_lock);
    releaseForRecovery(bytes == kAllPages ? kAllPages : bytes / kBlockSize);
}

void GCHeap::systemAllocFailed(size_t bytes, int attempt)
{
    SpinLock::Holder hold(m_lock);
    // Only a first failure outside a notification gets a recovery attempt; otherwise the heap
    // aborts.
    if (attempt != 0 || m_statusNotificationBeingSent.load(std::memory_order_relaxed))
        abortLocked();
    // The extra page covers a partial one lost in the division.
    releaseForRecovery(bytes / kBlockSize + 1);
}

void GCHeap::addExternalPressure(size_t bytes)
{
    SpinLock::Holder hold(m_lock);
    m_externalPressure.fetch_add(bytes, std::memory_order_relaxed);
    checkLimits();
}

void GCHeap::removeExternalPressure(size_t bytes)
{
    SpinLock::Holder hold(m_lock);
    // More taken away than was reported would wrap to an enormous pressure.
    const uint64_t pressure = m_externalPressure.load(std::memory_order_relaxed);
    m_externalPressure.store(pressure > bytes ? pressure - bytes : 0, std::memory_order_relaxed);
    checkReturnToNormal();
}

void GCHeap::addOOMListener(OOMListener* listener)
{
    SpinLock::Holder hold(m_lock);
    if (!m_listeners.add(listener))
        abortLocked();
}

void GCHeap::removeOOMListener(OOMListener* listener)
{
    SpinLock::Holder hold(m_lock);
    if (m_listeners.contains(listener))
        m_listeners.remove(listener);
}

void GCHeap::addCollector(GC* gc)
{
    SpinLock::Holder hold(m_lock);
    if (!m_gcs.add(gc))
        abortLocked();
}

void GCHeap::removeCollector(GC* gc)
{
    {
        SpinLock::Holder hold(m_lock);
        if (m_gcs.contains(gc))
            m_gcs.remove(gc);
    }
    // The frame belongs to the calling thread, so it needs no lock.
    HeapEntryFrame* frame = currentFrame();
    if (frame && frame->activeCollector() == gc)
        frame->setActiveCollector(nullptr);
}

// The lock stays held during the calls, so the callback must not use heap methods that take it.
void GCHeap::visitCollectors(void (*visit)(GC* gc, void* context), void* context)
{
    SpinLock::Holder hold(m_lock);
    SparsePointerList::Iterator collectors(m_gcs);
    while (GC* gc = static_cast<GC*>(collectors.next()))
        visit(gc, context);
}

// The abort.

void GCHeap::abortOutOfMemory()
{
    GCHeap* heap = instance();
    if (!heap) {
        logMessage("error: out of memory\n");
        std::abort();
    }
    // The lock is handed over to abortLocked(), which releases it.
    heap->m_lock.lock();
    heap->abortLocked();
}

void GCHeap::failTooLarge()
{
    logMessage("Implementation limit exceeded: attempting to allocate too-large object\n");
    abortOutOfMemory();
}

// The caller must not hold the lock, as abortOutOfMemory() takes it.
void GCHeap::failInconsistentState(const char* reason)
{
    logMessage("Inconsistent heap state: %s\n", reason);
    abortOutOfMemory();
}

// Called with the lock held and does not return.
void GCHeap::abortLocked()
{
    m_status.store(kMemoryAbort, std::memory_order_release);
    HeapEntryFrame* frame = currentFrame();
    // Handling may be off for the current request, or a notification under way; either would
    // suppress the abort notice that leaveFrame() sends.
    m_oomHandling.store(true, std::memory_order_relaxed);
    m_statusNotificationBeingSent.store(false, std::memory_order_relaxed);
    logMessage("error: out of memory\n");
    // Released by hand, because the jump below would leave it locked.
    m_lock.unlock();
    if (m_settings.oomExitCode != 0)
        std::exit(static_cast<int>(m_settings.oomExitCode));
    if (!frame || !frame->heap())
        std::abort();
    frame->unwindAll();
    // Control resumes at the frame's setjmp(), which returns 1.
    std::longjmp(frame->jmpbuf(), 1);
}

} // namespace TVgc
