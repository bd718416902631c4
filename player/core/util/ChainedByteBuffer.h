#pragma once

// Bytes in memory, in a chain of blocks of whole 64 KiB that are moved to
// the end of the chain once read, so a steady stream of appends and reads
// allocates nothing; memory goes back only on reset or destruction. Both
// positions count from the start of the head block.

#include <atomic>
#include <cstdint>

#include "player/core/util/ByteStream.h"

namespace coreplayer {

class ChainedByteBuffer : public ByteStream {
public:
    static constexpr uint32_t kBlockGranule = 65536;
    static constexpr uint32_t kBlockHeaderBytes = 12;
    static constexpr uint32_t kMinimumCapacity = 8192;
    // A block's data size is 32 bits wide; larger growth takes several.
    static constexpr uint32_t kLargestBlock = 1u << 30;

    ChainedByteBuffer() = default;
    ~ChainedByteBuffer() override;
    ChainedByteBuffer(const ChainedByteBuffer&) = delete;
    ChainedByteBuffer& operator=(const ChainedByteBuffer&) = delete;

    bool write(const uint8_t* data, uint32_t count) override;
    bool skip(uint32_t count) override;
    bool isEmpty() const override { return m_readPos == m_writePos; }
    uint64_t available() const override { return m_writePos - m_readPos; }
    void setLimit(int32_t limit) override { m_limit = limit > 0 ? limit : -1; }
    uint64_t size() const override { return 0; }
    uint32_t read(uint8_t* dst, uint32_t count, bool peek) override;
    // Once a block exists the capacity exceeds the minimum, so the blocks go too.
    void reset() override;
    void seek(uint64_t) override {}
    uint64_t position() const override { return 0; }

    // The readable bytes that lie together at the read position, at most
    // the rest of one block: what a writer to a socket hands over at once.
    uint32_t contiguousReadable(const uint8_t** bytes) const;

    uint64_t capacity() const { return m_capacity; }
    int32_t limit() const { return m_limit; }
    // The data bytes of every block of every chained buffer of the process.
    static uint64_t allBlockBytes() { return s_allBlockBytes.load(std::memory_order_relaxed); }

private:
    struct Block;

    static uint8_t* dataOf(Block* block);
    void grow(uint32_t extra);
    void appendBlock(uint64_t bytes);
    Block* blockAt(uint64_t& offset) const;
    void recycleHead();
    void freeBlocks();

    Block* m_head = nullptr;
    Block* m_tail = nullptr;
    uint64_t m_capacity = 0;
    int32_t m_limit = -1;
    uint64_t m_readPos = 0;
    uint64_t m_writePos = 0;

    static std::atomic<uint64_t> s_allBlockBytes;
};

} // namespace coreplayer
