/*
 * Serves memory the collector does not manage, choosing by size between fixed-size item classes
 * and whole pages of the page heap. Freeing and sizing recover that choice from the address alone:
 * a page-aligned pointer is a whole-page run, any other lies in a block whose header gives its
 * item size. While a thread has a deferral record, its frees are queued there instead. A flush
 * releases the queued items the thread's stack no longer points into, and the end of the outermost
 * scope releases the rest. The pending object and the whole-page total are shared between threads,
 * each under its own lock.
 */
#include "vm/gc/FixedMalloc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vm/gc/DeferredFreeScope.h"
#include "vm/gc/FixedBlock.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/RegisterArea.h"
#include "vm/platform/ThreadStackBase.h"

namespace TVgc {

namespace {

// Must stay ascending and end at kMaxSmallSize: makeClassTable only moves forward through it, and
// the last slot, 252 * 8 = 2016, needs a class that holds it.
constexpr std::array<uint32_t, FixedMalloc::kNumSizeClasses> kClassSizes = {
    8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112,
    120, 128, 136, 144, 152, 160, 168, 176, 192, 208, 224, 232, 248, 264,
    288, 304, 336, 360, 400, 448, 504, 576, 672, 800, 1008, 1344, 2016,
};

constexpr size_t kClassTableLength = (FixedMalloc::kMaxSmallSize + 7) / 8 + 1;

// Slot n names the smallest class that holds n * 8 bytes. A request is rounded up to a slot first,
// so 185 bytes gives (185 + 7) / 8 = 24, and the first class of at least 192 bytes is 192 itself.
constexpr std::array<uint8_t, kClassTableLength> makeClassTable()
{
    std::array<uint8_t, kClassTableLength> table{};
    uint8_t index = 0;
    for (size_t slot = 0; slot < kClassTableLength; ++slot) {
        while (kClassSizes[index] < slot * 8)
            ++index;
        table[slot] = index;
    }
    return table;
}

constexpr std::array<uint8_t, kClassTableLength> kClassTable = makeClassTable();

static_assert(kClassTableLength == 253);
static_assert(kClassSizes[kClassTable[(185 + 7) / 8]] == 192);
static_assert(kClassSizes[kClassTable[0]] == 8);

// Page heap flags of a whole-page request.
constexpr int kPageExpand = 1;
constexpr int kPageZero = 2;
constexpr int kPageCanFail = 8;

constexpr size_t kPageSize = FixedBlock::kPageSize;

std::atomic<FixedMalloc*> s_instance{nullptr};

// Rounds up to whole pages. Zero bytes still yields one page, and one byte over a page yields two.
size_t pagesFor(size_t bytes)
{
    return std::max<size_t>(1, (bytes + kPageSize - 1) / kPageSize);
}

bool itemLess(const DeferredFreeScope::Entry& a, const DeferredFreeScope::Entry& b)
{
    return a.item < b.item;
}

bool sameItem(const DeferredFreeScope::Entry& a, const DeferredFreeScope::Entry& b)
{
    return a.item == b.item;
}

// Sorted by item, each item once: a pointer freed twice is freed once.
void sortAndDropDuplicates(DeferredFreeScope* scope)
{
    DeferredFreeScope::Entry* begin = scope->entries;
    DeferredFreeScope::Entry* end = begin + scope->count;
    std::sort(begin, end, itemLess);
    scope->count = uint32_t(std::unique(begin, end, sameItem) - begin);
}

// Needs the entries sorted by item. The upper bound is the first entry that starts after the word,
// so only the one before it can contain the word. Interior pointers count; the address just past
// the end does not, because the offset must be less than the size.
DeferredFreeScope::Entry* entryContaining(DeferredFreeScope* scope, uintptr_t word)
{
    DeferredFreeScope::Entry* begin = scope->entries;
    DeferredFreeScope::Entry* end = begin + scope->count;
    DeferredFreeScope::Entry* after = std::upper_bound(begin, end, word, [](uintptr_t w, const DeferredFreeScope::Entry& e) {
        return w < reinterpret_cast<uintptr_t>(e.item);
    });
    // The word lies below every queued item, or the queue is empty.
    if (after == begin)
        return nullptr;
    DeferredFreeScope::Entry* candidate = after - 1;
    uintptr_t start = reinterpret_cast<uintptr_t>(candidate->item);
    return word - start < candidate->size ? candidate : nullptr;
}

// Reads the stack of the calling thread conservatively, redzones included,
// so the sanitizer must not instrument the loads. Runs with the registers
// spilled above stackTop.
__attribute__((no_sanitize_address)) void markFromStack(void* stackTop, void* argument)
{
    DeferredFreeScope* scope = static_cast<DeferredFreeScope*>(argument);
    // Rounds down to an 8-byte boundary so that each load is an aligned word. The limit itself is
    // not read.
    const uintptr_t* word = reinterpret_cast<const uintptr_t*>(reinterpret_cast<uintptr_t>(stackTop) & ~uintptr_t(7));
    const uintptr_t* limit = static_cast<const uintptr_t*>(scope->stackLimit);
    for (; word < limit; ++word) {
        if (DeferredFreeScope::Entry* entry = entryContaining(scope, *word))
            entry->mark();
    }
}

// The collector the thread works for, when the thread holds it: another
// thread's collector may be collecting, and its telemetry is not ours to time.
TelemetryTarget* flushTelemetry(GCHeap* heap)
{
    HeapEntryFrame* frame = heap->currentFrame();
    GC* gc = frame ? frame->activeCollector() : nullptr;
    // The ownership test comes before telemetry is touched; in all other cases the result is null.
    return gc && gc->isOwnedByCurrentThread() ? gc->telemetry() : nullptr;
}

// Without a known stack base the scan stops at the scope's own frame: a
// limit of null would scan nothing and free memory the stack still reaches.
const void* defaultStackLimit(const void* scope)
{
    const void* base = threadStackBase();
    return base ? base : scope;
}

// Every free asks for it, so it is a compiler thread-local rather than a
// system key: the key's lookup is a call that costs as much as the free.
thread_local DeferredFreeScope* t_scope = nullptr;

} // namespace

// Expands to one FixedAlloc per index, so that m_classes[i] serves items of kClassSizes[i] bytes.
// They have no heap until init attaches them.
template <size_t... Index>
FixedMalloc::FixedMalloc(std::index_sequence<Index...>)
    : m_classes{FixedAlloc(kClassSizes[Index], nullptr, 0, true)...}
{
}

FixedMalloc::FixedMalloc() : FixedMalloc(std::make_index_sequence<kNumSizeClasses>{})
{
}

void FixedMalloc::init(GCHeap* heap, int32_t partition)
{
    m_heap = heap;
    m_partition = partition;
    for (FixedAlloc& sizeClass : m_classes)
        sizeClass.attach(heap, partition);
    // Published last, with release order: a thread that gets the pointer through the acquire load
    // in instance() also sees the attached size classes.
    s_instance.store(this, std::memory_order_release);
}

void FixedMalloc::destroy()
{
    for (FixedAlloc& sizeClass : m_classes) {
        sizeClass.releaseAllBlocks();
        sizeClass.m_lock.unlock();
    }
    m_wholePageLock.unlock();
    m_pendingLock.unlock();
    FixedMalloc* self = this;
    // Clears the global pointer only if it still names this object, so destroying one instance
    // leaves another published one in place.
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

FixedMalloc* FixedMalloc::instance()
{
    return s_instance.load(std::memory_order_acquire);
}

// Valid for sizes up to kMaxSmallSize; a larger one would index past the table. Size 0 maps to the
// 8-byte class.
int FixedMalloc::sizeClassIndex(size_t size)
{
    return kClassTable[(size + 7) >> 3];
}

uint32_t FixedMalloc::sizeClassSize(int index)
{
    return kClassSizes[index];
}

void* FixedMalloc::alloc(size_t size, int flags)
{
    if (size > kMaxSmallSize)
        return largeAlloc(size, flags);
    FixedAlloc& sizeClass = m_classes[kClassTable[(size + 7) >> 3]];
    void* item = sizeClass.alloc(flags);
    // Observers get the item size of the class, not the requested size, so that the figure matches
    // the one reported on free. A 185-byte request is reported as 192 in both places.
    if (item)
        reportObjectAllocated(item, sizeClass.itemSize());
    return item;
}

void FixedMalloc::free(void* item)
{
    if (!item)
        return;
    // The record belongs to the thread, not to this instance, which is why each queued entry also
    // carries the allocator it came from.
    if (DeferredFreeScope* scope = t_scope) {
        deferFree(scope, item);
        return;
    }
    freeNow(item);
}

// Releases at once, past any deferral. Both the flush and the end of a scope come here, since
// free() could queue the item again.
void FixedMalloc::freeNow(void* item)
{
    if (FixedBlock::isPageAligned(item)) {
        largeFree(item);
        return;
    }
    FixedAlloc* owner = FixedAlloc::ownerOf(item);
    // Reported before the release: afterwards another thread could get the same address, and its
    // allocation might be reported ahead of this free.
    reportObjectFreed(item, owner->itemSize());
    owner->free(item);
}

void* FixedMalloc::largeAlloc(size_t size, int flags)
{
    // A request over the limit fails here even when kCanFail is set; that flag reaches only the
    // page heap.
    if (size > kMaxLargeSize)
        GCHeap::failTooLarge();
    size_t pages = pagesFor(size);
    int pageFlags = kPageExpand | (flags & kZero ? kPageZero : 0) | (flags & kCanFail ? kPageCanFail : 0);
    void* item = m_heap->alloc(pages, pageFlags, 1);
    if (item) {
        reportObjectAllocated(item, largeSize(item));
        addWholePages(int64_t(pages));
    }
    return item;
}

void FixedMalloc::largeFree(void* item)
{
    // Read while the run is still allocated; the total and the report both need the page count
    // after this.
    size_t pages = m_heap->size(item);
    addWholePages(-int64_t(pages));
    reportObjectFreed(item, pages * kPageSize);
    m_heap->free(item, false, true);
}

size_t FixedMalloc::largeSize(const void* item)
{
    return m_heap->size(item) * kPageSize;
}

size_t FixedMalloc::size(const void* item)
{
    if (FixedBlock::isPageAligned(item))
        return largeSize(item);
    return FixedBlock::of(item)->size;
}

void FixedMalloc::addWholePages(int64_t pages)
{
    SpinLock::Holder hold(m_wholePageLock);
    // A negative count converts to its unsigned equivalent and the addition wraps, so adding -3 to
    // 10 leaves 7.
    m_totalWholePages += uint64_t(pages);
}

bool FixedMalloc::findBeginningAndSize(const void* address, const void*& start, size_t& size)
{
    // The pending object goes first because its header may be incomplete. The first match fills
    // both outputs; when all three fail they are left untouched.
    return findPending(address, start, size) || findInClasses(address, start, size)
        || findWholePages(address, start, size);
}

bool FixedMalloc::findPending(const void* address, const void*& start, size_t& size)
{
    SpinLock::Holder hold(m_pendingLock);
    const char* base = static_cast<const char*>(m_pendingBase);
    const char* a = static_cast<const char*>(address);
    if (!base || a < base || a >= base + m_pendingSize)
        return false;
    start = base;
    size = m_pendingSize;
    return true;
}

bool FixedMalloc::findInClasses(const void* address, const void*& start, size_t& size)
{
    for (FixedAlloc& sizeClass : m_classes) {
        if (void* item = sizeClass.findBeginning(address)) {
            start = item;
            size = sizeClass.itemSize();
            return true;
        }
    }
    return false;
}

bool FixedMalloc::findWholePages(const void* address, const void*& start, size_t& size)
{
    const char* base = runContaining(address);
    if (!base)
        return false;
    start = base;
    size = largeSize(base);
    return true;
}

// Runs of 256 pages or more have no block descriptors: they are regions of
// their own, found through the region list.
const char* FixedMalloc::runContaining(const void* address)
{
    // The lock covers the descriptor and the region lookups, so that neither changes between
    // finding the run and reading its base.
    SpinLock::Holder hold(m_heap->heapLock());
    HeapPartition& partition = m_heap->partition();
    if (BlockDescriptor* block = partition.blockContaining(address))
        return block->inUse() ? block->baseAddr : nullptr;
    HeapRegion* region = partition.regionFor(address);
    // Addresses at or past commitTop are reserved but not part of the run, so they count as not
    // found.
    if (region && region->isLargeAllocation() && address < region->commitTop)
        return region->baseAddr;
    return nullptr;
}

void FixedMalloc::setPendingObject(const void* base, size_t size)
{
    SpinLock::Holder hold(m_pendingLock);
    m_pendingBase = base;
    m_pendingSize = size;
}

void FixedMalloc::clearPendingObject(const void* base)
{
    SpinLock::Holder hold(m_pendingLock);
    // Another object may have become the pending one since; clearing with an old base must not
    // remove it.
    if (m_pendingBase != base)
        return;
    m_pendingBase = nullptr;
    m_pendingSize = 0;
}

void FixedMalloc::getUsage(size_t& requested, size_t& inUse)
{
    requested = 0;
    inUse = 0;
    // Counts whole items, so rounding up to a class is included. Deferred frees still count as in
    // use, because queued items have not been returned yet.
    for (FixedAlloc& sizeClass : m_classes)
        inUse += sizeClass.itemsInUse() * sizeClass.itemSize();
    SpinLock::Holder hold(m_wholePageLock);
    inUse += m_totalWholePages * kPageSize;
}

// Only the outermost call on a thread creates the record and sets its stack limit. Nested calls
// just raise the count, and their limit is ignored.
void FixedMalloc::beginDeferredFrees(const void* scope, const void* stackLimit)
{
    DeferredFreeScope* record = t_scope;
    if (!record) {
        record = new (std::nothrow) DeferredFreeScope{};
        DeferredFreeScope::Entry* entries =
            record ? new (std::nothrow) DeferredFreeScope::Entry[DeferredFreeScope::kInitialCapacity] : nullptr;
        if (!entries) {
            // Reached with a null record, or with a record whose entry array failed; deleting null
            // does nothing, so one path covers both.
            delete record;
            GCHeap::abortOutOfMemory();
        }
        t_scope = record;
        record->stackLimit = stackLimit ? stackLimit : defaultStackLimit(scope);
        record->capacity = DeferredFreeScope::kInitialCapacity;
        record->entries = entries;
    }
    ++record->nesting;
}

void FixedMalloc::endDeferredFrees(const void* scope)
{
    DeferredFreeScope* record = t_scope;
    if (!record)
        return;
    if (record->nesting-- > 1)
        return;
    // Cleared before the queue is drained, so that a free made meanwhile takes effect at once
    // instead of appending to the array being walked.
    t_scope = nullptr;
    finishDeferredFrees(record);
}

// The caller must keep the returned record and hand it back to resumeDeferredFrees, since the
// thread no longer refers to it. The queued entries and the nesting count stay as they were.
DeferredFreeScope* FixedMalloc::suspendDeferredFrees()
{
    DeferredFreeScope* record = t_scope;
    t_scope = nullptr;
    return record;
}

// Overwrites the thread's current record, so a scope begun during the suspension has to have ended
// first.
void FixedMalloc::resumeDeferredFrees(DeferredFreeScope* scope)
{
    t_scope = scope;
}

// No stack scan here: every queued item is released, whatever the stack still holds. Duplicates go
// first, as a second release of one item would hit memory already returned.
void FixedMalloc::finishDeferredFrees(DeferredFreeScope* scope)
{
    sortAndDropDuplicates(scope);
    for (uint32_t i = 0; i < scope->count; ++i) {
        const DeferredFreeScope::Entry& entry = scope->entries[i];
        entry.fixedMalloc()->freeNow(entry.item);
    }
    delete[] scope->entries;
    delete scope;
}

void FixedMalloc::deferFree(DeferredFreeScope* scope, void* item)
{
    // Flushes before the new item is queued, so this scan does not consider it. The size is then
    // read while the item is still allocated and its header or page run intact.
    if (scope->needsFlush()) {
        TelemetrySpan span(".memprotect.Sweep", flushTelemetry(m_heap));
        flushDeferredFrees(scope);
    }
    size_t bytes = size(item);
    // Checked after the flush, which may have kept every entry and made no room.
    if (scope->count >= scope->capacity)
        growQueue(scope);
    scope->entries[scope->count++] = {item, uint32_t(bytes), reinterpret_cast<uintptr_t>(this)};
    // Saturates at UINT32_MAX instead of wrapping, which would make a large backlog look small.
    scope->queuedBytes = uint32_t(std::min<size_t>(size_t(scope->queuedBytes) + bytes, UINT32_MAX));
}

void FixedMalloc::growQueue(DeferredFreeScope* scope)
{
    // Entries still reachable cannot be dropped, so a queue that cannot grow
    // leaves no safe way on.
    if (scope->capacity > UINT32_MAX / 2)
        std::abort();
    uint32_t capacity = scope->capacity * 2;
    DeferredFreeScope::Entry* entries = new (std::nothrow) DeferredFreeScope::Entry[capacity];
    if (!entries)
        std::abort();
    std::copy(scope->entries, scope->entries + scope->count, entries);
    delete[] scope->entries;
    scope->entries = entries;
    scope->capacity = capacity;
}

void FixedMalloc::flushDeferredFrees(DeferredFreeScope* scope)
{
    // The binary search in entryContaining relies on this order, and dropping duplicates ensures
    // that a mark applies to the only entry of its item.
    sortAndDropDuplicates(scope);
    razuvez::blockInSafepoint(markFromStack, scope);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < scope->count; ++i) {
        // Copied because the array is compacted in place. kept never exceeds i, so a write cannot
        // reach an unread entry: with entries 1 and 3 of five marked, they move to slots 0 and 1
        // and the count becomes 2.
        DeferredFreeScope::Entry entry = scope->entries[i];
        if (entry.isMarked()) {
            // The mark must not survive into the next flush, or the item would be kept without the
            // stack pointing to it.
            entry.unmark();
            scope->entries[kept++] = entry;
        } else {
            entry.fixedMalloc()->freeNow(entry.item);
        }
    }
    scope->count = kept;
    // Kept entries are not counted again; the figure covers only bytes queued since the last
    // flush.
    scope->queuedBytes = 0;
}

// Dereferences the published instance, so it may only be called between init and destroy.
void* fixedAlloc(size_t size)
{
    return FixedMalloc::instance()->alloc(size);
}

void fixedFree(void* item)
{
    FixedMalloc::instance()->free(item);
}

} // namespace TVgc
