/*
 * Manages 4096-byte blocks cut into items of one size. Allocation pops the quick list; when that
 * is empty, allocSlow moves the whole free list of one block onto it, sweeping waiting blocks or
 * creating a new one if no block has free items. A collection calls sweepStep, which runs
 * destructors, hands wholly dead blocks to the collector and leaves mixed ones waiting, so that
 * their memory is reclaimed later by sweepBlock. A block is on the free list or the sweep list,
 * never on both, since the two share the same link fields.
 */
#include "vm/gc/SizeClassAllocator.h"

#include <cstring>
#include <new>

#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/SystemAlloc.h"

namespace TVgc {

namespace {

uint32_t floorLog2(uint32_t value)
{
    return 31 - static_cast<uint32_t>(__builtin_clz(value));
}

// The smallest shift t for which 2^(t+1) / s + 1 >= 8192 makes
// ((offset * (2^t / s + 1)) >> t) the exact item index for every offset in a page.
uint16_t indexShiftFor(uint32_t size)
{
    // For 48-byte items the loop ends at shift 18, which gives the multiplier 262144 / 48 + 1 =
    // 5462. Offset 95 then yields 518890 >> 18 = 1 and offset 96 yields 524352 >> 18 = 2. The last
    // failed test keeps the multiplier at 8192 or less, so it fits in 16 bits.
    uint32_t shift = 0;
    while ((uint64_t(1) << (shift + 1)) / size + 1 < 8192)
        ++shift;
    return static_cast<uint16_t>(shift);
}

} // namespace

SizeClassAllocator* SizeClassAllocator::create(GC* gc, uint32_t classIndex, Kind kind)
{
    // The memory comes from systemAlloc, so an allocator must end through destroy and not through
    // delete.
    void* memory = systemAlloc(sizeof(SizeClassAllocator));
    return new (memory) SizeClassAllocator(gc, classIndex, kind);
}

void SizeClassAllocator::destroy(SizeClassAllocator* allocator)
{
    allocator->~SizeClassAllocator();
    systemFree(allocator);
}

// The logarithm is rounded down so that the bits array has at least one byte for each item. For
// 48-byte items the shift is 5 and the array has 4096 >> 5 = 128 bytes, while a block holds at
// most 85 such items.
SizeClassAllocator::SizeClassAllocator(GC* gc, uint32_t classIndex, Kind kind)
    : m_itemSize(GC::sizeClassSize(classIndex))
    , m_itemsPerBlock(static_cast<uint32_t>(kItemArea / m_itemSize))
    , m_bitsShift(floorLog2(m_itemSize))
    , m_bitsSize(static_cast<uint32_t>(kBlockSize >> m_bitsShift))
    , m_classIndex(classIndex)
    , m_multiplier(static_cast<uint16_t>((uint32_t(1) << indexShiftFor(m_itemSize)) / m_itemSize + 1))
    , m_shift(indexShiftFor(m_itemSize))
    , m_containsPointers(kind == Traced || kind == TracedFinalized || kind == RefCounted)
    , m_refCounted(kind == RefCounted)
    , m_finalize(kind == PlainDataFinalized || kind == TracedFinalized || kind == RefCounted)
    , m_gc(gc)
{
    // Inline bits use the space left between the block header and the first item. Kinds without
    // pointers keep their bits outside even when there would be room.
    m_inlineBits = m_containsPointers && kItemArea - size_t(m_itemsPerBlock) * m_itemSize >= m_bitsSize;
    gc->grantQuickListCapacity(int64_t(m_itemSize) * m_itemsPerBlock, this);
    m_quickListCapacityLeft = m_quickListCapacityGranted = static_cast<int32_t>(m_itemsPerBlock);
}

SizeClassAllocator::~SizeClassAllocator()
{
    // Items still alive get no destructor call here; their pages are simply given back.
    while (m_firstBlock)
        releaseBlock(m_firstBlock);
}

// ---- Lists -------------------------------------------------------------------

void SizeClassAllocator::appendBlock(SmallBlock* block)
{
    block->prev = m_lastBlock;
    block->next = nullptr;
    if (m_lastBlock)
        m_lastBlock->next = block;
    else
        m_firstBlock = block;
    m_lastBlock = block;
}

void SizeClassAllocator::unlinkBlock(SmallBlock* block)
{
    SmallBlock* next = block->nextBlock();
    // Both neighbours, or the list ends in their place, must point at this block before any link
    // is changed. A block that was already unlinked fails here instead of damaging the list.
    if ((block->prev ? block->prev->next : m_firstBlock) != block || (next ? next->prev : m_lastBlock) != block)
        GCHeap::failInconsistentState("block list");
    if (block->prev)
        block->prev->next = next;
    else
        m_firstBlock = next;
    if (next)
        next->prev = block->prev;
    else
        m_lastBlock = block->prev;
    block->prev = nullptr;
    block->next = nullptr;
}

void SizeClassAllocator::pushBlock(SmallBlock*& head, SmallBlock* block)
{
    block->prevFree = nullptr;
    block->nextFree = head;
    if (head)
        head->prevFree = block;
    head = block;
}

void SizeClassAllocator::unlinkFrom(SmallBlock*& head, SmallBlock* block)
{
    // The same check for the free and sweep lists: passing the wrong head for a block at the front
    // is caught here.
    if ((block->prevFree ? block->prevFree->nextFree : head) != block || (block->nextFree && block->nextFree->prevFree != block))
        GCHeap::failInconsistentState("free block list");
    if (block->prevFree)
        block->prevFree->nextFree = block->nextFree;
    else
        head = block->nextFree;
    if (block->nextFree)
        block->nextFree->prevFree = block->prevFree;
    block->prevFree = block->nextFree = nullptr;
}

bool SizeClassAllocator::onFreeList(const SmallBlock* block) const
{
    // The waiting flag comes first because a block on the sweep list may have a prevFree as well.
    // The head of a list has none, hence the comparison with m_freeBlocks.
    return !block->isWaitingForSweep() && (block->prevFree || m_freeBlocks == block);
}

// ---- Allocation --------------------------------------------------------------

void* SizeClassAllocator::allocSlow(uint32_t flags)
{
    // One waiting block is swept per round. It may turn out to have no free item, or be released
    // because all of them are free, so the loop goes on until a block reaches the free list. While
    // a sweep runs, waiting blocks are left alone and a new block is made.
    while (!m_freeBlocks) {
        if (!m_sweepBlocks || m_gc->isSweeping()) {
            if (!createBlock(flags & GC::CanFail)) {
                // alloc has already counted the item.
                m_bytesInUse -= m_itemSize;
                return nullptr;
            }
            break;
        }
        sweepBlock(m_sweepBlocks);
    }
    SmallBlock* block = m_freeBlocks;
    takeBlockFreeList(block);
    void* item = popQuickList(flags);
    if (m_gc->isSweeping() || m_gc->isGreedy()) {
        // A block the running sweep has not reached yet would take the new item for dead.
        if (m_gc->isSweeping() && block->sweepParity != m_gc->sweepParity())
            *block->bitsFor(item) |= ObjectBits::Mark;
        // With the quick list emptied, the next alloc comes back to this path, where the parity of
        // its block is checked again.
        coalesceQuickList();
    }
    return item;
}

void SizeClassAllocator::takeBlockFreeList(SmallBlock* block)
{
    // Capacity left is always the capacity granted minus the length of the quick list, and this
    // method, the pushes and the pops all keep it so.
    if (m_quickListCapacityLeft < block->freeCount) {
        m_gc->grantQuickListCapacity(int64_t(m_itemSize) * m_itemsPerBlock, this);
        m_quickListCapacityLeft += static_cast<int32_t>(m_itemsPerBlock);
        m_quickListCapacityGranted += static_cast<int32_t>(m_itemsPerBlock);
    }
    m_quickListCapacityLeft -= block->freeCount;
    // The slow path runs only with an empty quick list, so the block's list becomes it whole.
    m_quickList = block->firstFree;
    // From here on the block counts its quick-list items as neither free nor listed.
    // coalesceQuickList puts the block back on the free list when the first of them returns.
    block->firstFree = nullptr;
    block->freeCount = 0;
    unlinkFrom(m_freeBlocks, block);
}

SmallBlock* SizeClassAllocator::createBlock(bool canFail)
{
    uint8_t* bits = nullptr;
    if (!m_inlineBits) {
        bits = m_gc->allocBits(m_bitsSize, m_classIndex, canFail);
        if (!bits)
            return nullptr;
    }
    void* page = m_gc->allocBlock(1, PageMap::kSmallBlock, true, canFail);
    if (!page) {
        // The bits were obtained first, so a failed page allocation has to return them.
        if (bits)
            m_gc->freeBits(bits, m_bitsSize, m_classIndex);
        return nullptr;
    }
    SmallBlock* block = static_cast<SmallBlock*>(page);
    block->tag = m_tag;
    block->bitsShift = static_cast<uint8_t>(m_bitsShift);
    block->containsPointers = m_containsPointers;
    block->refCounted = m_refCounted;
    block->size = m_itemSize;
    block->gc = m_gc;
    block->allocator = this;
    block->bits = m_inlineBits ? reinterpret_cast<uint8_t*>(block) + sizeof(SmallBlock) : bits;
    const uint8_t parity = m_gc->sweepParity();
    // A block made during a sweep that has not finished this allocator gets the other parity,
    // which marks it as not yet reached. It is appended at the tail, so the running walk still
    // comes to it.
    block->sweepParity = (m_gc->isSweeping() && m_sweptThisCycle) ? parity : parity ^ 1;
    block->blockFlags = 0;
    appendBlock(block);
    pushBlock(m_freeBlocks, block);

    // Items are aligned to the end of the page, which leaves any slack right after the header,
    // where inline bits go.
    block->firstItem = reinterpret_cast<char*>(block) + kBlockSize - size_t(m_itemsPerBlock) * m_itemSize;
    block->freeCount = static_cast<uint16_t>(m_itemsPerBlock);
    for (uint32_t i = 0; i + 1 < m_itemsPerBlock; ++i)
        *reinterpret_cast<void**>(itemAt(block, i)) = itemAt(block, i + 1);
    *reinterpret_cast<void**>(itemAt(block, m_itemsPerBlock - 1)) = nullptr;
    // Poisoning follows the linking, as the loop above writes the links with plain stores. Later
    // reads of a link go through FreedMemory or unpoison the item first.
    FreedMemory::poison(block->firstItem, size_t(m_itemsPerBlock) * m_itemSize);
    block->firstFree = block->firstItem;
    memset(block->bits, ObjectBits::FreeItem, m_bitsSize);
    return block;
}

void SizeClassAllocator::pushQuickList(void* item)
{
    *static_cast<void**>(item) = m_quickList;
    FreedMemory::poison(item, m_itemSize);
    m_quickList = item;
}

void SizeClassAllocator::topUpQuickListCapacity()
{
    m_gc->grantQuickListCapacity(int64_t(m_itemSize) * m_itemsPerBlock, nullptr);
    m_quickListCapacityLeft += static_cast<int32_t>(m_itemsPerBlock);
    m_quickListCapacityGranted += static_cast<int32_t>(m_itemsPerBlock);
}

void SizeClassAllocator::coalesceQuickList()
{
    while (m_quickList) {
        void* item = m_quickList;
        m_quickList = FreedMemory::readLink(item);
        SmallBlock* block = blockOf(item);
        FreedMemory::writeLink(item, block->firstFree);
        block->firstFree = item;
        // A count of zero means the block was on no free list. A waiting block stays on the sweep
        // list, and sweepBlock files it later.
        if (block->freeCount++ == 0 && !block->isWaitingForSweep())
            pushBlock(m_freeBlocks, block);
    }
    // Only one block's worth of capacity is kept. With 50 items per block and 150 granted, the
    // bytes of 100 items go back to the collector.
    if (m_quickListCapacityGranted > static_cast<int32_t>(m_itemsPerBlock)) {
        m_gc->returnQuickListCapacity(int64_t(m_quickListCapacityGranted - static_cast<int32_t>(m_itemsPerBlock)) * m_itemSize);
        m_quickListCapacityGranted = static_cast<int32_t>(m_itemsPerBlock);
    }
    m_quickListCapacityLeft = m_quickListCapacityGranted;
    // The running sweep still walks this allocator's blocks; empty ones go at its end.
    if (m_gc->isSweeping())
        return;
    for (SmallBlock* block = m_freeBlocks; block;) {
        // Read before releaseBlock, which gives the page back.
        SmallBlock* next = block->nextFree;
        if (block->freeCount == m_itemsPerBlock)
            releaseBlock(block);
        block = next;
    }
}

// ---- Explicit free -----------------------------------------------------------

void SizeClassAllocator::free(void* item)
{
    reportFreed(item);
    SmallBlock* block = blockOf(item);
    uint8_t* bits = block->bitsFor(item);
    // While marking is under way, such an item is only flagged and cleared. It joins no free list
    // here, and m_bytesInUse still includes it.
    if (m_gc->isMarking() && (m_gc->isSweeping() || (*bits & ObjectBits::Queued))) {
        *bits |= ObjectBits::Freed;
        m_gc->clearFreedObject(item);
        return;
    }
    if (*bits & ObjectBits::HasWeakRef)
        m_gc->clearWeakRef(item, true);
    *bits |= ObjectBits::Mark | ObjectBits::Queued | ObjectBits::Freed;
    m_bytesInUse -= m_itemSize;
    memset(item, 0, m_itemSize);
    // Taken before the push uses up one more place. If a block of 50 items was just taken and one
    // item popped, capacity left is 1; freeing an item brings it to 0, and the top-up raises it to
    // 50.
    const bool needsTopUp = m_quickListCapacityLeft <= 1;
    if (block->blockFlags & SmallBlock::kWaitingForSweep) {
        *static_cast<void**>(item) = block->firstFree;
        FreedMemory::poison(item, m_itemSize);
        block->firstFree = item;
        ++block->freeCount;
        // This may release the whole page, so neither the item nor the block may be touched
        // afterwards.
        sweepBlock(block);
        return;
    }
    pushQuickList(item);
    --m_quickListCapacityLeft;
    if (block->blockFlags == 0)
        m_gc->refundAllocation(m_itemSize);
    if (needsTopUp)
        topUpQuickListCapacity();
}

// ---- Sweeping ----------------------------------------------------------------

void SizeClassAllocator::runDestructor(void* item)
{
    static_cast<GCFinalizedObject*>(item)->~GCFinalizedObject();
}

void SizeClassAllocator::reportFreed(const void* item) const
{
    if (MemoryObserver* observer = m_gc->memoryObserver()) [[unlikely]]
        observer->objectFreed(item, m_itemSize);
}

// The block holds only dead items; they die with it.
void SizeClassAllocator::reportDeadItems(SmallBlock* block) const
{
    if (!m_gc->memoryObserver())
        return;
    // Slots that are already free are skipped, as they hold no object that dies now.
    for (uint32_t i = 0; i < m_itemsPerBlock; ++i) {
        char* item = itemAt(block, i);
        if ((*block->bitsFor(item) & ObjectBits::FreeItem) != ObjectBits::FreeItem)
            reportFreed(item);
    }
}

void SizeClassAllocator::moveToReleaseList(SmallBlock* block)
{
    reportDeadItems(block);
    unlinkBlock(block);
    // With 50 items of 48 bytes and a free count of 10, this takes off 40 * 48 = 1920 bytes. Items
    // on the quick list are missing from the free count, so that list must hold none of this
    // block's items by now.
    m_bytesInUse -= uint64_t(m_itemsPerBlock - block->freeCount) * m_itemSize;
    m_gc->releaseAfterSweep(block);
}

// The block must be off the free list already, because pushBlock overwrites its links.
void SizeClassAllocator::startWaiting(SmallBlock* block)
{
    pushBlock(m_sweepBlocks, block);
    block->blockFlags |= SmallBlock::kWaitingForSweep;
}

void SizeClassAllocator::sweepStep()
{
    for (SmallBlock* block = m_firstBlock; block;) {
        // The step returns the successor, since the block may have left the list by then.
        SmallBlock* next = m_finalize ? sweepStepWithDestructors(block) : sweepStepWithoutDestructors(block);
        block = next;
    }
    // Set only after the walk, so blocks that destructors create meanwhile still count as unswept.
    m_sweptThisCycle = true;
}

SmallBlock* SizeClassAllocator::sweepStepWithDestructors(SmallBlock* block)
{
    const bool wasOnFreeList = onFreeList(block);
    // Off the free list, the block cannot supply items to destructors that allocate while its
    // items are being counted.
    if (wasOnFreeList)
        unlinkFrom(m_freeBlocks, block);
    uint32_t live = 0;
    uint32_t dead = 0;
    for (uint32_t i = 0; i < m_itemsPerBlock; ++i) {
        char* item = itemAt(block, i);
        uint8_t* bits = block->bitsFor(item);
        if ((*bits & ObjectBits::FreeItem) == ObjectBits::FreeItem)
            continue;
        if (*bits & ObjectBits::Mark) {
            ++live;
            continue;
        }
        ++dead;
        if (*bits & ObjectBits::Finalizable) {
            *bits &= static_cast<uint8_t>(~ObjectBits::Finalizable);
            // popQuickList nulls the first word, so it is still null if nothing was ever
            // constructed in the item.
            if (*reinterpret_cast<void**>(item))
                runDestructor(item);
        }
    }
    // Read only now: destructors that allocate may have appended blocks.
    SmallBlock* next = block->nextBlock();
    if (live == 0) {
        moveToReleaseList(block);
        return next;
    }
    if (dead == 0) {
        // With nothing to reclaim, the marks are cleared at once. This also wipes the state of
        // free items, which the walk over the free list restores.
        for (uint32_t i = 0; i < m_bitsSize; ++i)
            block->bits[i] &= static_cast<uint8_t>(~ObjectBits::FreeItem);
        for (void* item = block->firstFree; item; item = FreedMemory::readLink(item))
            *block->bitsFor(item) = ObjectBits::FreeItem;
        if (wasOnFreeList)
            pushBlock(m_freeBlocks, block);
    } else {
        // The destructors have run, but the dead items keep their memory until sweepBlock gets to
        // this block.
        startWaiting(block);
    }
    block->sweepParity = m_gc->sweepParity();
    return next;
}

SmallBlock* SizeClassAllocator::sweepStepWithoutDestructors(SmallBlock* block)
{
    bool anyBlack = false;
    // One marked item is enough to keep the block, so the search stops there. Whether any item is
    // dead stays open until sweepBlock looks.
    for (uint32_t i = 0; i < m_itemsPerBlock && !anyBlack; ++i)
        anyBlack = (*block->bitsFor(itemAt(block, i)) & ObjectBits::FreeItem) == ObjectBits::Mark;
    // Fetched first, as moveToReleaseList clears the block's links.
    SmallBlock* next = block->nextBlock();
    if (onFreeList(block))
        unlinkFrom(m_freeBlocks, block);
    if (anyBlack) {
        startWaiting(block);
        block->sweepParity = m_gc->sweepParity();
    } else {
        moveToReleaseList(block);
    }
    return next;
}

uint32_t SizeClassAllocator::sweepBlockItems(SmallBlock* block)
{
    uint32_t freed = 0;
    for (uint32_t i = 0; i < m_itemsPerBlock; ++i) {
        char* item = itemAt(block, i);
        uint8_t* bits = block->bitsFor(item);
        const uint8_t colour = *bits & ObjectBits::FreeItem;
        if (colour == ObjectBits::FreeItem)
            continue;
        // A survivor loses its mark here and starts the next collection unmarked.
        if (colour != 0) {
            *bits &= static_cast<uint8_t>(~ObjectBits::FreeItem);
            continue;
        }
        reportFreed(item);
        // Freed items are zeroed apart from the link, which popQuickList clears when the item is
        // handed out again.
        memset(item, 0, m_itemSize);
        *reinterpret_cast<void**>(item) = block->firstFree;
        FreedMemory::poison(item, m_itemSize);
        block->firstFree = item;
        *bits = ObjectBits::FreeItem;
        ++block->freeCount;
        ++freed;
    }
    return freed;
}

void SizeClassAllocator::sweepBlock(SmallBlock* block)
{
    unlinkFrom(m_sweepBlocks, block);
    // Cleared before releaseBlock, which would otherwise try to unlink the block from the sweep
    // list a second time.
    block->blockFlags &= static_cast<uint8_t>(~SmallBlock::kWaitingForSweep);
    m_bytesInUse -= uint64_t(sweepBlockItems(block)) * m_itemSize;
    // A block without any free item goes on neither list and is reachable only through the list of
    // all blocks.
    if (block->freeCount == m_itemsPerBlock)
        releaseBlock(block);
    else if (block->freeCount > 0)
        pushBlock(m_freeBlocks, block);
}

void SizeClassAllocator::sweepWaitingBlocks()
{
    while (m_sweepBlocks)
        sweepBlock(m_sweepBlocks);
}

void SizeClassAllocator::clearMarks()
{
    // In a waiting block an unmarked item is a dead one. Clearing marks first would make the later
    // sweep free its live items too.
    sweepWaitingBlocks();
    for (SmallBlock* block = m_firstBlock; block; block = block->nextBlock()) {
        for (uint32_t i = 0; i < m_itemsPerBlock; ++i) {
            uint8_t* bits = block->bitsFor(itemAt(block, i));
            if ((*bits & ObjectBits::FreeItem) != ObjectBits::FreeItem)
                *bits &= static_cast<uint8_t>(~ObjectBits::FreeItem);
        }
    }
}

// ---- Release -----------------------------------------------------------------

void SizeClassAllocator::freeBlockMemory(SmallBlock* block)
{
    // Inline bits are part of the page and go with it.
    if (!m_inlineBits)
        m_gc->freeBits(block->bits, m_bitsSize, m_classIndex);
    m_gc->freeBlock(block, 1);
}

void SizeClassAllocator::releaseBlock(SmallBlock* block)
{
    if (block->isWaitingForSweep())
        unlinkFrom(m_sweepBlocks, block);
    else if (onFreeList(block))
        unlinkFrom(m_freeBlocks, block);
    unlinkBlock(block);
    freeBlockMemory(block);
}

uint64_t SizeClassAllocator::liveBytes() const
{
    uint64_t items = 0;
    for (SmallBlock* block = m_firstBlock; block; block = block->nextBlock())
        items += m_itemsPerBlock - block->freeCount;
    // Quick-list items are in no block's free count. For one block of 50 items with 50 granted and
    // 10 left, 40 are on the quick list, which leaves 10 live.
    items -= static_cast<uint64_t>(m_quickListCapacityGranted - m_quickListCapacityLeft);
    return items * m_itemSize;
}

} // namespace TVgc
