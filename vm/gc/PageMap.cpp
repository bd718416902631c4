/*
 * Records a two-bit kind for each 4 KB page, packed four to a byte in chunk arrays. While one
 * chunk is enough it is held directly; the first request to create another moves the map to a
 * three-level tree, and it stays in that mode. Writing kinds relies on record having created the
 * chunks beforehand.
 */
#include "vm/gc/PageMap.h"

#include "vm/gc/GCHeap.h"

namespace TVgc {

namespace {

constexpr uintptr_t kPage = 4096;

} // namespace

PageMap::PageMap(GCHeap* heap) : m_heap(heap) {}

PageMap::~PageMap()
{
    if (!m_treeMode) {
        if (m_singleChunk)
            m_heap->free(m_singleChunk);
        return;
    }
    for (Middle* middle : m_top) {
        if (!middle)
            continue;
        for (Leaf* leaf : *middle) {
            if (!leaf)
                continue;
            for (uint8_t* chunk : *leaf) {
                if (chunk)
                    m_heap->free(chunk);
            }
            m_heap->free(leaf);
        }
        m_heap->free(middle);
    }
}

void* PageMap::allocPages(size_t pages, bool canFail)
{
    int flags = GCHeap::kExpand | GCHeap::kZero;
    if (canFail)
        flags |= GCHeap::kCanFail;
    void* memory = m_heap->alloc(pages, flags);
    if (!memory && !canFail)
        GCHeap::failInconsistentState("Failed to abort");
    return memory;
}

const uint8_t* PageMap::lookupChunkSlow(uintptr_t base) const
{
    const uint8_t* chunk = nullptr;
    if (!m_treeMode) {
        if (base == m_singleBase)
            chunk = m_singleChunk;
    } else if (base < kAddressLimit) {
        Middle* middle = m_top[base >> kTopShift];
        Leaf* leaf = middle ? (*middle)[(base >> kMiddleShift) & (kNodeEntries - 1)] : nullptr;
        chunk = leaf ? (*leaf)[(base >> kChunkShift) & (kNodeEntries - 1)] : nullptr;
    }
    if (chunk) {
        // Only hits are cached, so a chunk created after a failed lookup is still found.
        m_cachedBase = base;
        m_cachedChunk = chunk;
    }
    return chunk;
}

uint8_t* PageMap::treeChunk(uintptr_t base, bool create, bool canFail)
{
    Middle*& middle = m_top[base >> kTopShift];
    if (!middle) {
        if (!create)
            return nullptr;
        middle = static_cast<Middle*>(allocPages(1, canFail));
        if (!middle)
            return nullptr;
    }
    // New nodes come zeroed, so unused slots read as null. If a later allocation fails, the node
    // stays linked and the next attempt reuses it.
    Leaf*& leaf = (*middle)[(base >> kMiddleShift) & (kNodeEntries - 1)];
    if (!leaf) {
        if (!create)
            return nullptr;
        leaf = static_cast<Leaf*>(allocPages(1, canFail));
        if (!leaf)
            return nullptr;
    }
    uint8_t*& chunk = (*leaf)[(base >> kChunkShift) & (kNodeEntries - 1)];
    if (!chunk && create)
        chunk = static_cast<uint8_t*>(allocPages(kChunkArrayBytes / kPage, canFail));
    return chunk;
}

bool PageMap::insertIntoTree(uintptr_t base, uint8_t* chunk, bool canFail)
{
    Middle*& middle = m_top[base >> kTopShift];
    if (!middle && !(middle = static_cast<Middle*>(allocPages(1, canFail))))
        return false;
    Leaf*& leaf = (*middle)[(base >> kMiddleShift) & (kNodeEntries - 1)];
    if (!leaf && !(leaf = static_cast<Leaf*>(allocPages(1, canFail))))
        return false;
    (*leaf)[(base >> kChunkShift) & (kNodeEntries - 1)] = chunk;
    return true;
}

uint8_t* PageMap::chunkFor(uintptr_t base, bool create, bool canFail)
{
    if (!m_treeMode) {
        if (!m_singleChunk) {
            if (!create)
                return nullptr;
            m_singleChunk = static_cast<uint8_t*>(allocPages(kChunkArrayBytes / kPage, canFail));
            m_singleBase = base;
            return m_singleChunk;
        }
        if (base == m_singleBase || !create)
            return base == m_singleBase ? m_singleChunk : nullptr;
        // The first chunk enters the tree by pointer, without copying, so a cached pointer to it
        // stays valid. The mode changes only after this succeeds; until then lookups go on using
        // the single chunk.
        if (!insertIntoTree(m_singleBase, m_singleChunk, canFail))
            return nullptr;
        m_treeMode = true;
    }
    return treeChunk(base, create, canFail);
}

void PageMap::setKind(uintptr_t page, PageKind kind)
{
    uint8_t* chunk = chunkFor(page & ~((uintptr_t(1) << kChunkShift) - 1), false, false);
    // The chunk is not checked for null, so it must already exist. Each byte covers 16 KB: page
    // 0x7000 gives byte 1 and shift 6, so its kind goes into the top two bits of that byte.
    uint8_t& byte = chunk[(page >> 14) & 0x1fff];
    const unsigned shift = ((page >> 12) & 3) * 2;
    byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (kind << shift));
}

bool PageMap::record(const void* start, size_t pages, PageKind kind, bool canFail)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(start);
    const uintptr_t end = first + pages * kPage;
    if (end > kAddressLimit)
        GCHeap::failInconsistentState("page outside the collector's address map");
    const uintptr_t chunkMask = ~((uintptr_t(1) << kChunkShift) - 1);
    // A range may cross chunk boundaries, so each chunk it touches is created before the first
    // kind is written. A failure therefore leaves no page of the range marked.
    for (uintptr_t base = first & chunkMask; base < end; base += uintptr_t(1) << kChunkShift) {
        if (!chunkFor(base, true, canFail))
            return false;
    }
    // Only the first page carries the kind: a run of three pages is stored as kind,
    // kLargeContinuation, kLargeContinuation.
    setKind(first, kind);
    for (uintptr_t page = first + kPage; page < end; page += kPage)
        setKind(page, kLargeContinuation);
    // The bounds are half-open, with m_highest just past the last page. clear does not narrow
    // them, so they may enclose pages that are no longer managed.
    if (first < m_lowest)
        m_lowest = first;
    if (end > m_highest)
        m_highest = end;
    return true;
}

// The range must have been recorded earlier. Its chunks stay allocated for later use.
void PageMap::clear(const void* start, size_t pages)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(start);
    for (uintptr_t page = first; page < first + pages * kPage; page += kPage)
        setKind(page, kNotManaged);
}

} // namespace TVgc
