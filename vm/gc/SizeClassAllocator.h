/*
 * Declares the allocator for one item size and kind, with the allocation fast path inline. alloc
 * charges the collector, pops the quick list and turns to allocSlow only when that list is empty.
 * Items move between three places: in use, on the quick list, or on the free list of their own
 * block. The accounting fields have to change together with those moves.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/FreedMemory.h"
#include "vm/gc/GC.h"
#include "vm/gc/ObjectAllocator.h"
#include "vm/gc/SmallBlock.h"

namespace TVgc {

// The blocks of one size class and one allocation kind of a collector. Items
// are handed out from a quick list that spans blocks; the collector bounds the
// quick lists of all its allocators together.
class SizeClassAllocator final : public ObjectAllocator {
public:
    // The order of (flags & 0xe) / 2; every reference-counted request uses RefCounted.
    enum Kind : uint32_t {
        PlainData = 0,
        Traced = 1,
        PlainDataFinalized = 2,
        TracedFinalized = 3,
        RefCounted = 4,
    };
    static constexpr int kNumKinds = 5;
    static constexpr size_t kBlockSize = 4096;
    // Inline bits, where used, come out of this area as well.
    static constexpr size_t kItemArea = kBlockSize - sizeof(SmallBlock);

    static SizeClassAllocator* create(GC* gc, uint32_t classIndex, Kind kind);
    static void destroy(SizeClassAllocator* allocator);

    ~SizeClassAllocator() override;

    // The item is counted before it is obtained; allocSlow takes the count back when it returns
    // null.
    void* alloc(uint32_t flags)
    {
        m_gc->chargeAllocation(m_itemSize);
        m_bytesInUse += m_itemSize;
        if (!m_quickList)
            return allocSlow(flags);
        return popQuickList(flags);
    }

    void free(void* item) override;

    void coalesceQuickList();
    // The sweep step: destructors of dead items, blocks released or left waiting.
    void sweepStep();
    // The block must be waiting for its sweep, and it may be gone when this returns.
    void sweepBlock(SmallBlock* block);
    void sweepWaitingBlocks();
    void clearMarks();
    // Gives back the page and bits array of a block already taken off every list.
    void freeBlockMemory(SmallBlock* block);

    static SizeClassAllocator* ownerOf(const SmallBlock* block) { return static_cast<SizeClassAllocator*>(block->allocator); }
    static SmallBlock* blockOf(const void* item) { return static_cast<SmallBlock*>(GCBlockHeader::of(item)); }

    // Multiplies and shifts instead of dividing by the item size. An address inside an item gives
    // that item's index; one below the first item is not valid here, as the subtraction would
    // wrap.
    uint32_t itemIndex(const SmallBlock* block, uintptr_t address) const
    {
        return static_cast<uint32_t>(((address - reinterpret_cast<uintptr_t>(block->firstItem)) * m_multiplier) >> m_shift);
    }
    char* itemAt(const SmallBlock* block, uint32_t index) const { return block->firstItem + size_t(index) * m_itemSize; }

    uint32_t itemSize() const { return m_itemSize; }
    uint32_t itemsPerBlock() const { return m_itemsPerBlock; }
    uint32_t classIndex() const { return m_classIndex; }
    bool hasInlineBits() const { return m_inlineBits; }
    bool containsPointers() const { return m_containsPointers; }
    bool hasDestructors() const { return m_finalize; }
    bool keepsBitsOutside() const { return !m_inlineBits; }
    uint32_t bitsSize() const { return m_bitsSize; }
    uint64_t bytesCounter() const { return m_bytesInUse; }
    // Items handed out and not freed, minus what waits on the quick list.
    uint64_t liveBytes() const;
    SmallBlock* firstBlock() const { return m_firstBlock; }
    SmallBlock* firstWaitingBlock() const { return m_sweepBlocks; }
    bool sweptThisCycle() const { return m_sweptThisCycle; }
    void resetSweptFlag() { m_sweptThisCycle = false; }

private:
    SizeClassAllocator(GC* gc, uint32_t classIndex, Kind kind);

    // Needs a non-empty quick list. Overwriting the bits byte is what turns a free item into one
    // in use, and it also drops any state left from the previous object.
    void* popQuickList(uint32_t flags)
    {
        void* item = m_quickList;
        FreedMemory::unpoison(item, m_itemSize);
        m_quickList = *static_cast<void**>(item);
        *static_cast<void**>(item) = nullptr;
        *GCBlockHeader::of(item)->bitsFor(item) = static_cast<uint8_t>(flags & (GC::Finalize | GC::ExactTrace));
        ++m_quickListCapacityLeft;
        return item;
    }

    void* allocSlow(uint32_t flags);
    void takeBlockFreeList(SmallBlock* block);
    SmallBlock* createBlock(bool canFail);
    void pushQuickList(void* item);
    void topUpQuickListCapacity();
    void releaseBlock(SmallBlock* block);
    SmallBlock* sweepStepWithDestructors(SmallBlock* block);
    SmallBlock* sweepStepWithoutDestructors(SmallBlock* block);
    void moveToReleaseList(SmallBlock* block);
    void reportFreed(const void* item) const;
    void reportDeadItems(SmallBlock* block) const;
    void startWaiting(SmallBlock* block);
    uint32_t sweepBlockItems(SmallBlock* block);
    void runDestructor(void* item);

    void appendBlock(SmallBlock* block);
    void unlinkBlock(SmallBlock* block);
    static void pushBlock(SmallBlock*& head, SmallBlock* block);
    // head must be the list that the block is really on.
    static void unlinkFrom(SmallBlock*& head, SmallBlock* block);
    bool onFreeList(const SmallBlock* block) const;

    SmallBlock* m_firstBlock = nullptr;
    SmallBlock* m_lastBlock = nullptr;
    // Blocks with at least one item on their own free list, except those waiting for a sweep.
    SmallBlock* m_freeBlocks = nullptr;
    // Blocks that the sweep step left with items still to be reclaimed.
    SmallBlock* m_sweepBlocks = nullptr;
    // May link items of several blocks, since free pushes here whatever block an item belongs to.
    void* m_quickList = nullptr;
    // Granted minus left is the number of items on the quick list.
    int32_t m_quickListCapacityLeft = 0;
    int32_t m_quickListCapacityGranted = 0;
    uint32_t m_itemSize;
    uint32_t m_itemsPerBlock;
    // Goes up on allocation and down on an explicit free or when dead items are swept, so dead
    // items in waiting blocks are still included.
    uint64_t m_bytesInUse = 0;
    uint32_t m_bitsShift;
    uint32_t m_bitsSize;
    uint32_t m_classIndex;
    bool m_inlineBits;
    uint8_t m_tag = 0;
    // Together with m_shift this replaces the division in itemIndex.
    uint16_t m_multiplier;
    uint16_t m_shift;
    bool m_containsPointers;
    bool m_refCounted;
    bool m_finalize;
    // Tells createBlock whether a running sweep is already done with this allocator.
    bool m_sweptThisCycle = false;
    GC* m_gc;
};

} // namespace TVgc
