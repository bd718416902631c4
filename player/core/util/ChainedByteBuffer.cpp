/*
 * Writes fill the chain from the write position and reads drain it from the head. A drained head
 * goes to the tail, and its size is then taken off both positions, since they count from the head
 * block. write grows the chain whenever the new bytes would reach the capacity, so a free byte
 * remains behind the write position. The capacity and the process-wide total count data bytes
 * without the block headers.
 */
#include "player/core/util/ChainedByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

// The header is the link and the data size; the data follow its twelve bytes.
struct ChainedByteBuffer::Block {
    Block* next;
    uint32_t size;
};
// The data start right after the size, at byte 12 with 8-byte pointers, where sizeof(Block) would
// normally be 16 with padding. Offsets must therefore use kBlockHeaderBytes.
static_assert(sizeof(void*) + sizeof(uint32_t) <= ChainedByteBuffer::kBlockHeaderBytes);

std::atomic<uint64_t> ChainedByteBuffer::s_allBlockBytes{0};

ChainedByteBuffer::~ChainedByteBuffer()
{
    freeBlocks();
}

uint8_t* ChainedByteBuffer::dataOf(Block* block)
{
    return reinterpret_cast<uint8_t*>(block) + kBlockHeaderBytes;
}

void ChainedByteBuffer::freeBlocks()
{
    while (Block* block = m_head) {
        m_head = block->next;
        s_allBlockBytes.fetch_sub(block->size, std::memory_order_relaxed);
        TVgc::systemFree(block);
    }
    m_tail = nullptr;
    m_capacity = 0;
}

void ChainedByteBuffer::appendBlock(uint64_t bytes)
{
    // Rounds header and data together up to whole granules: 8204 bytes become 65536, of which
    // 65524 hold data.
    const uint64_t rounded = (bytes + kBlockGranule - 1) / kBlockGranule * kBlockGranule;
    auto* block = static_cast<Block*>(TVgc::systemAlloc(size_t(rounded)));
    block->next = nullptr;
    block->size = uint32_t(rounded - kBlockHeaderBytes);
    if (m_tail)
        m_tail->next = block;
    else
        m_head = block;
    m_tail = block;
    m_capacity += block->size;
    s_allBlockBytes.fetch_add(block->size, std::memory_order_relaxed);
}

void ChainedByteBuffer::grow(uint32_t extra)
{
    // The limit caps only the doubling; room for the bytes at hand is added regardless. A first
    // small write asks for 8192 and gets 65524; the next growth doubles that to 131048, exactly
    // one more 64 KiB block.
    const uint64_t needed = std::max<uint64_t>(uint64_t(m_capacity) + extra, kMinimumCapacity);
    uint64_t doubled = uint64_t(m_capacity) * 2;
    if (m_limit >= 0)
        doubled = std::min<uint64_t>(doubled, uint64_t(m_limit));
    const uint64_t target = std::max(needed, doubled);
    while (m_capacity < target)
        appendBlock(std::min<uint64_t>(target - m_capacity + kBlockHeaderBytes, kLargestBlock));
}

bool ChainedByteBuffer::write(const uint8_t* data, uint32_t count)
{
    if (m_writePos + count >= m_capacity)
        grow(count);
    uint64_t offset = m_writePos;
    Block* block = blockAt(offset);
    uint32_t left = count;
    while (left > 0) {
        const uint32_t step = uint32_t(std::min<uint64_t>(block->size - offset, left));
        std::memcpy(dataOf(block) + offset, data, step);
        data += step;
        left -= step;
        block = block->next;
        offset = 0;
    }
    m_writePos += count;
    return true;
}

// Turns an offset from the head into one within the returned block. An offset equal to a block's
// size moves on to the next block, but the last block is returned whatever is left. Null when
// there are no blocks.
ChainedByteBuffer::Block* ChainedByteBuffer::blockAt(uint64_t& offset) const
{
    Block* block = m_head;
    while (block && offset >= block->size && block->next) {
        offset -= block->size;
        block = block->next;
    }
    return block;
}

void ChainedByteBuffer::recycleHead()
{
    Block* used = m_head;
    m_readPos -= used->size;
    m_writePos -= used->size;
    // A lone block is already both head and tail; linking it behind itself would make a loop.
    if (used == m_tail)
        return;
    m_head = used->next;
    used->next = nullptr;
    m_tail->next = used;
    m_tail = used;
}

uint32_t ChainedByteBuffer::read(uint8_t* dst, uint32_t count, bool peek)
{
    // Reading past the stored bytes would copy from beyond the chain.
    count = uint32_t(std::min<uint64_t>(count, available()));
    if (!dst || count == 0)
        return 0;
    uint64_t offset = m_readPos;
    Block* block = m_head;
    uint32_t left = count;
    while (left > 0) {
        const uint32_t step = uint32_t(std::min<uint64_t>(block->size - offset, left));
        std::memcpy(dst, dataOf(block) + offset, step);
        dst += step;
        left -= step;
        // Peeking follows the links only, leaving the positions and the block order alone.
        if (peek) {
            block = block->next;
            offset = 0;
            continue;
        }
        m_readPos += step;
        // A block read exactly to its end stays at the head until more is wanted; the next read
        // then takes a step of 0 there and recycles it.
        if (left > 0) {
            recycleHead();
            block = m_head;
            offset = m_readPos;
        }
    }
    return count;
}

bool ChainedByteBuffer::skip(uint32_t count)
{
    if (count > available())
        return false;
    // Skipping everything gives the blocks back, unlike reading to the end. Past this branch a
    // byte stays unread, so the loop below stops at or before the block that holds it.
    if (count == available()) {
        reset();
        return true;
    }
    m_readPos += count;
    while (m_readPos >= m_head->size)
        recycleHead();
    return true;
}

void ChainedByteBuffer::reset()
{
    m_readPos = 0;
    m_writePos = 0;
    if (m_capacity > kMinimumCapacity)
        freeBlocks();
}

// The pointer leads into the block itself, so it must not be used once those bytes are read,
// skipped or reset.
uint32_t ChainedByteBuffer::contiguousReadable(const uint8_t** bytes) const
{
    if (isEmpty()) {
        *bytes = nullptr;
        return 0;
    }
    uint64_t offset = m_readPos;
    Block* block = blockAt(offset);
    *bytes = dataOf(block) + offset;
    return uint32_t(std::min<uint64_t>(block->size - offset, available()));
}

} // namespace coreplayer
