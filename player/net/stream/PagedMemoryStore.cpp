/*
 * Keeps a growing run of bytes in fixed pages behind a single position that reads, writes and
 * seeks share. The position never passes the size, and each byte below the size has been written,
 * so read() can copy from pages without testing that they exist.
 */
#include "player/net/stream/PagedMemoryStore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace coreplayer {

PagedMemoryStore::PagedMemoryStore() : m_pages(new std::unique_ptr<uint8_t[]>[kPageCount]) {}

PagedMemoryStore::~PagedMemoryStore() = default;

bool PagedMemoryStore::open() {
    m_open = true;
    return true;
}

bool PagedMemoryStore::seek(int64_t offset, int32_t origin, int64_t& position) {
    switch (origin) {
    case kFromCurrent:
        m_position += offset;
        break;
    case kFromStart:
        m_position = offset;
        break;
    case kFromEnd:
        m_position = m_size + offset;
        break;
    default:
        break;
    }
    // Only the upper end is limited: with a size of 100, seeking to 110 lands on 100, while -10
    // stays -10.
    m_position = std::min(m_position, m_size);
    position = m_position;
    return true;
}

bool PagedMemoryStore::read(void* destination, int64_t count, int64_t& got) {
    got = 0;
    if (count <= 0 || m_position < 0)
        return true;
    const int64_t end = std::min(m_position + count, m_size);
    auto* out = static_cast<uint8_t*>(destination);
    for (int64_t at = m_position; at < end;) {
        const int64_t page = at / kPageSize;
        const int64_t offset = at % kPageSize;
        // A copy is split at page borders: 10 bytes from position 262140 are 4 from page 0 and 6
        // from page 1.
        const int64_t piece = std::min(kPageSize - offset, end - at);
        std::memcpy(out, m_pages[page].get() + offset, size_t(piece));
        out += piece;
        at += piece;
    }
    const int64_t delivered = std::max<int64_t>(end - m_position, 0);
    m_position += delivered;
    // The position has moved by the full amount even when the reported count is cut.
    got = std::min<int64_t>(delivered, UINT32_MAX);
    return got == delivered;
}

bool PagedMemoryStore::write(const void* data, int64_t count) {
    if (count <= 0 || m_position < 0)
        return true;
    const int64_t end = m_position + count;
    if (count > kPageSize * kPageCount || end > kPageSize * kPageCount)
        return false;
    // Every page the write needs is had before a byte is copied, so a
    // refused write leaves the store as it was.
    for (int64_t page = m_position / kPageSize; page <= (end - 1) / kPageSize; ++page) {
        if (!m_pages[page]) {
            m_pages[page].reset(new (std::nothrow) uint8_t[kPageSize]);
            if (!m_pages[page])
                return false;
        }
    }
    const auto* in = static_cast<const uint8_t*>(data);
    for (int64_t at = m_position; at < end;) {
        const int64_t page = at / kPageSize;
        const int64_t offset = at % kPageSize;
        const int64_t piece = std::min(kPageSize - offset, end - at);
        std::memcpy(m_pages[page].get() + offset, in, size_t(piece));
        in += piece;
        at += piece;
    }
    m_position = end;
    // Writing 100 bytes at 200 into a store of 1000 leaves a size of 300.
    m_size = end;
    return true;
}

bool PagedMemoryStore::tell(int64_t& position) {
    position = m_position;
    return position >= 0;
}

bool PagedMemoryStore::size(int64_t& length) {
    length = m_size;
    return length >= 0;
}

int32_t PagedMemoryStore::pageCount() const {
    int32_t count = 0;
    for (int32_t page = 0; page < kPageCount; ++page)
        count += m_pages[page] != nullptr;
    return count;
}

} // namespace coreplayer
