#pragma once

// A bump allocator for what a band context makes during one paint pass:
// its copies of fills and of their layer groups. Memory comes in 64 KiB
// chunks that a reset rewinds rather than frees (all but the first go), so
// a steady frame allocates nothing; nothing carved from it is ever
// destroyed one by one.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

class TempAlloc {
public:
    static constexpr int64_t kChunkSize = 65536;
    static constexpr int32_t kInitialTableSize = 1024;
    static constexpr int64_t kMaxChunkBytes = 0xfffffffeLL;

    TempAlloc() = default;
    ~TempAlloc();
    TempAlloc(const TempAlloc&) = delete;
    TempAlloc& operator=(const TempAlloc&) = delete;

    // Sizes round up to 8 bytes; a request that does not fit the rest of
    // the current chunk (exactly filling it included) starts the next one.
    void* alloc(size_t size, bool zero);
    // Keeps the first chunk for the next pass and frees the others.
    void reset();

    int32_t chunkIndex() const { return m_chunkIndex; }
    int64_t used() const { return m_used; }
    int32_t tableSize() const { return m_tableSize; }

private:
    struct Chunk {
        uint8_t* bytes;
        int64_t size;
    };

    void growTable();

    int64_t m_used = kChunkSize;
    int32_t m_chunkIndex = -1;
    int32_t m_tableSize = 0;
    Chunk* m_chunks = nullptr;
};

} // namespace coreplayer
