#include "api/filesystem/FileWriteQueue.h"

namespace coreplayer::api {

FileWriteQueue::~FileWriteQueue()
{
    while (FileWriteChunk* chunk = take())
        delete chunk;
    delete m_spare;
}

FileWriteChunk* FileWriteQueue::newChunk(uint64_t offset)
{
    FileWriteChunk* chunk = m_spare ? m_spare : new FileWriteChunk();
    m_spare = nullptr;
    chunk->next = nullptr;
    chunk->offset = offset;
    chunk->truncateAfter = false;
    chunk->data.reset();
    if (m_tail)
        m_tail->next = chunk;
    else
        m_head = chunk;
    m_tail = chunk;
    return chunk;
}

bool FileWriteQueue::append(const uint8_t* bytes, uint32_t count, uint64_t offset, bool appendMode)
{
    FileWriteChunk* tail = m_tail;
    const bool continues = tail && !tail->truncateAfter && (appendMode || tail->end() == offset) &&
                           tail->data.available() <= kChunkBytes;
    FileWriteChunk* chunk = continues ? tail : newChunk(offset);
    if (!chunk->data.write(bytes, count))
        return false;
    m_totalQueued += count;
    m_pending += count;
    return true;
}

void FileWriteQueue::markTruncation(uint64_t offset)
{
    FileWriteChunk* chunk = m_tail && m_tail->end() == offset ? m_tail : newChunk(offset);
    chunk->truncateAfter = true;
}

FileWriteChunk* FileWriteQueue::take()
{
    FileWriteChunk* chunk = m_head;
    if (!chunk)
        return nullptr;
    m_head = chunk->next;
    if (!m_head)
        m_tail = nullptr;
    chunk->next = nullptr;
    return chunk;
}

void FileWriteQueue::recycle(FileWriteChunk* chunk)
{
    if (m_spare) {
        delete chunk;
        return;
    }
    chunk->data.reset();
    m_spare = chunk;
}

} // namespace coreplayer::api
