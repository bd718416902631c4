/*
 * Declares the state and steps with which the page heap hands out runs of pages, grows, and gives
 * memory back. Regions record address ranges, the block table describes their pages, and the free
 * lists link descriptors by run length, so these structures have to agree after each operation.
 * Lookups and read-only counters are public, while the steps that change state are private and
 * reached through the friend GCHeap. Several steps pass progress along in reference parameters,
 * among them the Expansion that the growth steps share.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/BlockDescriptor.h"
#include "vm/gc/HeapRegion.h"

namespace TVgc {

class GCHeap;

// The page heap's bookkeeping of its address space: the regions, the block
// table with one descriptor per page, and the free lists. Every operation
// runs under the owning heap's lock.
class HeapPartition {
public:
    // Sizes 1 to 15 take one list each and the last list takes 128 and up, which leaves 14 lists
    // for the 112 sizes from 16 to 127, or eight sizes per list when spread evenly.
    static constexpr int kNumFreeLists = 30;
    static constexpr uint64_t kUniqueThreshold = 16;  // lists below hold one size each
    static constexpr uint64_t kHugeThreshold = 128;   // the last list holds this and more
    static constexpr uint64_t kMinHeapIncrement = 32;
    static constexpr uint64_t kDefaultReserve = 4096;
    static constexpr uint64_t kLargeAllocThreshold = 256;
    static constexpr uint64_t kMinDecommitAmount = 32;

    HeapPartition(GCHeap* heap, uint32_t index);
    HeapPartition(const HeapPartition&) = delete;
    HeapPartition& operator=(const HeapPartition&) = delete;

    static uint32_t freeListIndex(uint64_t size);
    // Pages to skip from `base` so that the page number becomes a multiple of `alignment`.
    static uint64_t alignmentSlop(const char* base, uint64_t alignment);

    // The descriptor of the page that holds `address`; null for a direct large
    // allocation or an address outside every region.
    BlockDescriptor* blockFor(const void* address);
    // The first descriptor of the block that holds `address`.
    BlockDescriptor* blockContaining(const void* address);
    // The region may be a large allocation, whose blockId is a marker and not a table index, so
    // test isLargeAllocation before using it. Otherwise the page's index is blockId plus its page
    // offset: with blockId 100, an address 8192 bytes above the base belongs to page 102.
    HeapRegion* regionFor(const void* address);

    // The index is not checked and must lie in 0 to 29. The result is the list's own head element
    // inside the partition, not a free block.
    const BlockDescriptor* freeList(int index) const { return &m_freelists[index]; }
    const BlockDescriptor* blocks() const { return m_blocks; }
    uint64_t numBlocks() const { return m_numBlocks; }
    // Start of a walk over the regions, which continues through HeapRegion::prev towards older
    // ones.
    const HeapRegion* newestRegion() const { return m_lastRegion; }
    uint64_t decommittedPages() const { return m_decommittedPages; }
    uint64_t largePages() const { return m_largePages; }
    uint64_t allocatedPages() const { return m_allocatedPages; }
    uint64_t regionPages() const { return m_regionPages; }

private:
    friend class GCHeap;

    struct Expansion;

    // `zero` is a reference, so the value the caller passed can change during the call and has to
    // be read again afterwards.
    BlockDescriptor* allocBlock(uint64_t size, bool& zero, uint64_t alignment);
    BlockDescriptor* findUncommittedRun(BlockDescriptor* block, uint64_t size, uint64_t alignment);
    BlockDescriptor* allocCommittedBlock(BlockDescriptor* block, uint64_t size, bool& zero, uint64_t alignment);
    BlockDescriptor* createCommittedBlock(BlockDescriptor* block, uint64_t size, uint64_t alignment);
    BlockDescriptor* commitMergedRun(BlockDescriptor* block, uint64_t need);
    BlockDescriptor* mergeFollowingBlocks(BlockDescriptor* block, uint64_t need, uint64_t& decommittedInRun);
    void giveBackUncommittable(BlockDescriptor* block, uint64_t committedPages);
    BlockDescriptor* split(BlockDescriptor* block, uint64_t size);
    void trimDecommitted(BlockDescriptor* block, uint64_t need);
    bool commitBlock(BlockDescriptor* block);
    void addToFreeList(BlockDescriptor* block, bool makeDirty);
    void insertIntoFreeList(BlockDescriptor* block);
    void insertDecommitted(BlockDescriptor* block);
    // Static, so it works from the descriptor alone and cannot adjust the partition's page
    // counters.
    static void removeFromList(BlockDescriptor* block);
    BlockDescriptor* nextBlock(BlockDescriptor* block);
    BlockDescriptor* prevBlock(BlockDescriptor* block);
    BlockDescriptor* lastBlockOfTable();
    static void clearDescriptor(BlockDescriptor* block);

    int expandHeap(uint64_t ask);
    void growTableRoom(Expansion& expansion);
    int obtainMemory(Expansion& expansion);
    int extendNewestRegion(Expansion& expansion, uint64_t avail);
    int reserveNewRegion(Expansion& expansion);
    void installExpansion(Expansion& expansion);
    bool ensureRegionRecord(bool expand);
    bool regionRecordAvailable() const { return m_freeRegions || m_nextRegion; }
    HeapRegion* newRegion(char* base, char* reserveTop, char* commitTop, uint64_t blockId);
    void freeRegion(HeapRegion* region);
    void startRegionRecordPage(char* page);

    bool decommit(uint64_t amount, bool trim, uint64_t heapPages, uint64_t freePages);
    bool decommitOneBlock(int listIndex, uint64_t& amount, bool trimRegions);
    void removeBlock(BlockDescriptor* block, HeapRegion* region, bool release);
    void removeRegion(HeapRegion* region, bool release);
    void removeLostBlock(BlockDescriptor* block);
    void cutRegionAround(BlockDescriptor* block, HeapRegion* region);
    void releaseMemory();
    bool holdsOtherRecord(const HeapRegion* region) const;
    void reportLeaks() const;
    void dumpRegions() const;
    void printRegion(const HeapRegion* region, uint64_t* reserved) const;

    bool rebaseFreeLink(BlockDescriptor*& link, BlockDescriptor* from, BlockDescriptor* to);
    // The deltas are signed so that one method serves both directions, but the counters are
    // unsigned: taking off more pages than were added would wrap to a huge count.
    void addDecommitted(int64_t pages);
    void addAllocated(int64_t pages);
    void addLarge(int64_t pages);
    void addTablePages(int64_t pages);

    GCHeap* m_heap;
    uint32_t m_index;
    HeapRegion* m_freeRegions = nullptr;
    HeapRegion* m_nextRegion = nullptr;
    HeapRegion* m_lastRegion = nullptr;
    BlockDescriptor* m_blocks = nullptr;
    uint64_t m_numBlocks = 0;
    uint64_t m_decommittedPages = 0;
    uint64_t m_regionPages = 0;
    BlockDescriptor m_freelists[kNumFreeLists];
    uint64_t m_largePages = 0;
    uint64_t m_allocatedPages = 0;
};

} // namespace TVgc
