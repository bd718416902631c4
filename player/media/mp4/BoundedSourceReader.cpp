/*
 * Serves a box's bytes from a cursor of its own and seeks the file only when a read starts
 * somewhere other than where the last one ended. The other reads go through readBytes, which does
 * the bounds check and sets the shared error flag. That flag is never cleared here, so one failure
 * stops reading at all nesting levels.
 */
#include "player/media/mp4/BoundedSourceReader.h"

#include <algorithm>

#include "player/media/mp4/FileSourceReader.h"

namespace coreplayer {

BoundedSourceReader BoundedSourceReader::child(int64_t length) const
{
    // A negative or overlong length takes the rest of the box without raising an error.
    const int64_t end = length < 0 || length > remaining() ? m_end : m_position + length;
    return BoundedSourceReader(*m_shared, m_position, end);
}

bool BoundedSourceReader::readBytes(void* out, int64_t count)
{
    if (m_shared->error || count < 0 || count > remaining()) {
        fail();
        return false;
    }
    if (count == 0)
        return true;
    if (m_shared->sourcePosition != m_position) {
        if (!m_shared->source.seek(m_position, FileSourceReader::Whence::kStart)) {
            fail();
            return false;
        }
    }
    int64_t got = 0;
    if (!m_shared->source.read(out, count, got) || got != count) {
        m_shared->sourcePosition = -1;
        fail();
        return false;
    }
    m_position += count;
    m_shared->sourcePosition = m_position;
    return true;
}

uint64_t BoundedSourceReader::readBigEndian(int n)
{
    uint8_t bytes[8];
    // A bad n gives 0 without setting the flag.
    if (n < 1 || n > 8 || !readBytes(bytes, n))
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string BoundedSourceReader::readText(int64_t limit)
{
    std::string text(size_t(std::clamp<int64_t>(limit, 0, remaining())), '\0');
    if (!readBytes(text.data(), int64_t(text.size())))
        return {};
    return text;
}

bool BoundedSourceReader::skip(int64_t count)
{
    if (count < 0 || count > remaining()) {
        fail();
        return false;
    }
    // Only the cursor moves; the next readBytes does the seek.
    m_position += count;
    return true;
}

} // namespace coreplayer
