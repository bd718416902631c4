/*
 * Gives each large object its own run of whole pages and chains the runs through their headers,
 * newest first. Allocation charges the collector, takes pages and fills in the header. An explicit
 * free either returns the pages at once or, while the collector may still be using the block, only
 * flags it and leaves it on the list. The sweep step detaches the list, keeps marked blocks and
 * hands the rest to the collector for release. The byte total follows usable sizes, without
 * headers.
 */
#include "vm/gc/LargeObjectAllocator.h"

#include <new>

#include "vm/gc/GC.h"
#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/SystemAlloc.h"

namespace TVgc {

namespace {

constexpr size_t kPageSize = 4096;
constexpr uint64_t kHeaderAndPage = LargeBlock::kHeaderSize + kPageSize;

} // namespace

LargeObjectAllocator* LargeObjectAllocator::create(GC* gc)
{
    return new (systemAlloc(sizeof(LargeObjectAllocator))) LargeObjectAllocator(gc);
}

void LargeObjectAllocator::destroy(LargeObjectAllocator* allocator)
{
    allocator->~LargeObjectAllocator();
    systemFree(allocator);
}

LargeObjectAllocator::~LargeObjectAllocator()
{
    // The link lies in the page being freed, so the list head moves on first. Object destructors
    // are not run here.
    while (m_blocks) {
        LargeBlock* block = m_blocks;
        m_blocks = block->nextBlock();
        m_gc->freeBlock(block, block->pages());
    }
}

void* LargeObjectAllocator::alloc(size_t size, uint32_t flags)
{
    if (size > UINT64_MAX - kHeaderAndPage + 1 || size + kHeaderAndPage > UINT32_MAX)
        GCHeap::failTooLarge();
    const size_t pages = (size + LargeBlock::kHeaderSize + kPageSize - 1) / kPageSize;
    // The rounding surplus belongs to the object: a request for 5000 bytes takes 2 pages and gets
    // 8192 - 48 = 8144 usable bytes, from which pages() gets back to 2.
    const uint32_t usable = static_cast<uint32_t>(pages * kPageSize - LargeBlock::kHeaderSize);
    m_gc->chargeAllocation(usable);
    // Memory that will be scanned for pointers is zeroed even if the caller did not ask, so stale
    // contents are not taken for references.
    const bool zero = flags & (GC::Zero | GC::ContainsPointers);
    void* page = m_gc->allocBlock(pages, PageMap::kLargeFirst, zero, flags & GC::CanFail);
    if (!page)
        return nullptr;
    LargeBlock* block = static_cast<LargeBlock*>(page);
    block->tag = 0;
    block->bitsShift = 12;
    block->containsPointers = (flags & GC::ContainsPointers) != 0;
    block->refCounted = (flags & GC::RefCounted) != 0;
    block->size = usable;
    block->gc = m_gc;
    block->allocator = this;
    block->bits = &block->objectBits;
    block->next = m_blocks;
    m_blocks = block;
    // Assigns the whole byte, because a page that was not zeroed may hold old bits.
    block->objectBits = static_cast<uint8_t>(flags & (GC::Finalize | GC::ExactTrace));
    // A sweep still to reach this list would take an unmarked new block for dead. During
    // finalize() the list is already detached, so the new block needs no mark.
    if (m_gc->isSweeping() && !m_finalizing)
        block->objectBits |= ObjectBits::Mark;
    block->scanFlags = 0;
    m_totalAllocated += usable;
    return block->object();
}

void LargeObjectAllocator::unlink(LargeBlock* block)
{
    LargeBlock* previous = nullptr;
    for (LargeBlock* candidate = m_blocks; candidate; previous = candidate, candidate = candidate->nextBlock()) {
        if (candidate != block)
            continue;
        if (previous)
            previous->next = block->next;
        else
            m_blocks = block->nextBlock();
        return;
    }
    // Reached when the block is not on the list, for example while finalize() holds it on its
    // detached chain.
    GCHeap::failInconsistentState("large object list");
}

void LargeObjectAllocator::free(void* object)
{
    LargeBlock* block = LargeBlock::ofObject(object);
    reportFreed(block);
    // The collector may still hold a reference to the block, so its pages, list entry and byte
    // count stay as they are and only the contents are cleared.
    if (m_gc->isMarking()
        && (m_gc->isSweeping() || (block->objectBits & ObjectBits::Queued) || (block->scanFlags & LargeBlock::kBeingScanned))) {
        block->objectBits |= ObjectBits::Freed;
        m_gc->clearFreedObject(object);
        return;
    }
    m_gc->refundAllocation(block->size);
    if (block->objectBits & ObjectBits::HasWeakRef)
        m_gc->clearWeakRef(object, true);
    block->objectBits |= ObjectBits::Freed;
    // Unlinking and the size update read the header, so both come before the pages are given back.
    unlink(block);
    m_totalAllocated -= block->size;
    m_gc->freeBlock(block, block->pages());
}

void LargeObjectAllocator::reportFreed(LargeBlock* block) const
{
    if (MemoryObserver* observer = m_gc->memoryObserver()) [[unlikely]]
        observer->objectFreed(block->object(), block->size);
}

void LargeObjectAllocator::clearMarks()
{
    // The same mask that finalize() applies to survivors.
    for (LargeBlock* block = m_blocks; block; block = block->nextBlock())
        block->objectBits &= static_cast<uint8_t>(~ObjectBits::FreeItem);
}

void LargeObjectAllocator::finalize()
{
    m_finalizing = true;
    // Detached so that objects that destructors allocate meanwhile stay out of this walk.
    LargeBlock* pending = m_blocks;
    m_blocks = nullptr;
    LargeBlock* survivors = nullptr;
    LargeBlock* lastSurvivor = nullptr;
    while (pending) {
        LargeBlock* block = pending;
        // Advanced before the block is handled, as its link is rewritten for a survivor and must
        // not be read after release.
        pending = block->nextBlock();
        if (block->objectBits & ObjectBits::Mark) {
            block->objectBits &= static_cast<uint8_t>(~ObjectBits::FreeItem);
            // Cuts the link to a following block that may turn out dead; appending at the tail
            // keeps the survivors in order.
            block->next = nullptr;
            if (lastSurvivor)
                lastSurvivor->next = block;
            else
                survivors = block;
            lastSurvivor = block;
            continue;
        }
        if (block->objectBits & ObjectBits::Finalizable) {
            // Cleared first so that the destructor is not run a second time for this object.
            block->objectBits &= static_cast<uint8_t>(~ObjectBits::Finalizable);
            // The first word holds the vtable pointer; if it is null, there is no object on which
            // a virtual destructor could be called.
            if (*static_cast<void**>(block->object()))
                static_cast<GCFinalizedObject*>(block->object())->~GCFinalizedObject();
        }
        reportFreed(block);
        m_totalAllocated -= block->size;
        m_gc->releaseAfterSweep(block);
    }
    if (!m_blocks) {
        m_blocks = survivors;
    } else {
        // Destructors allocated new blocks during the walk, so the survivors are attached behind
        // the last of these.
        LargeBlock* newest = m_blocks;
        while (newest->nextBlock())
            newest = newest->nextBlock();
        newest->next = survivors;
    }
    m_finalizing = false;
}

void LargeObjectAllocator::bytesInUse(size_t& requested, size_t& inUse) const
{
    // Requested sizes are not recorded, only the rounded usable ones.
    requested = 0;
    inUse = m_totalAllocated;
}

} // namespace TVgc
