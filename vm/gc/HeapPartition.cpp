/*
 * Hands out runs of pages from one partition of the heap, and grows or shrinks the address ranges
 * behind them. A table with one descriptor per page keeps a block's size at its first page and 0
 * at its inner pages, and each address run ends in a sentinel of size 0. Allocation searches the
 * free lists and commits decommitted pages if it must; growth may move the table into the new
 * memory. Free-list links point into the table, so they are adjusted whenever descriptors move.
 */
#include "vm/gc/HeapPartition.h"

#include <cstdlib>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/platform/PlatformMemory.h"
#include "vm/platform/PlatformOutput.h"

namespace TVgc {

namespace {

constexpr uint64_t kPage = GCHeap::kBlockSize;

// With a multiple of 16, 17 becomes 32 and 32 stays 32.
uint64_t roundUp(uint64_t value, uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

uint64_t tablePagesFor(uint64_t descriptors)
{
    return (descriptors * sizeof(BlockDescriptor) + kPage - 1) / kPage;
}

uint64_t pagesBetween(const char* low, const char* high)
{
    return static_cast<uint64_t>(high - low) / kPage;
}

} // namespace

// What one growth of the heap has obtained so far.
struct HeapPartition::Expansion {
    uint64_t ask;
    // Pages to obtain in total: the ask rounded up, including room for a moved table when
    // growTableRoom adds it.
    uint64_t size;
    bool tableMoves;
    uint64_t tablePages = 0;      // pages a moved table takes; 0: as many as its descriptors need
    char* memory = nullptr;       // start of the new committed memory
    bool contiguous = false;      // it continues the address run of the table's last block
    char* reservation = nullptr;  // a reservation made for it, when one was
    uint64_t reservedPages = 0;
    uint64_t avail = 0;           // pages of the old region's reservation put to use with it
};

HeapPartition::HeapPartition(GCHeap* heap, uint32_t index) : m_heap(heap), m_index(index)
{
    // Each list is a ring through its head, so an empty list links to itself and inserting or
    // removing needs no null checks.
    for (BlockDescriptor& head : m_freelists) {
        head = BlockDescriptor{};
        head.prev = &head;
        head.next = &head;
    }
}

// Up to kUniqueThreshold each size has its own index; in the middle range eight sizes share one,
// so 40 to 47 pages give 40 / 8 + 13 = 18. Size must not be 0, since size - 1 would wrap.
uint32_t HeapPartition::freeListIndex(uint64_t size)
{
    if (size <= kUniqueThreshold)
        return static_cast<uint32_t>(size - 1);
    if (size < kHugeThreshold)
        return static_cast<uint32_t>(size / 8 + 13);
    return kNumFreeLists - 1;
}

// Counts the pages from base up to the next aligned page. Alignment must be a power of two: with
// 8, page 13 gives 13 & 7 = 5 and 8 - 5 = 3, reaching page 16, while page 16 gives 8, which the
// outer mask turns into 0.
uint64_t HeapPartition::alignmentSlop(const char* base, uint64_t alignment)
{
    const uint64_t page = reinterpret_cast<uintptr_t>(base) / kPage;
    return (alignment - 1) & (alignment - (page & (alignment - 1)));
}

// Lookups.

HeapRegion* HeapPartition::regionFor(const void* address)
{
    const char* at = static_cast<const char*>(address);
    // The range runs up to reserveTop, so an address that is reserved but not yet committed also
    // finds its region.
    for (HeapRegion* region = m_lastRegion; region; region = region->prev) {
        if (at >= region->baseAddr && at < region->reserveTop)
            return region;
    }
    return nullptr;
}

// Returns the descriptor of the page itself, which has size 0 inside a block; blockContaining
// walks back to the block's start. With blockId 100, an address three pages above the region's
// base gives descriptor 103. Pages from commitTop up give null.
BlockDescriptor* HeapPartition::blockFor(const void* address)
{
    HeapRegion* region = regionFor(address);
    const char* at = static_cast<const char*>(address);
    if (!region || region->isLargeAllocation() || at >= region->commitTop)
        return nullptr;
    return m_blocks + region->blockId + pagesBetween(region->baseAddr, at);
}

BlockDescriptor* HeapPartition::blockContaining(const void* address)
{
    HeapRegion* region = regionFor(address);
    BlockDescriptor* block = blockFor(address);
    if (!block)
        return nullptr;
    BlockDescriptor* first = m_blocks + region->blockId;
    while (block->size == 0 && block > first)
        --block;
    return block->size ? block : nullptr;
}

BlockDescriptor* HeapPartition::nextBlock(BlockDescriptor* block)
{
    return block + block->size;
}

// At the start of an address run sizePrevious is 0 and this returns the block itself, so callers
// test it first.
BlockDescriptor* HeapPartition::prevBlock(BlockDescriptor* block)
{
    return block - block->sizePrevious;
}

BlockDescriptor* HeapPartition::lastBlockOfTable()
{
    BlockDescriptor* sentinel = m_blocks + m_numBlocks - 1;
    return sentinel - sentinel->sizePrevious;
}

void HeapPartition::clearDescriptor(BlockDescriptor* block)
{
    *block = BlockDescriptor{};
}

// Counters, kept for the partition and in the heap's totals.

void HeapPartition::addDecommitted(int64_t pages)
{
    m_decommittedPages += pages;
    m_heap->m_totalDecommittedPages.fetch_add(pages, std::memory_order_relaxed);
}

void HeapPartition::addAllocated(int64_t pages)
{
    m_allocatedPages += pages;
    m_heap->m_totalAllocatedPages.fetch_add(pages, std::memory_order_relaxed);
}

void HeapPartition::addLarge(int64_t pages)
{
    m_largePages += pages;
    m_heap->m_totalLargePages.fetch_add(pages, std::memory_order_relaxed);
}

void HeapPartition::addTablePages(int64_t pages)
{
    m_heap->m_totalBlockPages.fetch_add(pages, std::memory_order_relaxed);
}

// Free lists.

void HeapPartition::removeFromList(BlockDescriptor* block)
{
    block->prev->next = block->next;
    block->next->prev = block->prev;
    block->prev = nullptr;
    block->next = nullptr;
}

static void insertBefore(BlockDescriptor* block, BlockDescriptor* position)
{
    block->next = position;
    block->prev = position->prev;
    position->prev->next = block;
    position->prev = block;
}

// Below kUniqueThreshold the block goes to the tail. From that size on it goes before the first
// block at least as large, which lets allocBlock meet tighter fits earlier and decommitOneBlock
// start from the large end.
void HeapPartition::insertIntoFreeList(BlockDescriptor* block)
{
    BlockDescriptor* head = &m_freelists[freeListIndex(block->size)];
    BlockDescriptor* position = head;
    if (block->size >= kUniqueThreshold) {
        for (BlockDescriptor* p = head->next; p != head; p = p->next) {
            if (p->size >= block->size) {
                position = p;
                break;
            }
        }
    }
    insertBefore(block, position);
}

void HeapPartition::insertDecommitted(BlockDescriptor* block)
{
    // Committed blocks stay ahead so that allocation uses them first.
    BlockDescriptor* head = &m_freelists[kNumFreeLists - 1];
    BlockDescriptor* position = head->next;
    while (position != head && (position->committed || position->size < block->size))
        position = position->next;
    insertBefore(block, position);
}

// Takes a block that is on no list and joins it with committed free neighbours before listing it.
// A decommitted block is not joined, since one committed flag covers the whole block. Freeing 3
// pages between free committed blocks of 2 and 5 gives one block of 10 at the descriptor of the 2,
// so the caller's pointer may no longer name a block.
void HeapPartition::addToFreeList(BlockDescriptor* block, bool makeDirty)
{
    bool dirty = makeDirty || block->dirty;
    if (block->committed && block->sizePrevious) {
        BlockDescriptor* before = prevBlock(block);
        if (before->size && before->isFree() && before->committed) {
            removeFromList(before);
            before->size += block->size;
            dirty = dirty || before->dirty;
            // Clearing sets the size to 0, so the old start now reads as an inner page when
            // blockContaining walks back.
            clearDescriptor(block);
            block = before;
        }
    }
    if (block->committed) {
        BlockDescriptor* after = nextBlock(block);
        if (after->size && after->isFree() && after->committed) {
            removeFromList(after);
            block->size += after->size;
            dirty = dirty || after->dirty;
            clearDescriptor(after);
        }
    }
    nextBlock(block)->sizePrevious = block->size;
    block->dirty = dirty;
    insertIntoFreeList(block);
}

// The block must be on no list, and size must lie strictly between 0 and the block's size. Cutting
// 10 pages at 3 writes a descriptor 3 further on with size 7 and sizePrevious 3, then stores 7 as
// sizePrevious in the one after it. Neither part is listed here.
BlockDescriptor* HeapPartition::split(BlockDescriptor* block, uint64_t size)
{
    BlockDescriptor* rest = block + size;
    rest->baseAddr = block->baseAddr + size * kPage;
    rest->size = block->size - size;
    rest->sizePrevious = size;
    rest->prev = nullptr;
    rest->next = nullptr;
    rest->committed = block->committed;
    rest->dirty = block->dirty;
    block->size = size;
    nextBlock(rest)->sizePrevious = rest->size;
    return rest;
}

// Allocation.

BlockDescriptor* HeapPartition::allocBlock(uint64_t size, bool& zero, uint64_t alignment)
{
    const bool virtualMemory = m_heap->m_settings.useVirtualMemory;
    BlockDescriptor* candidate = nullptr;
    // A committed block that fits is taken at once. The first decommitted run that fits is merely
    // remembered and used when the whole search finds no committed block, so that no commit is
    // spent while ready pages exist.
    for (int list = freeListIndex(size); list < kNumFreeLists; ++list) {
        BlockDescriptor* head = &m_freelists[list];
        for (BlockDescriptor* block = head->next; block != head; block = block->next) {
            if (block->committed) {
                // The slop depends on where the block lies: 4 pages aligned to 8 need 4 + 3 = 7 in
                // a block at page 13, but 4 in one at page 16.
                if (block->size >= size + alignmentSlop(block->baseAddr, alignment)) {
                    removeFromList(block);
                    return allocCommittedBlock(block, size, zero, alignment);
                }
            } else if (!candidate && virtualMemory) {
                candidate = findUncommittedRun(block, size, alignment);
            }
        }
    }
    if (!candidate)
        return nullptr;
    BlockDescriptor* block = createCommittedBlock(candidate, size, alignment);
    return block ? allocCommittedBlock(block, size, zero, alignment) : nullptr;
}

// Gathers free pages around the block, committed or not, first downward and then upward, and
// returns the lowest block of the run. The slop is recomputed for each new start, as a lower start
// changes it. Nothing is unlinked, because allocBlock is still walking the lists.
BlockDescriptor* HeapPartition::findUncommittedRun(BlockDescriptor* block, uint64_t size, uint64_t alignment)
{
    BlockDescriptor* first = block;
    uint64_t total = block->size;
    while (total < size + alignmentSlop(first->baseAddr, alignment) && first->sizePrevious) {
        BlockDescriptor* before = prevBlock(first);
        if (!before->isFree() || before->size == 0)
            break;
        first = before;
        total += before->size;
    }
    for (BlockDescriptor* after = nextBlock(block);
         total < size + alignmentSlop(first->baseAddr, alignment) && after->size && after->isFree();
         after = nextBlock(after))
        total += after->size;
    return total >= size + alignmentSlop(first->baseAddr, alignment) ? first : nullptr;
}

BlockDescriptor* HeapPartition::allocCommittedBlock(BlockDescriptor* block, uint64_t size, bool& zero,
                                                    uint64_t alignment)
{
    // The block must already be off the lists. Pages before the aligned start and beyond the
    // wanted size go back: 4 pages aligned to 8, taken from 10 at page 13, return 3 in front and 3
    // behind.
    if (const uint64_t slop = alignmentSlop(block->baseAddr, alignment)) {
        BlockDescriptor* aligned = split(block, slop);
        addToFreeList(block, false);
        block = aligned;
    }
    if (block->size > size)
        addToFreeList(split(block, size), false);
    zero = zero && block->dirty;
    return block;
}

void HeapPartition::trimDecommitted(BlockDescriptor* block, uint64_t need)
{
    // A block no larger than kMinHeapIncrement is committed whole; allocCommittedBlock then
    // returns the surplus to the lists as committed pages.
    if (block->size > need && block->size > kMinHeapIncrement)
        addToFreeList(split(block, need), false);
}

bool HeapPartition::commitBlock(BlockDescriptor* block)
{
    if (!commitMemory(block->baseAddr, block->size * kPage))
        return false;
    if (m_heap->m_settings.verbose) {
        logMessage("recommitted %d pages\n", static_cast<int>(block->size));
        dumpRegions();
    }
    addDecommitted(-static_cast<int64_t>(block->size));
    block->committed = true;
    block->dirty = false;
    return true;
}

BlockDescriptor* HeapPartition::createCommittedBlock(BlockDescriptor* first, uint64_t size, uint64_t alignment)
{
    // first begins a run that findUncommittedRun measured as large enough. When a commit fails,
    // the unlinked blocks are listed again before null is returned.
    removeFromList(first);
    const uint64_t need = size + alignmentSlop(first->baseAddr, alignment);
    if (first->size >= need) {
        trimDecommitted(first, need);
        if (!first->committed && !commitBlock(first)) {
            addToFreeList(first, false);
            return nullptr;
        }
        return first;
    }
    // With sloppyCommit the joined run is committed in one call; without it, each decommitted
    // block is committed before it is joined, so a failure can stop midway.
    const bool atOnce = m_heap->m_settings.sloppyCommit;
    if (!atOnce && !first->committed && !commitBlock(first)) {
        addToFreeList(first, false);
        return nullptr;
    }
    uint64_t decommittedInRun = first->committed ? 0 : first->size;
    BlockDescriptor* merged = mergeFollowingBlocks(first, need, decommittedInRun);
    if (!merged || !atOnce || decommittedInRun == 0)
        return merged;
    return commitMergedRun(merged, decommittedInRun);
}

BlockDescriptor* HeapPartition::mergeFollowingBlocks(BlockDescriptor* first, uint64_t need, uint64_t& decommittedInRun)
{
    const bool atOnce = m_heap->m_settings.sloppyCommit;
    bool dirty = first->committed && first->dirty;
    while (first->size < need) {
        BlockDescriptor* next = nextBlock(first);
        removeFromList(next);
        if (next->committed) {
            dirty = dirty || next->dirty;
        } else {
            // Cuts the last decommitted block to what is missing: with 3 pages so far, 10 needed
            // and 12 following, the run would be 15, so 7 are kept and 8 go back, provided 15
            // exceeds kMinHeapIncrement.
            const uint64_t run = first->size + next->size;
            if (run > need && run > kMinHeapIncrement)
                addToFreeList(split(next, need - first->size), false);
            if (atOnce) {
                decommittedInRun += next->size;
            } else if (!commitBlock(next)) {
                // The run so far is committed and stays usable; neither part is handed out.
                addToFreeList(next, false);
                addToFreeList(first, false);
                return nullptr;
            }
        }
        first->size += next->size;
        clearDescriptor(next);
        nextBlock(first)->sizePrevious = first->size;
    }
    first->dirty = dirty;
    return first;
}

// The commit covers the whole run, parts already committed included, and the merged dirty flag
// stays because those parts may hold old data. If 12 of 20 pages were decommitted and the commit
// fails, 20 - 12 = 8 more are counted as decommitted.
BlockDescriptor* HeapPartition::commitMergedRun(BlockDescriptor* block, uint64_t decommittedInRun)
{
    if (!commitMemory(block->baseAddr, block->size * kPage)) {
        giveBackUncommittable(block, block->size - decommittedInRun);
        return nullptr;
    }
    addDecommitted(-static_cast<int64_t>(decommittedInRun));
    block->committed = true;
    return block;
}

void HeapPartition::giveBackUncommittable(BlockDescriptor* block, uint64_t committedPages)
{
    // A failed mapping over the run leaves the state of its once committed
    // parts unknown: the whole run counts as decommitted until a later commit
    // maps it afresh.
    addDecommitted(static_cast<int64_t>(committedPages));
    block->committed = false;
    block->dirty = false;
    addToFreeList(block, false);
}

// Region records.

void HeapPartition::startRegionRecordPage(char* page)
{
    m_nextRegion = reinterpret_cast<HeapRegion*>(page);
}

// Recycled records are used before the next slot of the record page. The caller must have made
// sure that one of the two exists, or the region pointer is null.
HeapRegion* HeapPartition::newRegion(char* base, char* reserveTop, char* commitTop, uint64_t blockId)
{
    HeapRegion* region = m_freeRegions;
    if (region) {
        m_freeRegions = region->prev;
    } else {
        region = m_nextRegion;
        char* pageEnd = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(region) & ~(kPage - 1)) + kPage;
        HeapRegion* following = region + 1;
        m_nextRegion = reinterpret_cast<char*>(following + 1) <= pageEnd ? following : nullptr;
    }
    *region = HeapRegion{m_lastRegion, base, reserveTop, commitTop, blockId};
    m_lastRegion = region;
    return region;
}

void HeapPartition::freeRegion(HeapRegion* region)
{
    region->prev = m_freeRegions;
    m_freeRegions = region;
}

// A page taken for records counts as allocated and in m_regionPages. decommit passes false for
// expand, so that giving memory back does not grow the heap. After a growth the test looks for the
// record page that installExpansion cuts when none is left.
bool HeapPartition::ensureRegionRecord(bool expand)
{
    if (regionRecordAvailable())
        return true;
    bool zero = false;
    if (BlockDescriptor* page = allocBlock(1, zero, 1)) {
        addAllocated(1);
        ++m_regionPages;
        startRegionRecordPage(page->baseAddr);
        return true;
    }
    if (!expand)
        return false;
    m_heap->expand(1);
    return m_nextRegion != nullptr;
}

// Growth.

int HeapPartition::expandHeap(uint64_t ask)
{
    Expansion expansion{ask, roundUp(ask, kMinHeapIncrement), m_blocks == nullptr};
    // A first growth with a configured initial size skips this: its size is not enlarged, and the
    // table takes its pages out of the rounded ask.
    if (m_numBlocks != 0 || m_heap->m_settings.initialSize == 0)
        growTableRoom(expansion);
    // Checked after growTableRoom, since the pages it adds count towards the limit too.
    if (m_heap->hardLimitExceeded(expansion.size))
        return GCHeap::kHardLimitExceeded;
    if (const int failure = obtainMemory(expansion))
        return failure;
    installExpansion(expansion);
    if (m_heap->m_settings.verbose) {
        logMessage("heap expanded by %d pages\n", static_cast<int>(expansion.size));
        dumpRegions();
    }
    return GCHeap::kExpandOk;
}

// A table that must move takes room for twice the descriptors it needs: a
// heap grown a few pages at a time then copies its table a logarithmic
// number of times instead of once every few growths.
void HeapPartition::growTableRoom(Expansion& expansion)
{
    // The allowance covers the sentinel, and a record page when installExpansion will have to cut
    // one; it is added both to descriptor counts and to page counts.
    const uint64_t extra = regionRecordAvailable() ? 1 : 2;
    const uint64_t current = m_blocks ? blockFor(m_blocks)->size : 0;
    if (tablePagesFor(m_numBlocks + expansion.size + extra) <= current)
        return;
    expansion.tableMoves = true;
    uint64_t room = 0;
    uint64_t want = tablePagesFor(2 * (m_numBlocks + expansion.size + extra));
    // More pages need more descriptors, which can need more table pages again, so this repeats
    // until the room suffices. If a page held 100 descriptors and the increment were 32, growing
    // 200 descriptors by an ask of 32 with an allowance of 1 would want room for 466, so 5 pages;
    // 32 + 5 + 1 = 38 rounds to 64, which wants room for 530, so 6 pages, and with 6 the size
    // stays 64.
    while (want > room) {
        room = want;
        expansion.size = roundUp(expansion.ask + room + extra, kMinHeapIncrement);
        want = tablePagesFor(2 * (m_numBlocks + expansion.size + extra));
    }
    expansion.tablePages = room;
}

int HeapPartition::obtainMemory(Expansion& expansion)
{
    HeapRegion* newest = m_lastRegion;
    // Only a region whose pages end the block table can grow in place: the
    // descriptors of the new pages must follow its own.
    if (m_heap->m_settings.useVirtualMemory && newest && !newest->isLargeAllocation()
        && lastBlockOfTable()->baseAddr + lastBlockOfTable()->size * kPage == newest->commitTop) {
        const uint64_t avail = pagesBetween(newest->commitTop, newest->reserveTop);
        if (avail >= expansion.size) {
            if (!commitMemory(newest->commitTop, expansion.size * kPage))
                return GCHeap::kCommitInPlaceFailed;
            expansion.memory = newest->commitTop;
            expansion.contiguous = true;
            newest->commitTop += expansion.size * kPage;
            return GCHeap::kExpandOk;
        }
        // Only a refused reservation leads on to a region elsewhere; a failed commit ends the
        // growth with its own code.
        const int failure = extendNewestRegion(expansion, avail);
        if (failure != GCHeap::kReserveFailed)
            return failure;
    }
    return reserveNewRegion(expansion);
}

int HeapPartition::extendNewestRegion(Expansion& expansion, uint64_t avail)
{
    HeapRegion* newest = m_lastRegion;
    // A small growth asks for kDefaultReserve so that later ones can commit in place, and falls
    // back to the bare need. The reservation must begin at reserveTop, because both parts become
    // one block: of 100 pages with 30 left in the old region, 30 are committed below reserveTop
    // and 70 above.
    uint64_t pages = expansion.size < kDefaultReserve ? kDefaultReserve : expansion.size - avail;
    char* above = static_cast<char*>(reserveMemory(newest->reserveTop, pages * kPage));
    if (!above && pages != expansion.size - avail) {
        pages = expansion.size - avail;
        above = static_cast<char*>(reserveMemory(newest->reserveTop, pages * kPage));
    }
    if (!above)
        return GCHeap::kReserveFailed;
    if (avail && !commitMemory(newest->commitTop, avail * kPage)) {
        TVgc::releaseMemory(above, pages * kPage);
        return GCHeap::kCommitOldRegionFailed;
    }
    if (!commitMemory(above, (expansion.size - avail) * kPage)) {
        // Whatever these answer, the old pages stay inside the old region's
        // reservation and the new one is gone or abandoned.
        if (avail)
            decommitMemory(newest->commitTop, avail * kPage);
        TVgc::releaseMemory(above, pages * kPage);
        return GCHeap::kCommitNewReservationFailed;
    }
    expansion.memory = newest->commitTop;
    expansion.contiguous = true;
    expansion.reservation = above;
    expansion.reservedPages = pages;
    expansion.avail = avail;
    // Moved only after both commits succeeded. The old region is now committed to its end, and
    // installExpansion records the new reservation as a region.
    newest->commitTop = newest->reserveTop;
    return GCHeap::kExpandOk;
}

int HeapPartition::reserveNewRegion(Expansion& expansion)
{
    const uint64_t size = expansion.size;
    if (!m_heap->m_settings.useVirtualMemory) {
        char* memory = static_cast<char*>(allocAligned(size * kPage));
        if (!memory)
            return GCHeap::kAlignedAllocFailed;
        expansion.memory = memory;
        expansion.reservation = memory;
        expansion.reservedPages = size;
        return GCHeap::kExpandOk;
    }
    uint64_t pages = size < kDefaultReserve ? kDefaultReserve : size;
    char* memory = static_cast<char*>(reserveMemory(nullptr, pages * kPage));
    if (!memory && pages != size) {
        pages = size;
        memory = static_cast<char*>(reserveMemory(nullptr, pages * kPage));
    }
    if (!memory)
        return GCHeap::kReserveFailed;
    if (!commitMemory(memory, size * kPage)) {
        TVgc::releaseMemory(memory, pages * kPage);
        return GCHeap::kCommitNewRegionFailed;
    }
    expansion.memory = memory;
    expansion.reservation = memory;
    expansion.reservedPages = pages;
    return GCHeap::kExpandOk;
}

// Links to the list heads lie outside the table and stay as they are, as do null links.
// m_numBlocks must still be the old length here, so installExpansion updates it after the
// rebasing.
bool HeapPartition::rebaseFreeLink(BlockDescriptor*& link, BlockDescriptor* from, BlockDescriptor* to)
{
    if (link < from || link >= from + m_numBlocks)
        return false;
    link = to + (link - from);
    return true;
}

void HeapPartition::installExpansion(Expansion& expansion)
{
    const uint64_t size = expansion.size;
    BlockDescriptor* oldTable = m_blocks;
    // Kept as an index because the copied table holds this block's descriptor at another address;
    // -1 means there is no old table to free.
    const int64_t oldTableIndex = oldTable && expansion.tableMoves ? blockFor(oldTable) - m_blocks : -1;
    uint64_t sizePrevious = 0;
    // Memory that continues the last address run takes over the old sentinel's slot, and
    // sizePrevious ties it to the last block so that the two can be joined. Otherwise the old
    // sentinel stays as a boundary. From 101 descriptors, 50 more pages give 100 + 50 + 1 = 151 in
    // the first case and 152 in the second.
    if (expansion.contiguous) {
        sizePrevious = lastBlockOfTable()->size;
        --m_numBlocks;
        addTablePages(-1);
    }
    const uint64_t oldLength = m_numBlocks;
    const uint64_t newLength = oldLength + size + 1;
    BlockDescriptor* table = expansion.tableMoves ? reinterpret_cast<BlockDescriptor*>(expansion.memory) : m_blocks;
    if (expansion.tableMoves && oldTable) {
        std::memcpy(static_cast<void*>(table), oldTable, oldLength * sizeof(BlockDescriptor));
        for (uint64_t i = 0; i < oldLength; ++i) {
            rebaseFreeLink(table[i].prev, oldTable, table);
            rebaseFreeLink(table[i].next, oldTable, table);
        }
        for (BlockDescriptor& head : m_freelists) {
            rebaseFreeLink(head.prev, oldTable, table);
            rebaseFreeLink(head.next, oldTable, table);
        }
    }
    std::memset(static_cast<void*>(table + oldLength), 0, (size + 1) * sizeof(BlockDescriptor));
    BlockDescriptor* block = table + oldLength;
    block->baseAddr = expansion.memory;
    block->size = size;
    block->sizePrevious = sizePrevious;
    block->committed = true;
    // Memory from allocAligned may hold old data, so it starts out dirty.
    block->dirty = !m_heap->m_settings.useVirtualMemory;
    table[newLength - 1].sizePrevious = size;

    if (expansion.tableMoves) {
        const uint64_t tablePages = expansion.tablePages ? expansion.tablePages : tablePagesFor(newLength);
        block = split(block, tablePages);
        addAllocated(tablePages);
    }
    if (!regionRecordAvailable()) {
        char* page = block->baseAddr;
        block = split(block, 1);
        addAllocated(1);
        ++m_regionPages;
        startRegionRecordPage(page);
    }
    // This works before m_blocks is switched, because joining steps from descriptor to descriptor
    // and the list heads are already rebased.
    addToFreeList(block, false);

    m_blocks = table;
    m_numBlocks = newLength;
    addTablePages(static_cast<int64_t>(size + 1));
    if (oldTableIndex >= 0) {
        BlockDescriptor* oldTableBlock = m_blocks + oldTableIndex;
        addAllocated(-static_cast<int64_t>(oldTableBlock->size));
        addToFreeList(oldTableBlock, true);
    }

    if (expansion.reservation) {
        char* top = expansion.reservation + expansion.reservedPages * kPage;
        char* commitTop = expansion.reservation + (size - expansion.avail) * kPage;
        // The block id skips the pages that went to the old region. With 100 descriptors kept and
        // 100 pages added, 30 of them in the old region, newLength is 201 and the id is 201 + 30 -
        // 100 - 1 = 130.
        newRegion(expansion.reservation, top, commitTop, newLength + expansion.avail - size - 1);
        if (m_heap->m_settings.verbose)
            logMessage("reserved new region, %p - %p %s\n", static_cast<void*>(expansion.reservation),
                       static_cast<void*>(top), expansion.contiguous ? "contiguous" : "non-contiguous");
    }
}

// Giving memory back.

bool HeapPartition::decommit(uint64_t amount, bool trim, uint64_t heapPages, uint64_t freePages)
{
    // Whole regions may go only when more than half the pages are free: 51 of 100 qualify, 50 do
    // not.
    const bool trimRegions = trim && freePages * 100 > heapPages * 50;
    // Lists are worked from the largest sizes down. A region record is secured before each step,
    // because losing a block in the middle of a region takes a second record for the part above
    // it.
    for (int list = kNumFreeLists - 1; list >= 0 && amount > 0;) {
        if (!ensureRegionRecord(false))
            return false;
        if (!decommitOneBlock(list, amount, trimRegions))
            --list;
    }
    return true;
}

// Gives back one block of the list, largest first; false when the list has
// no committed block left to give.
bool HeapPartition::decommitOneBlock(int list, uint64_t& amount, bool trimRegions)
{
    BlockDescriptor* head = &m_freelists[list];
    BlockDescriptor* block = head->prev;
    while (block != head && !block->committed)
        block = block->prev;
    if (block == head)
        return false;
    HeapRegion* region = regionFor(block->baseAddr);
    if (!m_heap->m_settings.useVirtualMemory) {
        // Memory from allocAligned goes back through freeAligned as a whole allocation, so the
        // block has to cover its region exactly.
        for (; block != head; block = block->prev) {
            region = regionFor(block->baseAddr);
            if (block->committed && block->baseAddr == region->baseAddr
                && block->baseAddr + block->size * kPage == region->commitTop) {
                removeFromList(block);
                removeBlock(block, region, true);
                return true;
            }
        }
        return false;
    }
    removeFromList(block);
    if (block->size > amount)
        addToFreeList(split(block, amount), false);
    if (trimRegions && block->baseAddr == region->baseAddr
        && block->baseAddr + block->size * kPage >= region->reserveTop) {
        // A block joined across adjoining regions can reach beyond this one; the part above is
        // listed again, since the release covers one region.
        const uint64_t inRegion = pagesBetween(region->baseAddr, region->reserveTop);
        if (block->size > inRegion)
            addToFreeList(split(block, inRegion), false);
        amount -= block->size;
        removeBlock(block, region, true);
        return true;
    }
    if (!decommitMemory(block->baseAddr, block->size * kPage)) {
        removeLostBlock(block);
        return true;
    }
    // Saved because joining with decommitted neighbours enlarges the block, while amount must drop
    // by these pages alone.
    const uint64_t size = block->size;
    block->committed = false;
    block->dirty = false;
    if (m_heap->m_settings.verbose)
        logMessage("decommitted %d page block from %p\n", static_cast<int>(size), static_cast<void*>(block->baseAddr));
    addDecommitted(static_cast<int64_t>(size));
    if (block->sizePrevious) {
        BlockDescriptor* before = prevBlock(block);
        if (before->size && before->isFree() && !before->committed) {
            removeFromList(before);
            before->size += block->size;
            clearDescriptor(block);
            block = before;
        }
    }
    BlockDescriptor* after = nextBlock(block);
    if (after->size && after->isFree() && !after->committed) {
        removeFromList(after);
        block->size += after->size;
        clearDescriptor(after);
    }
    nextBlock(block)->sizePrevious = block->size;
    insertDecommitted(block);
    amount -= size;
    return true;
}

// Takes the descriptors of an unlisted block out of the table and closes the gap. For 5 pages at
// index 10: with blocks on both sides, 10 becomes a sentinel and 15 moves to 11; with a block on
// one side, 15 moves to 10; with none, the sentinel at 15 goes too and 16 moves to 10. The shifts
// are 4, 5 and 6, and descriptor pointers held from before are stale afterwards.
void HeapPartition::removeBlock(BlockDescriptor* block, HeapRegion* region, bool release)
{
    const uint64_t index = block - m_blocks;
    BlockDescriptor* next = nextBlock(block);
    BlockDescriptor* source = next;
    BlockDescriptor* destination = block;
    const bool runBefore = block->sizePrevious != 0;
    const bool runAfter = next->size != 0;
    if (runBefore && runAfter) {
        // The address run splits in two: the lower part gets a sentinel.
        const uint64_t sizePrevious = block->sizePrevious;
        clearDescriptor(block);
        block->sizePrevious = sizePrevious;
        next->sizePrevious = 0;
        destination = block + 1;
    } else if (!runBefore && !runAfter) {
        source = next + 1;
    } else {
        next->sizePrevious = block->sizePrevious;
    }
    BlockDescriptor* end = m_blocks + m_numBlocks;
    const uint64_t shift = source - destination;
    std::memmove(static_cast<void*>(destination), source, (end - source) * sizeof(BlockDescriptor));
    m_numBlocks -= shift;
    addTablePages(-static_cast<int64_t>(shift));
    auto moveLink = [&](BlockDescriptor*& link) {
        // No link points into the gap, since the block was taken off its list before, so only
        // links from source upward move.
        if (link >= source && link < end)
            link -= shift;
    };
    for (uint64_t i = 0; i < m_numBlocks; ++i) {
        moveLink(m_blocks[i].prev);
        moveLink(m_blocks[i].next);
    }
    for (BlockDescriptor& head : m_freelists) {
        moveLink(head.prev);
        moveLink(head.next);
    }
    for (HeapRegion* other = m_lastRegion; other; other = other->prev) {
        if (other != region && !other->isLargeAllocation() && other->blockId > index)
            other->blockId -= shift;
    }
    if (region)
        removeRegion(region, release);
}

void HeapPartition::removeRegion(HeapRegion* region, bool release)
{
    HeapRegion** link = &m_lastRegion;
    while (*link != region)
        link = &(*link)->prev;
    *link = region->prev;
    if (release) {
        // A range the system will not take back stays lost to the heap either way.
        if (m_heap->m_settings.useVirtualMemory)
            TVgc::releaseMemory(region->baseAddr, region->reserveTop - region->baseAddr);
        else
            freeAligned(region->baseAddr);
    }
    if (m_heap->m_settings.verbose) {
        logMessage("unreserved region 0x%p - 0x%p (commitTop: %p)\n", static_cast<void*>(region->baseAddr),
                   static_cast<void*>(region->reserveTop), static_cast<void*>(region->commitTop));
        dumpRegions();
    }
    freeRegion(region);
}

// Drops pages that could not be decommitted, so that they are not handed out again. A block
// covering the committed pages of its region takes the region's record with it, one that runs past
// its region is handled piece by piece, and one inside is cut out.
void HeapPartition::removeLostBlock(BlockDescriptor* block)
{
    if (m_heap->m_settings.verbose) {
        logMessage("Removing block %p %d\n", static_cast<void*>(block->baseAddr), static_cast<int>(block->size));
        dumpRegions();
    }
    HeapRegion* region = regionFor(block->baseAddr);
    char* blockEnd = block->baseAddr + block->size * kPage;
    if (block->baseAddr == region->baseAddr && blockEnd == region->commitTop) {
        removeBlock(block, region, false);
        return;
    }
    if (blockEnd > region->commitTop) {
        // Removing a piece moves the table, so the rest is found again by address.
        char* rest = region->commitTop;
        split(block, pagesBetween(block->baseAddr, rest));
        removeLostBlock(block);
        removeLostBlock(blockFor(rest));
        return;
    }
    // The cut comes first: it gives a part above the block an index that still counts the block,
    // and removeBlock then lowers it by the shift.
    cutRegionAround(block, region);
    removeBlock(block, nullptr, false);
}

// Takes the block's pages out of its region; the block itself then belongs
// to no region.
void HeapPartition::cutRegionAround(BlockDescriptor* block, HeapRegion* region)
{
    char* blockEnd = block->baseAddr + block->size * kPage;
    if (block->baseAddr == region->baseAddr) {
        region->baseAddr = blockEnd;
        region->blockId += block->size;
    } else if (blockEnd == region->commitTop) {
        region->reserveTop = block->baseAddr;
        region->commitTop = block->baseAddr;
    } else {
        // The caller made sure of a free region record before the decommit.
        char* commitTop = region->commitTop > blockEnd ? region->commitTop : blockEnd;
        char* reserveTop = region->reserveTop;
        // A region at index 40 that loses its pages 10 to 14 leaves an upper part that starts at
        // 40 + 15 = 55.
        const uint64_t aboveIndex = region->blockId + pagesBetween(region->baseAddr, blockEnd);
        region->reserveTop = block->baseAddr;
        region->commitTop = block->baseAddr;
        newRegion(blockEnd, reserveTop, commitTop, aboveIndex);
    }
}

// Destruction and reports.

void HeapPartition::releaseMemory()
{
    // Region records live in heap pages, possibly inside other regions: a
    // region goes only once no remaining record lies in it.
    while (m_lastRegion) {
        HeapRegion* victim = m_lastRegion;
        for (HeapRegion* region = m_lastRegion; region; region = region->prev) {
            if (!holdsOtherRecord(region)) {
                victim = region;
                break;
            }
        }
        HeapRegion** link = &m_lastRegion;
        while (*link != victim)
            link = &(*link)->prev;
        *link = victim->prev;
        // Copied because the victim's own record may lie in the very range that is released next.
        const HeapRegion copy = *victim;
        // A range the system will not take back is lost to the process either way.
        if (m_heap->m_settings.useVirtualMemory)
            TVgc::releaseMemory(copy.baseAddr, copy.reserveTop - copy.baseAddr);
        else
            freeAligned(copy.baseAddr);
    }
    m_freeRegions = nullptr;
    m_nextRegion = nullptr;
    m_blocks = nullptr;
    m_numBlocks = 0;
}

bool HeapPartition::holdsOtherRecord(const HeapRegion* region) const
{
    for (const HeapRegion* other = m_lastRegion; other; other = other->prev) {
        const char* record = reinterpret_cast<const char*>(other);
        if (other != region && record >= region->baseAddr && record < region->reserveTop)
            return true;
    }
    return false;
}

void HeapPartition::reportLeaks() const
{
    if (m_allocatedPages == tablePagesFor(m_numBlocks) + m_regionPages || m_heap->status() == kMemoryAbort
        || m_numBlocks == 0)
        return;
    const BlockDescriptor* tableBlock = nullptr;
    for (uint64_t i = 0; i < m_numBlocks; ++i) {
        const BlockDescriptor& block = m_blocks[i];
        if (block.baseAddr == reinterpret_cast<char*>(m_blocks))
            tableBlock = &block;
        if (block.size && block.inUse() && &block != tableBlock)
            logMessage("[%d] Block 0x%x not freed\n", static_cast<int>(m_index),
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(block.baseAddr)));
    }
}

void HeapPartition::dumpRegions() const
{
    logMessage("Heap representation format: \n");
    logMessage("region base address - commitTop/reserveTop\n");
    logMessage("[0 == free, 1 == committed, - = uncommitted]*\n");
    logMessage("PARTITION %d\n", static_cast<int>(m_index));
    uint64_t reserved = 0;
    const char* printedBase = nullptr;
    // Gives ascending address order without sorting or allocating: each pass picks the lowest base
    // above the one printed last.
    for (;;) {
        const HeapRegion* lowest = nullptr;
        for (const HeapRegion* region = m_lastRegion; region; region = region->prev) {
            if ((!printedBase || region->baseAddr > printedBase) && (!lowest || region->baseAddr < lowest->baseAddr))
                lowest = region;
        }
        if (!lowest)
            break;
        printRegion(lowest, &reserved);
        printedBase = lowest->baseAddr;
    }
    logMessage("%llu bytes reserved\n", static_cast<unsigned long long>(reserved));
    logMessage("Total heap reservation: %llu bytes\n", static_cast<unsigned long long>(reserved));
}

static void printRun(char c, uint64_t count)
{
    // Written in chunks of at most 99 characters, which leaves room for the terminator: 250 go out
    // as 99, 99 and 52.
    char buffer[100];
    while (count > 0) {
        const uint64_t chunk = count < sizeof buffer - 1 ? count : sizeof buffer - 1;
        std::memset(buffer, c, chunk);
        buffer[chunk] = '\0';
        logMessage("%s", buffer);
        count -= chunk;
    }
}

void HeapPartition::printRegion(const HeapRegion* region, uint64_t* reserved) const
{
    const uint64_t bytes = region->reserveTop - region->baseAddr;
    *reserved += bytes;
    logMessage("0x%p -  0x%p/0x%p [%llu]\n", static_cast<void*>(region->baseAddr), static_cast<void*>(region->commitTop),
               static_cast<void*>(region->reserveTop), static_cast<unsigned long long>(bytes));
    const char* described = region->baseAddr;
    if (region->isLargeAllocation()) {
        printRun('1', pagesBetween(region->baseAddr, region->commitTop));
        described = region->commitTop;
    } else {
        for (const BlockDescriptor* block = m_blocks + region->blockId;
             block->size && block->baseAddr < region->commitTop; block += block->size) {
            printRun(block->inUse() ? '1' : block->committed ? '0' : '-', block->size);
            described = block->baseAddr + block->size * kPage;
        }
    }
    // A block can run on into an adjoining region and put described past reserveTop, where
    // pagesBetween would wrap.
    if (described < region->reserveTop)
        printRun('-', pagesBetween(described, region->reserveTop));
    logMessage("\n");
}

} // namespace TVgc
