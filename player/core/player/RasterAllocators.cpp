/*
 * Hands out fixed-size items by moving an index through page-mapped chunks, and keeps one set of
 * three such allocators per slot. Items are not freed singly: reset rewinds to the first chunk and
 * later requests hand out the same memory again, so pointers from before a reset must no longer be
 * used. The chunk table comes from calloc and the chunks from the reserve and commit primitives,
 * and each goes back the way it came.
 */
#include "player/core/player/RasterAllocators.h"

#include <cstdlib>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/platform/PlatformMemory.h"

namespace coreplayer {

namespace {

void* allocateOrAbort(size_t bytes)
{
    void* block = std::calloc(1, bytes);
    if (!block)
        TVgc::GCHeap::abortOutOfMemory();
    return block;
}

constexpr size_t kPageBytes = 4096;

// Null when the system refuses the address space or the pages.
uint8_t* mapChunk(size_t bytes)
{
    void* chunk = TVgc::reserveMemory(nullptr, bytes);
    if (!chunk)
        return nullptr;
    if (TVgc::commitMemory(chunk, bytes))
        return static_cast<uint8_t*>(chunk);
    // A range that cannot even be given back is lost to the process either way.
    TVgc::releaseMemory(chunk, bytes);
    return nullptr;
}

} // namespace

ChunkedAllocator::ChunkedAllocator(uint32_t itemsPerChunk, uint32_t itemSize)
    : m_itemsPerChunk(itemsPerChunk), m_itemSize(itemSize), m_chunkBytes(itemsPerChunk * itemSize),
      m_chunks(static_cast<uint8_t**>(allocateOrAbort(kInitialChunkTable * sizeof(uint8_t*))))
{
}

ChunkedAllocator::~ChunkedAllocator()
{
    // Pages that cannot be given back stay lost to the process either way.
    for (uint32_t i = 0; i < m_chunkCount; ++i)
        TVgc::releaseMemory(m_chunks[i], mappedChunkBytes());
    std::free(m_chunks);
}

size_t ChunkedAllocator::mappedChunkBytes() const
{
    // Rounds up to whole pages: 819 edges of 64 bytes are 52416 bytes, mapped as 53248. Mapping
    // and release must both use this size.
    return (size_t(m_chunkBytes) + kPageBytes - 1) & ~(kPageBytes - 1);
}

bool ChunkedAllocator::growChunkTable()
{
    const uint64_t size = m_tableSize * 2;
    // Doubling from 1024 stops at 2^28 entries, since the next step, 2^29, is above
    // kMaxChunkTable.
    if (size > kMaxChunkTable)
        return false;
    auto* table = static_cast<uint8_t**>(std::calloc(size, sizeof(uint8_t*)));
    if (!table)
        return false;
    std::memcpy(table, m_chunks, m_tableSize * sizeof(uint8_t*));
    std::free(m_chunks);
    m_chunks = table;
    m_tableSize = size;
    return true;
}

void* ChunkedAllocator::allocate()
{
    void* item = tryAllocate();
    if (!item)
        TVgc::GCHeap::abortOutOfMemory();
    return item;
}

void* ChunkedAllocator::tryAllocate()
{
    if (m_currentChunk < 0 || m_usedInChunk == m_itemsPerChunk) {
        const uint32_t next = static_cast<uint32_t>(m_currentChunk + 1);
        // After a reset the next chunk may be mapped already; only a step past the last one maps
        // memory. The position moves only once the chunk is there, so after a null answer the next
        // call tries the same step again.
        if (next == m_chunkCount) {
            if (m_chunkCount == m_tableSize && !growChunkTable())
                return nullptr;
            uint8_t* chunk = mapChunk(mappedChunkBytes());
            if (!chunk)
                return nullptr;
            m_chunks[m_chunkCount++] = chunk;
        }
        m_currentChunk = static_cast<int32_t>(next);
        m_usedInChunk = 0;
    }
    return m_chunks[m_currentChunk] + size_t(m_usedInChunk++) * m_itemSize;
}

void ChunkedAllocator::reset()
{
    m_currentChunk = -1;
    m_usedInChunk = 0;
}

void RasterAllocatorSlots::rasterAllocators(int32_t slot, ChunkedAllocator*& run, ChunkedAllocator*& edge,
                                            ChunkedAllocator*& temp, int32_t parameter)
{
    Slot& s = m_slots[slot];
    if (!run || parameter != s.parameter) {
        if (parameter != s.parameter) {
            // The parameter sets the run item size, so a change drops the old run allocator with
            // its chunks, and run pointers taken from it turn stale. Edge and temporary allocators
            // stay.
            delete s.run;
            s.run = nullptr;
            s.parameter = parameter;
        }
        if (!s.run)
            s.run = new ChunkedAllocator(kRunsPerChunk, runItemSize(parameter));
        if (!s.edge)
            s.edge = new ChunkedAllocator(kEdgesPerChunk, kEdgeSize);
        if (!s.temp)
            s.temp = new ChunkedAllocator(kTempChunkBytes, 1);
    }
    run = s.run;
    edge = s.edge;
    temp = s.temp;
}

void RasterAllocatorSlots::releaseAll()
{
    for (Slot& s : m_slots) {
        s.parameter = 0;
        delete s.run;
        delete s.edge;
        delete s.temp;
        s = Slot{};
    }
}

} // namespace coreplayer
