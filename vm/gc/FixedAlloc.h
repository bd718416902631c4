#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vm/gc/FixedBlock.h"
#include "vm/gc/SpinLock.h"

namespace TVgc {

class GCHeap;
class FixedMalloc;

// Hands out items of one size from one-page blocks taken from the page heap.
// A block that has a free item or untouched room sits on the list of blocks
// with room; a block whose last item is freed goes back to the page heap.
// With the lock flag set the allocator guards itself with a spin lock (the
// size classes of FixedMalloc); without it, one thread owns the instance.
class FixedAlloc {
public:
    enum Flags : int { kZero = 1, kCanFail = 2 };

    FixedAlloc(uint32_t itemSize, GCHeap* heap, int32_t partition = 0, bool locked = false);
    ~FixedAlloc();
    FixedAlloc(const FixedAlloc&) = delete;
    FixedAlloc& operator=(const FixedAlloc&) = delete;

    // Never null unless kCanFail is given: without it the page heap aborts.
    void* alloc(int flags = 0)
    {
        lockIfGuarded();
        void* item = m_firstFree ? takeItem(m_firstFree) : nullptr;
        unlockIfGuarded();
        if (!item)
            return allocFromNewBlock(flags);
        if (flags & kZero)
            std::memset(item, 0, m_itemSize);
        return item;
    }

    // Freed items are cleared: stale pointers in them must not look live to
    // conservative scans, and the next owner finds no old data.
    void free(void* item)
    {
        FixedBlock* block = FixedBlock::of(item);
        clearItem(item, m_itemSize);
        lockIfGuarded();
        *static_cast<void**>(item) = block->firstFree;
        block->firstFree = item;
        if (block->numAlloc == m_itemsPerBlock)
            pushRoom(block);
        if (--block->numAlloc == 0)
            releaseBlock(block);
        unlockIfGuarded();
    }

    // The start of the item that holds `address`, when it lies in the item
    // area of one of this allocator's blocks; null otherwise.
    void* findBeginning(const void* address);

    uint32_t itemSize() const { return m_itemSize; }
    uint32_t itemsPerBlock() const { return m_itemsPerBlock; }
    uint64_t blockCount() const { return m_numBlocks; }
    uint64_t itemsInUse();

    // The allocator that owns a small item (a pointer that is not page-aligned).
    static FixedAlloc* ownerOf(const void* item) { return FixedBlock::of(item)->alloc; }

private:
    friend class FixedMalloc;

    void attach(GCHeap* heap, int32_t partition) { m_heap = heap; m_partition = partition; }
    void* takeItem(FixedBlock* block)
    {
        void* item = block->firstFree;
        if (item) {
            block->firstFree = *static_cast<void**>(item);
        } else {
            item = block->nextItem;
            char* following = block->nextItem + m_itemSize;
            block->nextItem = following < block->items() + m_itemsPerBlock * m_itemSize ? following : nullptr;
        }
        if (++block->numAlloc == m_itemsPerBlock)
            unlinkFromRoom(block);
        return item;
    }

    void pushRoom(FixedBlock* block)
    {
        block->prevFree = nullptr;
        block->nextFree = m_firstFree;
        if (m_firstFree)
            m_firstFree->prevFree = block;
        m_firstFree = block;
    }

    // Small and middle classes are the busiest; below a few hundred bytes a
    // library call costs more than the stores themselves.
    static void clearItem(void* item, uint32_t size)
    {
        char* p = static_cast<char*>(item);
        if (size == 8) {
            std::memset(p, 0, 8);
        } else if (size <= 256) {
            char* last = p + size - 16;
            for (; p < last; p += 16)
                std::memset(p, 0, 16);
            std::memset(last, 0, 16);
        } else {
            std::memset(p, 0, size);
        }
    }

    void* allocFromNewBlock(int flags);
    void createBlock(bool canFail);
    void releaseBlock(FixedBlock* block);
    void releaseAllBlocks();
    void unlinkFromRoom(FixedBlock* block);
    void checkRoomLinks(FixedBlock* block);
    bool inItemArea(FixedBlock* block, const void* address) const;
    void lockIfGuarded() { if (m_locked) m_lock.lock(); }
    void unlockIfGuarded() { if (m_locked) m_lock.unlock(); }

    GCHeap* m_heap;
    int32_t m_partition;
    uint32_t m_itemsPerBlock;
    uint32_t m_itemSize;
    FixedBlock* m_firstBlock = nullptr;
    FixedBlock* m_lastBlock = nullptr;
    FixedBlock* m_firstFree = nullptr;
    uint64_t m_numBlocks = 0;
    bool m_locked;
    SpinLock m_lock;
};

} // namespace TVgc
