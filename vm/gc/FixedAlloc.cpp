/*
 * Holds the slow paths behind the inline alloc and free: fetching a page when no block has room,
 * returning an emptied one, and walking the blocks to look up an address or count items. A block
 * stays on the list of all blocks until released, but on the list with room only while it can
 * supply an item. createBlock and releaseBlock drop the lock around page heap calls, so both lists
 * must be consistent before each call.
 */
#include "vm/gc/FixedAlloc.h"

#include <cstdlib>
#include <cstring>

#include "vm/gc/FixedBlock.h"
#include "vm/gc/GCHeap.h"

namespace TVgc {

namespace {

// Page heap flags of a block request.
constexpr int kPageExpand = 1;
constexpr int kPageCanFail = 8;

} // namespace

// The division drops the tail of the page: 100-byte items give 4032 / 100 = 40 per block, with 32
// bytes unused.
FixedAlloc::FixedAlloc(uint32_t itemSize, GCHeap* heap, int32_t partition, bool locked)
    : m_heap(heap),
      m_partition(partition),
      m_itemsPerBlock(uint32_t((FixedBlock::kPageSize - FixedBlock::kHeaderSize) / itemSize)),
      m_itemSize(itemSize),
      m_locked(locked)
{
}

FixedAlloc::~FixedAlloc()
{
    releaseAllBlocks();
}

void* FixedAlloc::allocFromNewBlock(int flags)
{
    lockIfGuarded();
    // Tested again because alloc released the lock in between, and another thread may have freed
    // an item or added a block.
    if (!m_firstFree)
        createBlock(flags & kCanFail);
    void* item = m_firstFree ? takeItem(m_firstFree) : nullptr;
    unlockIfGuarded();
    if (!item) {
        // Reported outside the lock: the abort long-jumps and must not leave it held.
        if (!(flags & kCanFail))
            GCHeap::failInconsistentState("Failed to abort");
        return nullptr;
    }
    if (flags & kZero)
        std::memset(item, 0, m_itemSize);
    return item;
}

void FixedAlloc::createBlock(bool canFail)
{
    // The page heap is called without the lock. The new page is private to this thread until it is
    // linked in below.
    unlockIfGuarded();
    void* page = m_heap->alloc(1, canFail ? kPageExpand | kPageCanFail : kPageExpand, 1);
    lockIfGuarded();
    if (!page)
        return;

    ++m_numBlocks;
    FixedBlock* block = static_cast<FixedBlock*>(page);
    block->firstFree = nullptr;
    block->nextItem = block->items();
    block->numAlloc = 0;
    block->size = uint16_t(m_itemSize);
    block->alloc = this;

    block->next = nullptr;
    block->prev = m_lastBlock;
    if (m_lastBlock)
        m_lastBlock->next = block;
    else
        m_firstBlock = block;
    m_lastBlock = block;

    pushRoom(block);
}

void FixedAlloc::releaseBlock(FixedBlock* block)
{
    --m_numBlocks;
    // Needs the block on the list with room; free pushes a full block there first, even when it
    // holds a single item.
    unlinkFromRoom(block);

    if (block->prev)
        block->prev->next = block->next;
    else
        m_firstBlock = block->next;
    if (block->next)
        block->next->prev = block->prev;
    else
        m_lastBlock = block->prev;

    // By now the block is on neither list, so no other thread can take an item from it. The caller
    // gets the lock back.
    unlockIfGuarded();
    m_heap->free(block, false, true);
    lockIfGuarded();
}

// Takes no lock and ignores numAlloc, so items still in use go with their pages.
void FixedAlloc::releaseAllBlocks()
{
    while (m_firstBlock) {
        FixedBlock* block = m_firstBlock;
        m_firstBlock = block->next;
        m_heap->free(block, false, true);
    }
    m_lastBlock = nullptr;
    m_firstFree = nullptr;
    m_numBlocks = 0;
}

// A block whose neighbours on the list of blocks with room do not point back
// at it means the allocator's memory was overwritten; going on would hand out
// memory twice.
void FixedAlloc::checkRoomLinks(FixedBlock* block)
{
    bool prevOk = block->prevFree ? block->prevFree->nextFree == block : m_firstFree == block;
    bool nextOk = !block->nextFree || block->nextFree->prevFree == block;
    if (!prevOk || !nextOk)
        std::abort();
}

void FixedAlloc::unlinkFromRoom(FixedBlock* block)
{
    checkRoomLinks(block);
    if (block->prevFree)
        block->prevFree->nextFree = block->nextFree;
    else
        m_firstFree = block->nextFree;
    if (block->nextFree)
        block->nextFree->prevFree = block->prevFree;
    block->nextFree = nullptr;
    block->prevFree = nullptr;
}

bool FixedAlloc::inItemArea(FixedBlock* block, const void* address) const
{
    const char* a = static_cast<const char*>(address);
    const char* items = block->items();
    return a >= items && a < items + size_t(m_itemsPerBlock) * m_itemSize;
}

void* FixedAlloc::findBeginning(const void* address)
{
    lockIfGuarded();
    void* start = nullptr;
    for (FixedBlock* block = m_firstBlock; block; block = block->next) {
        if (inItemArea(block, address)) {
            size_t offset = size_t(static_cast<const char*>(address) - block->items());
            // Rounds down to an item boundary: with 24-byte items, offset 50 gives 50 / 24 * 24 =
            // 48. A free item is found just like one in use.
            start = block->items() + offset / m_itemSize * m_itemSize;
            break;
        }
    }
    unlockIfGuarded();
    return start;
}

uint64_t FixedAlloc::itemsInUse()
{
    lockIfGuarded();
    uint64_t inUse = 0;
    for (FixedBlock* block = m_firstBlock; block; block = block->next)
        inUse += block->numAlloc;
    unlockIfGuarded();
    return inUse;
}

} // namespace TVgc
