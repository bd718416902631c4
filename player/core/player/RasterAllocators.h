#pragma once

// The rasterizer's chunked allocators, one set per slot of the player: runs,
// active edges and temporary bytes. A slot's run allocator depends on the
// run-size parameter the painter asks with; the other two do not. Chunks are
// whole pages from the memory primitives under the page heap, so that a
// chunk the system refuses is an answer a painter can act on.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

class ChunkedAllocator {
public:
    static constexpr uint32_t kInitialChunkTable = 1024;
    static constexpr uint64_t kMaxChunkTable = 0x1fffffff;

    ChunkedAllocator(uint32_t itemsPerChunk, uint32_t itemSize);
    ~ChunkedAllocator();
    ChunkedAllocator(const ChunkedAllocator&) = delete;
    ChunkedAllocator& operator=(const ChunkedAllocator&) = delete;

    // An item of the allocator's size; chunks are kept until the allocator
    // goes. A refused chunk ends the process for out of memory.
    void* allocate();
    // The same, or null when the system refuses a chunk or a larger chunk
    // table; the allocator is then as it was.
    void* tryAllocate();
    // Starts again at the first chunk, keeping the chunks.
    void reset();

    uint32_t itemsPerChunk() const { return m_itemsPerChunk; }
    uint32_t itemSize() const { return m_itemSize; }
    uint32_t chunkBytes() const { return m_chunkBytes; }
    int32_t currentChunk() const { return m_currentChunk; }
    uint32_t chunkCount() const { return m_chunkCount; }

private:
    bool growChunkTable();
    size_t mappedChunkBytes() const;

    uint32_t m_itemsPerChunk;
    uint32_t m_itemSize;
    uint32_t m_chunkBytes;
    int32_t m_currentChunk = -1;
    uint32_t m_usedInChunk = 0;
    uint32_t m_chunkCount = 0;
    uint64_t m_tableSize = kInitialChunkTable;
    uint8_t** m_chunks;
};

class RasterAllocatorSlots {
public:
    static constexpr int32_t kSlots = 16;
    static constexpr uint32_t kRunsPerChunk = 282;
    static constexpr uint32_t kEdgesPerChunk = 819;
    // The renderer's active-edge record.
    static constexpr uint32_t kEdgeSize = 64;
    static constexpr uint32_t kTempChunkBytes = 65536;

    static uint32_t runItemSize(int32_t parameter) { return 192 * static_cast<uint32_t>(parameter) + 40; }

    RasterAllocatorSlots() = default;
    ~RasterAllocatorSlots() { releaseAll(); }
    RasterAllocatorSlots(const RasterAllocatorSlots&) = delete;
    RasterAllocatorSlots& operator=(const RasterAllocatorSlots&) = delete;

    // run is the caller's current run allocator on entry.
    void rasterAllocators(int32_t slot, ChunkedAllocator*& run, ChunkedAllocator*& edge, ChunkedAllocator*& temp,
                          int32_t parameter);
    void releaseAll();
    int32_t parameter(int32_t slot) const { return m_slots[slot].parameter; }

private:
    struct Slot {
        int32_t parameter = 0;
        ChunkedAllocator* run = nullptr;
        ChunkedAllocator* edge = nullptr;
        ChunkedAllocator* temp = nullptr;
    };

    Slot m_slots[kSlots];
};

} // namespace coreplayer
