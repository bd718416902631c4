#include "api/filesystem/SyncFileStreamEngine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/storage/FileManager.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GC.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer::api {

namespace {

// Small writes reach the file at the player's next turn of its queue.
class FileStreamFlushNotice final : public NetworkASyncMessageImpl {
public:
    void deliver(PlayerAsyncTask& task) override { static_cast<SyncFileStreamEngine&>(task).flushDeferred(); }
};

} // namespace

SyncFileStreamEngine::SyncFileStreamEngine(CorePlayer* player, FileStreamObject* owner)
    : FileStreamEngine(player, owner), m_gc(player->gc())
{
    m_gc->addDependentMemory(kBlockBytes, razuvez::ByteArray::kDependentMemoryKind);
}

SyncFileStreamEngine::~SyncFileStreamEngine()
{
    closeQuietly();
    m_gc->removeDependentMemory(kBlockBytes, razuvez::ByteArray::kDependentMemoryKind);
}

bool SyncFileStreamEngine::open(FileManager& files, const char* path, uint32_t flags, int32_t& error)
{
    const std::string text(path);
    // A folder that cannot be made leaves the open to fail and say why.
    if (flags & kWrite)
        ensureParentFolder(files, text);
    m_file = files.openFile(text, flags);
    if (!m_file) {
        error = files.lastError() != kFileNoError ? files.lastError() : int32_t(kFileIOError);
        return false;
    }
    m_openFlags = flags;
    if (flags & kAppend) {
        if (!m_file->seek(0, FileStream::kFromEnd, m_position)) {
            error = m_file->lastError();
            closeFile();
            return false;
        }
    }
    return true;
}

// ---- Reading ------------------------------------------------------------------------------

uint32_t SyncFileStreamEngine::bytesAvailable()
{
    if (m_position >= m_size)
        refreshSize();
    if (m_size <= m_position)
        return 0;
    return uint32_t(std::min<uint64_t>(m_size - m_position, UINT32_MAX));
}

// A file that shrank since its bytes were counted ends the read.
void SyncFileStreamEngine::read(void* destination, uint32_t count)
{
    checkAvailable(count);
    auto* bytes = static_cast<uint8_t*>(destination);
    while (count > 0) {
        const uint32_t got = readSome(bytes, count);
        if (got == 0)
            throwEOFError();
        bytes += got;
        count -= got;
        m_position += got;
    }
}

uint32_t SyncFileStreamEngine::readSome(uint8_t* destination, uint32_t count)
{
    if (m_dirty)
        flush();
    if (m_blockIndex == m_blockFill) {
        size_t got = 0;
        // The block would only be copied out again.
        if (count > kBlockBytes) {
            clearBlock();
            return m_file->read(destination, count, got) ? uint32_t(got) : 0;
        }
        clearBlock();
        if (!m_file->read(m_block, kBlockBytes - size_t(m_position % kBlockBytes), got))
            return 0;
        m_blockFill = uint32_t(got);
    }
    const uint32_t copied = std::min(count, m_blockFill - m_blockIndex);
    std::memcpy(destination, m_block + m_blockIndex, copied);
    m_blockIndex += copied;
    return copied;
}

// ---- Writing ------------------------------------------------------------------------------

void SyncFileStreamEngine::write(const void* source, uint32_t count)
{
    auto* bytes = static_cast<const uint8_t*>(source);
    while (count > 0) {
        const uint32_t written = count > kBlockBytes ? writeStraight(bytes, count) : writeSome(bytes, count);
        bytes += written;
        count -= written;
    }
}

uint32_t SyncFileStreamEngine::writeSome(const uint8_t* source, uint32_t count)
{
    if (!m_dirty)
        startWriteBlock();
    const uint32_t copied = std::min(count, m_blockFill - m_blockIndex);
    std::memcpy(m_block + m_blockIndex, source, copied);
    m_blockIndex += copied;
    m_dirty = true;
    m_position += copied;
    m_size = std::max(m_size, m_position);
    if (m_blockIndex == m_blockFill)
        flush();
    else if (!m_flushPosted)
        postDeferredFlush();
    return copied;
}

// A partly read block left the file at the block's end: written bytes land
// where the script's position is.
void SyncFileStreamEngine::startWriteBlock()
{
    if (m_blockIndex != m_blockFill)
        seekFile(m_position);
    m_blockIndex = 0;
    m_blockFill = kBlockBytes - uint32_t(m_position % kBlockBytes);
}

uint32_t SyncFileStreamEngine::writeStraight(const uint8_t* source, uint32_t count)
{
    if (m_dirty) {
        flush();
    } else if (m_openFlags & kAppend) {
        if (!m_file->seek(0, FileStream::kFromEnd, m_position))
            raiseIOError(m_file->lastError());
    }
    clearBlock();
    seekFile(m_position);
    if (!m_file->writeIfSpace(source, count))
        raiseIOError(writeError());
    m_position += count;
    m_size = std::max(m_size, m_position);
    return count;
}

void SyncFileStreamEngine::postDeferredFlush()
{
    m_flushPosted = true;
    post(new FileStreamFlushNotice());
}

bool SyncFileStreamEngine::writeBlock()
{
    const uint32_t count = m_blockIndex;
    if (m_openFlags & kAppend) {
        uint64_t end = 0;
        if (!m_file->seek(0, FileStream::kFromEnd, end))
            return false;
        m_position = end + count;
    }
    if (!m_file->writeIfSpace(m_block, count))
        return false;
    m_dirty = false;
    clearBlock();
    return true;
}

// The bytes that could not be written are given up, and the position goes
// back to where they began, as after any failed write.
void SyncFileStreamEngine::flush()
{
    if (!m_dirty)
        return;
    const bool written = writeBlock();
    if (!written) {
        const int32_t error = writeError();
        m_position -= m_blockIndex;
        m_dirty = false;
        clearBlock();
        refreshSize();
        raiseIOError(error);
    }
    if (!m_file->flush())
        raiseIOError(m_file->lastError());
}

// No script waits here: bytes that cannot be written stay in the block, so
// that the script's next flush (a full block, a read, a new position, the
// close) raises the error.
void SyncFileStreamEngine::flushDeferred()
{
    m_flushPosted = false;
    if (!m_dirty || !writeBlock())
        return;
    if (!m_file->flush())
        TVgc::logMessage("synchronising %s failed (error %d)\n", m_file->path().c_str(), m_file->lastError());
}

int32_t SyncFileStreamEngine::writeError() const { return spaceCheckedWriteError(*m_file); }

// ---- Positioning --------------------------------------------------------------------------

void SyncFileStreamEngine::setPosition(uint64_t value)
{
    if (m_openFlags & kAppend)
        streamToplevel()->throwIllegalOperationError(2037);
    if (m_dirty)
        flush();
    const uint64_t inBlock = value - m_position + m_blockIndex;
    if (inBlock < m_blockFill) {
        m_blockIndex = uint32_t(inBlock);
        m_position = value;
        return;
    }
    clearBlock();
    seekFile(value);
    refreshSize();
}

void SyncFileStreamEngine::seekFile(uint64_t offset)
{
    if (!m_file->seek(int64_t(offset), FileStream::kFromStart, m_position))
        raiseIOError(m_file->lastError());
}

// Bytes still in a write block count as the file's.
void SyncFileStreamEngine::refreshSize()
{
    if (!m_file->getLength(m_size))
        raiseIOError(m_file->lastError());
    if (m_dirty)
        m_size = std::max(m_size, m_position);
}

void SyncFileStreamEngine::truncate()
{
    flush();
    clearBlock();
    seekFile(m_position);
    if (!m_file->truncateAtPosition())
        raiseIOError(m_file->lastError());
    refreshSize();
}

// ---- Closing ------------------------------------------------------------------------------

void SyncFileStreamEngine::close()
{
    if (m_closed)
        return;
    flush();
    closeFile();
}

void SyncFileStreamEngine::closeQuietly()
{
    if (m_closed)
        return;
    if (m_dirty) {
        const uint32_t count = m_blockIndex;
        if (!writeBlock())
            TVgc::logMessage("the last %u bytes written to %s are lost (error %d)\n", count, m_file->path().c_str(),
                             writeError());
        else if (!m_file->flush())
            TVgc::logMessage("synchronising %s failed (error %d)\n", m_file->path().c_str(), m_file->lastError());
    }
    closeFile();
}

void SyncFileStreamEngine::closeFile()
{
    m_file.reset();
    m_openFlags = 0;
    m_closed = true;
    m_dirty = false;
    clearBlock();
}

void SyncFileStreamEngine::raiseIOError(int32_t error) { streamToplevel()->throwIOError(error); }

} // namespace coreplayer::api
