/*
 * Reads and writes share one file and its single file position, so each seeks to its own offset
 * first: writes to m_end, reads to m_position. Both offsets move only after the file operation has
 * succeeded.
 */
#include "player/core/util/FileByteStream.h"

#include <algorithm>

#include "player/storage/FileStream.h"

namespace coreplayer {

FileByteStream::FileByteStream(FileManager& files) : m_source(files) { m_source.open(); }

// Also fails when there is no file, so callers may use m_source.file() unchecked after true. The
// INT64_MAX test keeps the signed cast from going negative.
bool FileByteStream::seekFile(uint64_t position)
{
    FileStream* file = m_source.file();
    uint64_t reached = 0;
    return file && position <= uint64_t(INT64_MAX) && file->seek(int64_t(position), FileStream::kFromStart, reached) &&
           reached == position;
}

bool FileByteStream::write(const uint8_t* data, uint32_t count)
{
    if (count == 0)
        return true;
    if (!seekFile(m_end) || !m_source.file()->write(data, count))
        return false;
    m_end += count;
    return true;
}

uint32_t FileByteStream::read(uint8_t* dst, uint32_t count, bool peek)
{
    if (count == 0 || !dst || !seekFile(m_position))
        return 0;
    size_t got = 0;
    if (!m_source.file()->read(dst, count, got))
        return 0;
    // Advances by what the file delivered, which may be less than count.
    if (!peek)
        m_position += got;
    return uint32_t(got);
}

bool FileByteStream::skip(uint32_t count)
{
    m_position = std::min(m_position + count, m_end);
    return true;
}

void FileByteStream::reset()
{
    m_position = 0;
    m_end = 0;
    m_source.reopen();
}

void FileByteStream::seek(uint64_t position)
{
    if (position <= m_end)
        m_position = position;
}

} // namespace coreplayer
