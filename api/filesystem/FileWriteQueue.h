#pragma once

// The bytes an asynchronous stream has queued for its worker, in chunks of
// about 8 KiB at consecutive offsets; a chunk may carry the mark to truncate
// the file where it ends. One emptied chunk is kept for reuse. Not locked:
// its engine guards it.

#include <cstdint>

#include "player/core/util/ChainedByteBuffer.h"

namespace coreplayer::api {

struct FileWriteChunk {
    FileWriteChunk* next = nullptr;
    // Where the chunk's first byte goes; unused in append mode.
    uint64_t offset = 0;
    ChainedByteBuffer data;
    bool truncateAfter = false;

    uint64_t end() const { return offset + data.available(); }
};

class FileWriteQueue {
public:
    // A chunk joins the tail while it continues it and holds no more than this.
    static constexpr uint64_t kChunkBytes = 8192;

    FileWriteQueue() = default;
    ~FileWriteQueue();
    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

    // False when the memory cannot be had.
    bool append(const uint8_t* bytes, uint32_t count, uint64_t offset, bool appendMode);
    // The file is to be truncated at the offset once everything queued
    // before is written.
    void markTruncation(uint64_t offset);
    bool isEmpty() const { return !m_head; }
    // The first chunk, unlinked; null when empty.
    FileWriteChunk* take();
    // A chunk the worker emptied: kept as the spare, or freed.
    void recycle(FileWriteChunk* chunk);
    void written(uint64_t count) { m_pending -= count; }
    // Every byte ever queued, and those not yet written.
    uint64_t totalQueued() const { return m_totalQueued; }
    uint64_t pending() const { return m_pending; }

private:
    FileWriteChunk* newChunk(uint64_t offset);

    FileWriteChunk* m_head = nullptr;
    FileWriteChunk* m_tail = nullptr;
    FileWriteChunk* m_spare = nullptr;
    uint64_t m_totalQueued = 0;
    uint64_t m_pending = 0;
};

} // namespace coreplayer::api
