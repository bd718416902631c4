/*
 * Builds and tears down a collector, routes its allocations by size and flags, and keeps the
 * bookkeeping of the pages it takes from the page heap. Small requests go through a size table to
 * an allocator per class and kind; larger ones go to the large-object allocator. Blocks taken
 * through allocBlock are recorded in a page map, which findObjectStart uses to turn an interior
 * address into an object. Mark-bit arrays are carved from separate pages and recycled through a
 * free list per size class. Roots form a doubly linked list under their own lock.
 */
#include "vm/gc/GC.h"

#include <array>
#include <cstring>

#include "vm/gc/AttachedCore.h"
#include "vm/gc/ForwardingMemoryObserver.h"
#include "vm/gc/FreedMemory.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/LargeObjectAllocator.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/SizeClassAllocator.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/platform/VmClock.h"

namespace TVgc {

namespace {

// Must be ascending, with a last class no smaller than the largest small request, because
// makeSizeTable walks it forward without a bounds test.
constexpr std::array<uint16_t, GC::kNumSizeClasses> kSizeClasses = {
    8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 144, 160, 168, 176,
    184, 192, 200, 216, 224, 240, 256, 280, 296, 328, 352, 392, 432, 488, 560, 656, 784, 984, 1312, 1968,
};

constexpr size_t kSizeTableEntries = (GC::kMaxSmallSize - 1) / 8 + 1;

// Entry i: the smallest class holding 8 * (i + 1) bytes.
constexpr std::array<uint8_t, kSizeTableEntries> makeSizeTable()
{
    std::array<uint8_t, kSizeTableEntries> table{};
    uint8_t sizeClass = 0;
    for (size_t i = 0; i < kSizeTableEntries; ++i) {
        while (kSizeClasses[sizeClass] < 8 * (i + 1))
            ++sizeClass;
        table[i] = sizeClass;
    }
    return table;
}

constexpr std::array<uint8_t, kSizeTableEntries> kSizeTable = makeSizeTable();
static_assert(kSizeTableEntries == 246);

constexpr uint64_t k4GiB = uint64_t(1) << 32;
constexpr size_t kPageSize = 4096;

// The order in which quick lists are taken back when the pool runs short.
constexpr SizeClassAllocator::Kind kCoalesceOrder[SizeClassAllocator::kNumKinds] = {
    SizeClassAllocator::Traced,
    SizeClassAllocator::TracedFinalized,
    SizeClassAllocator::RefCounted,
    SizeClassAllocator::PlainData,
    SizeClassAllocator::PlainDataFinalized,
};

} // namespace

// Takes sizes up to kMaxSmallSize. Size 129 gives (129 - 1) >> 3 = 16, the entry for 136 bytes,
// whose class is 144. Zero is handled apart, since size - 1 would wrap, and gets the smallest
// class.
uint32_t GC::sizeClassIndex(size_t size)
{
    return kSizeTable[(size == 0 ? 0 : size - 1) >> 3];
}

uint32_t GC::sizeClassSize(uint32_t index)
{
    return kSizeClasses[index];
}

// ---- Lifecycle ---------------------------------------------------------------

GC::GC(GCHeap* heap, const CollectorSettings& settings)
    : m_greedy(settings.mode == CollectorMode::Greedy)
    , m_disabled(settings.mode == CollectorMode::Disabled)
    , m_incremental(settings.mode == CollectorMode::Incremental)
    , m_drcEnabled(settings.mode != CollectorMode::Disabled && settings.drc)
    , m_incrementalValidation(settings.incrementalValidation)
    , m_creationTicks(razuvez::monotonicTicks())
    , m_markStack(heap)
    , m_barrierStack(heap)
    , m_pageMap(heap)
    , m_heap(heap)
    , m_policy(this, heap, settings)
{
    m_zct.init(this);
    // Comes before the flag table, which refers to these rows, and before the first allocate call
    // below.
    createAllocators();
    m_largeAllocator = LargeObjectAllocator::create(this);
    // Flags 0 to 3 select the kind of the same number. Any value with bit 4 set selects
    // RefCounted, whatever the lower bits say, so 4 and 7 share one row.
    for (uint32_t flags = 0; flags < 8; ++flags)
        m_allocatorsByFlags[flags] = m_allocators[flags >= 4 ? SizeClassAllocator::RefCounted : flags];
    // Zeroed because allocBits hands out fresh arrays without clearing them.
    m_bitsCursor = static_cast<uint8_t*>(m_heap->alloc(1, GCHeap::kExpand | GCHeap::kZero));
    m_emptyWeakRef = allocate(sizeof(void*), 0);
    m_markStack.setSentinel(m_emptyWeakRef);
    // Collector and listener are registered once the allocators and the mark stack are set up,
    // since from here on the heap knows this object.
    m_heap->addCollector(this);
    m_heap->addOOMListener(this);
    m_scratch.pushSegment(ScratchStack::kMinSegmentBytes);
}

void GC::createAllocators()
{
    for (uint32_t index = 0; index < kNumSizeClasses; ++index) {
        for (int kind = 0; kind < SizeClassAllocator::kNumKinds; ++kind)
            m_allocators[kind][index] = SizeClassAllocator::create(this, index, static_cast<SizeClassAllocator::Kind>(kind));
    }
}

// Order matters throughout: the heap forgets the collector first, the final sweep needs the
// allocators, and the allocators must give back their bit arrays before the pages of those arrays
// are released.
GC::~GC()
{
    m_scratch.releaseAll();
    endThreadScope();
    m_heap->removeOOMListener(this);
    m_heap->removeCollector(this);
    m_destroying = true;
    // Leftover mark work or set marks would keep objects alive through the final sweep.
    resetMarkState();
    m_barrierStack.clear();
    m_markStackOverflow = false;
    clearAllMarks();
    // With nothing marked every object dies and every pending destructor runs.
    m_marking = true;
    sweep();
    // Completes what the sweep left for later, so that no block is still waiting when its
    // allocator is destroyed.
    finishLazySweep();
    destroyAllocators();
    releaseBitsPages();
    SpinLock::Holder lock(m_rootListLock);
    // A root may outlive the collector. Each is unlinked and loses its collector pointer, so none
    // is left pointing at a destroyed object.
    while (m_roots) {
        GCRoot* root = m_roots;
        m_roots = root->m_next;
        root->m_next = root->m_prev = nullptr;
        root->m_gc = nullptr;
    }
    unlinkListeners();
    m_zct.destroy();
}

void GC::destroyAllocators()
{
    for (auto& row : m_allocators) {
        for (SizeClassAllocator*& allocator : row) {
            SizeClassAllocator::destroy(allocator);
            allocator = nullptr;
        }
    }
    // Cleared after destruction, like the table slots above, so that no stale allocator pointer
    // remains.
    LargeObjectAllocator::destroy(m_largeAllocator);
    m_largeAllocator = nullptr;
}

// ---- Allocation --------------------------------------------------------------

void* GC::allocate(size_t size, uint32_t flags)
{
    // A sampler observes the collector; samples due are taken with the stack
    // that allocates.
    if (m_memoryObserver && m_attachedCore && m_memoryObserver->samplesCallStack()) [[unlikely]]
        m_attachedCore->takeDueSamples();
    void* object = size <= kMaxSmallSize ? allocatorFor(sizeClassIndex(size), flags)->alloc(flags) : allocateLarge(size, flags);
    // Observers see the size of the object actually handed out, which may exceed the request. A
    // failed allocation is not reported.
    if (m_memoryObserver && object) [[unlikely]]
        m_memoryObserver->objectAllocated(object, sizeOf(object));
    return object;
}

// Installs an observer or, with null, removes it. Replacing one directly is refused; the caller
// has to remove the old one first.
bool GC::setMemoryObserver(MemoryObserver* observer)
{
    if (observer && m_memoryObserver)
        return false;
    // The shared count of observed collectors changes by +1 on attaching, -1 on removal and 0 when
    // null replaces null.
    observed::collectors.fetch_add(int32_t(observer != nullptr) - int32_t(m_memoryObserver != nullptr),
                                   std::memory_order_relaxed);
    m_memoryObserver = observer;
    return true;
}

bool GC::attachMemoryObserver(MemoryObserver* observer)
{
    if (!m_memoryObserver)
        return setMemoryObserver(observer);
    // One call-stack sampler per collector: a second keeps out.
    if (m_forwardingObserver || observer == m_memoryObserver ||
        (observer->samplesCallStack() && m_memoryObserver->samplesCallStack()))
        return false;
    // The pair takes the place of the single observer. The shared count stays the same, because
    // the collector was already observed.
    m_forwardingObserver = std::make_unique<ForwardingMemoryObserver>(m_memoryObserver, observer);
    m_memoryObserver = m_forwardingObserver.get();
    return true;
}

void GC::detachMemoryObserver(MemoryObserver* observer)
{
    // Leaving a pair puts the remaining observer back as the only one. That pointer is set before
    // the pair is destroyed, as it would otherwise refer to freed memory. An observer that is not
    // attached is ignored.
    if (m_forwardingObserver && (observer == m_forwardingObserver->first() || observer == m_forwardingObserver->second())) {
        m_memoryObserver = m_forwardingObserver->other(observer);
        m_forwardingObserver.reset();
    } else if (observer == m_memoryObserver) {
        setMemoryObserver(nullptr);
    }
}

void* GC::allocateLarge(size_t size, uint32_t flags)
{
    // The first test keeps size + 7 from wrapping. The second bounds the rounded size: 4 GiB - 8
    // passes and stays as it is, while 4 GiB - 7 is refused.
    if (size > UINT64_MAX - 8 || size + 7 >= k4GiB)
        GCHeap::failTooLarge();
    return m_largeAllocator->alloc((size + 7) & ~size_t(7), flags);
}

void* GC::allocateExtra(size_t baseSize, size_t extraSize, uint32_t flags)
{
    // Tested by subtraction first, because the sum itself could wrap to a small number and pass
    // the 4 GiB limit.
    if (extraSize > SIZE_MAX - baseSize || baseSize + extraSize >= k4GiB)
        GCHeap::failTooLarge();
    return allocate(baseSize + extraSize, flags);
}

void GC::freeObject(void* object)
{
    // The block header names the allocator in charge, so the caller need not know the object's
    // size or kind.
    GCBlockHeader::of(object)->allocator->free(object);
}

// Maps an address anywhere inside an object to the object's start. Gives null for pages outside
// the map, for other page kinds and for block headers. It does not test whether the item found is
// live.
void* GC::findObjectStart(const void* address) const
{
    const uintptr_t word = reinterpret_cast<uintptr_t>(address);
    if (!m_pageMap.inRange(word))
        return nullptr;
    uintptr_t page = word & ~GCBlockHeader::kPageMask;
    switch (m_pageMap.kindOf(word)) {
    case PageMap::kSmallBlock: {
        const SmallBlock* block = reinterpret_cast<const SmallBlock*>(page);
        // Addresses before the first item belong to the block header.
        if (word < reinterpret_cast<uintptr_t>(block->firstItem))
            return nullptr;
        const SizeClassAllocator* allocator = SizeClassAllocator::ownerOf(block);
        // Going through the item index rounds an interior address down to the start of its item.
        return allocator->itemAt(block, allocator->itemIndex(block, word));
    }
    case PageMap::kLargeFirst:
        return word >= page + LargeBlock::kHeaderSize ? reinterpret_cast<void*>(page + LargeBlock::kHeaderSize) : nullptr;
    case PageMap::kLargeContinuation:
        // Walks back page by page to the first page of the run, where the header lies. An address
        // in the third page of an object takes two steps. This relies on each run being recorded
        // as one first page followed by continuations.
        do
            page -= kPageSize;
        while (m_pageMap.kindOf(page) == PageMap::kLargeContinuation);
        return reinterpret_cast<void*>(page + LargeBlock::kHeaderSize);
    default:
        return nullptr;
    }
}

uint64_t GC::bytesInUse() const
{
    uint64_t total = m_largeAllocator->totalBytes();
    for (const auto& row : m_allocators) {
        for (const SizeClassAllocator* allocator : row)
            total += allocator->liveBytes();
    }
    return total;
}

uint64_t GC::allocatorBytesInUse() const
{
    uint64_t total = m_largeAllocator->totalBytes();
    for (const auto& row : m_allocators) {
        for (const SizeClassAllocator* allocator : row)
            total += allocator->bytesCounter();
    }
    return total;
}

// ---- Pages -------------------------------------------------------------------

void* GC::allocBlock(size_t pages, PageMap::PageKind kind, bool zero, bool canFail)
{
    int flags = GCHeap::kExpand;
    if (zero)
        flags |= GCHeap::kZero;
    if (canFail)
        flags |= GCHeap::kCanFail;
    void* block = m_heap->alloc(pages, flags);
    if (!block) {
        // Without canFail the page heap is expected to abort rather than return null, so getting
        // here means its state is inconsistent.
        if (!canFail)
            GCHeap::failInconsistentState("Failed to abort");
        return nullptr;
    }
    // If the map cannot record the pages they go straight back, and m_ownedPages is not raised. A
    // caller passing canFail must therefore expect null from either step.
    if (!m_pageMap.record(block, pages, kind, canFail)) {
        m_heap->free(block);
        return nullptr;
    }
    m_ownedPages += pages;
    return block;
}

// The page count must be the one the block was allocated with, since the map and m_ownedPages are
// both reduced by it.
void GC::freeBlock(void* block, size_t pages)
{
    // The page heap clears the pages and may hand them to anyone.
    FreedMemory::unpoison(block, pages * GCHeap::kBlockSize);
    // Cleared before the pages are returned; otherwise findObjectStart could claim an address that
    // already belongs to another user.
    m_pageMap.clear(block, pages);
    m_ownedPages -= pages;
    m_heap->free(block, false, true);
}

// Returns a zeroed array, from the class's free list if possible and otherwise from the current
// page. With canFail the result may be null; the cursor is then null too, and the next call that
// needs fresh space asks for a new page.
uint8_t* GC::allocBits(uint32_t size, uint32_t classIndex, bool canFail)
{
    if (void* bits = m_bitsFreeLists[classIndex]) {
        // freeBits cleared the array apart from this link, so wiping the first word makes it all
        // zero again.
        m_bitsFreeLists[classIndex] = *static_cast<void**>(bits);
        *static_cast<void**>(bits) = nullptr;
        return static_cast<uint8_t*>(bits);
    }
    // Every array must hold the free-list link.
    const size_t need = size < sizeof(void*) ? sizeof(void*) : size;
    // Bytes from the cursor to the end of its page: at offset 3840 that is 4096 - 3840 = 256. A
    // null cursor means no page is open.
    size_t left = m_bitsCursor ? kPageSize - (reinterpret_cast<uintptr_t>(m_bitsCursor) & GCBlockHeader::kPageMask) : 0;
    if (left < need) {
        // A rest shorter than a pointer could not hold the free-list link, so it is left unused.
        if (left > 7)
            keepBitsLeftover(m_bitsCursor, left);
        int flags = GCHeap::kExpand | GCHeap::kZero;
        if (canFail)
            flags |= GCHeap::kCanFail;
        m_bitsCursor = static_cast<uint8_t*>(m_heap->alloc(1, flags));
        if (!m_bitsCursor)
            return nullptr;
        left = kPageSize;
    }
    uint8_t* bits = m_bitsCursor;
    // When the page is used up exactly, the advanced cursor would be the start of the next page
    // and look like a whole untouched one. Null forces a new page instead.
    m_bitsCursor = left == need ? nullptr : m_bitsCursor + need;
    return bits;
}

// Gives the rest of a page to the first class whose array fits in it. The whole rest becomes a
// single array, even if more would fit, and is dropped if no class fits.
void GC::keepBitsLeftover(uint8_t* leftover, size_t bytes)
{
    for (uint32_t index = 0; index < kNumSizeClasses; ++index) {
        const SizeClassAllocator* allocator = m_allocators[SizeClassAllocator::PlainData][index];
        const size_t need = allocator->bitsSize() < sizeof(void*) ? sizeof(void*) : allocator->bitsSize();
        if (need <= bytes) {
            freeBits(leftover, allocator->bitsSize(), index);
            return;
        }
    }
}

// Clears the array before linking it, as allocBits promises zeroed memory and the link has to
// survive the clearing.
void GC::freeBits(uint8_t* bits, uint32_t size, uint32_t classIndex)
{
    memset(bits, 0, size < sizeof(void*) ? sizeof(void*) : size);
    *reinterpret_cast<void**>(bits) = m_bitsFreeLists[classIndex];
    m_bitsFreeLists[classIndex] = bits;
}

void GC::releaseBitsPages()
{
    // Every array is back on a free list by now; a page-aligned one starts a
    // page of the pool. The lists run through those pages, so they are all
    // walked before the first page goes back.
    void* pages = nullptr;
    for (void*& head : m_bitsFreeLists) {
        for (void* bits = head; bits;) {
            // Read first, because the same word may be overwritten below to chain the page.
            void* next = *static_cast<void**>(bits);
            if ((reinterpret_cast<uintptr_t>(bits) & GCBlockHeader::kPageMask) == 0) {
                *static_cast<void**>(bits) = pages;
                pages = bits;
            }
            bits = next;
        }
        head = nullptr;
    }
    while (pages) {
        // The chain runs through the pages themselves, so the next one must be read before this
        // one is returned.
        void* next = *static_cast<void**>(pages);
        m_heap->free(pages);
        pages = next;
    }
    // A cursor at a page start means nothing was carved from that page, so no list mentions it. A
    // cursor further in belongs to a page already released through its first array.
    if (m_bitsCursor && (reinterpret_cast<uintptr_t>(m_bitsCursor) & GCBlockHeader::kPageMask) == 0)
        m_heap->free(m_bitsCursor);
    m_bitsCursor = nullptr;
}

// Takes bytes out of the shared quick-list pool, first coalescing other allocators' lists until
// the pool exceeds the request. It stops after one full round at the latest and deducts the amount
// even if the pool is still short.
void GC::grantQuickListCapacity(int64_t bytes, const SizeClassAllocator* requester)
{
    constexpr uint32_t kAllocatorCount = kNumSizeClasses * SizeClassAllocator::kNumKinds;
    for (uint32_t step = 0; step < kAllocatorCount && bytes >= m_quickListPool; ++step) {
        const uint32_t cursor = m_quickListCursor;
        // The cursor persists between calls, so successive shortages continue with the next
        // allocator instead of always draining the same ones.
        m_quickListCursor = (cursor + 1) % kAllocatorCount;
        // Kind changes fastest, then size class. With five kinds, cursor 7 gives 7 % 5 = 2, the
        // RefCounted entry, and 7 / 5 = 1, the 16-byte class.
        SizeClassAllocator* allocator = m_allocators[kCoalesceOrder[cursor % SizeClassAllocator::kNumKinds]][cursor / SizeClassAllocator::kNumKinds];
        // The requester is in the middle of taking a block's items; coalescing it could release that block.
        if (allocator && allocator != requester)
            allocator->coalesceQuickList();
    }
    m_quickListPool -= bytes;
}

// Has no null check, so it may run only while all allocators exist.
void GC::coalesceQuickLists()
{
    for (auto& row : m_allocators) {
        for (SizeClassAllocator* allocator : row)
            allocator->coalesceQuickList();
    }
}

// ---- Collection --------------------------------------------------------------

bool GC::statisticsEnabled() const
{
    return m_heap->settings().gcstats;
}

double GC::secondsSinceCreation() const
{
    // Subtracts as integers before converting, so large tick values lose no precision in the
    // difference.
    return double(razuvez::monotonicTicks() - m_creationTicks) / double(razuvez::monotonicTicksPerSecond());
}

// ---- Roots -------------------------------------------------------------------

void GC::registerRoot(GCRoot* root)
{
    // The list can be changed from several threads, so linking, unlinking and walking all take
    // this lock. The root must not be linked already, because its neighbours are overwritten here.
    SpinLock::Holder lock(m_rootListLock);
    root->m_prev = nullptr;
    root->m_next = m_roots;
    if (m_roots)
        m_roots->m_prev = root;
    m_roots = root;
}

// Tolerates a root that is not on the list: with null links and a different head, nothing is
// changed.
void GC::unregisterRoot(GCRoot* root)
{
    SpinLock::Holder lock(m_rootListLock);
    if (root->m_prev)
        root->m_prev->m_next = root->m_next;
    else if (m_roots == root)
        m_roots = root->m_next;
    if (root->m_next)
        root->m_next->m_prev = root->m_prev;
    // Clearing the links is what makes a second call for the same root harmless.
    root->m_next = root->m_prev = nullptr;
}

// Resets the roots and the mark stack together, so that no root keeps a pending item once the
// stack is empty.
void GC::resetMarkState()
{
    SpinLock::Holder lock(m_rootListLock);
    for (GCRoot* root = m_roots; root; root = root->m_next)
        root->m_pendingItem = nullptr;
    m_markStack.clear();
}

} // namespace TVgc
