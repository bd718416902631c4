/*
 * Carves requests off the current chunk by moving an offset, and steps to the next table entry
 * when one does not fit. An entry gets memory when it is first reached, the table doubles when its
 * entries run out, and reset rewinds to the first chunk. Pointers handed out hold until reset or
 * destruction; growing the table moves the chunk records, not the chunks.
 */
#include "player/render/raster/TempAlloc.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

TempAlloc::~TempAlloc()
{
    for (int32_t i = 0; i < m_tableSize; ++i)
        TVgc::systemFree(m_chunks ? m_chunks[i].bytes : nullptr);
    TVgc::systemFree(m_chunks);
}

// A pass that needs more chunks than the table holds gets a larger table
// rather than writing past it.
void TempAlloc::growTable()
{
    const int64_t grown = m_tableSize == 0 ? kInitialTableSize : int64_t(m_tableSize) * 2;
    if (grown > INT32_MAX / int64_t(sizeof(Chunk)))
        TVgc::GCHeap::failTooLarge();
    auto* table = static_cast<Chunk*>(TVgc::systemAlloc(size_t(grown) * sizeof(Chunk)));
    // Zeroed entries have size 0, which makes alloc fetch a chunk for them, and a null pointer for
    // the destructor.
    std::memset(table, 0, size_t(grown) * sizeof(Chunk));
    if (m_chunks)
        std::memcpy(table, m_chunks, size_t(m_tableSize) * sizeof(Chunk));
    TVgc::systemFree(m_chunks);
    m_chunks = table;
    m_tableSize = int32_t(grown);
}

void* TempAlloc::alloc(size_t size, bool zero)
{
    const int64_t rounded = (int64_t(size) + 7) & ~int64_t(7);
    if (rounded > kMaxChunkBytes)
        TVgc::GCHeap::failTooLarge();
    uint8_t* at;
    if (m_chunkIndex >= 0 && m_used + rounded < kChunkSize) {
        at = m_chunks[m_chunkIndex].bytes + m_used;
        m_used += rounded;
    } else {
        if (m_chunkIndex + 1 >= m_tableSize)
            growTable();
        Chunk& chunk = m_chunks[++m_chunkIndex];
        // An oversized request leaves m_used at or past kChunkSize, so the next one moves on:
        // 70000 bytes, then 8, use two chunks.
        const int64_t needed = std::max(kChunkSize, rounded);
        if (chunk.size < needed) {
            TVgc::systemFree(chunk.bytes);
            chunk.bytes = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(needed)));
            chunk.size = needed;
        }
        at = chunk.bytes;
        m_used = rounded;
    }
    if (zero)
        std::memset(at, 0, size_t(rounded));
    return at;
}

void TempAlloc::reset()
{
    for (int32_t i = 1; i <= m_chunkIndex; ++i) {
        TVgc::systemFree(m_chunks[i].bytes);
        m_chunks[i] = Chunk{nullptr, 0};
    }
    const bool hasFirst = m_tableSize > 0 && m_chunks[0].bytes;
    m_chunkIndex = hasFirst ? 0 : -1;
    m_used = hasFirst ? 0 : kChunkSize;
}

} // namespace coreplayer
