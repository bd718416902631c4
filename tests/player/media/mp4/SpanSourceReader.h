/*
 * Serves reads, seeks and size queries from bytes it borrows, which must outlive the reader. Reads
 * and seeks share one position; a seek before the start fails and leaves it alone, while one past
 * the end is allowed.
 */
#pragma once

// A file source's reader over bytes in memory, for the tests and the fuzzer.

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/media/mp4/FileSourceReader.h"

namespace coreplayer {

class SpanSourceReader final : public FileSourceReader {
public:
    SpanSourceReader(const uint8_t* data, size_t size) : m_data(data), m_size(int64_t(size)) {}
    explicit SpanSourceReader(const std::vector<uint8_t>& bytes) : SpanSourceReader(bytes.data(), bytes.size()) {}

    bool read(void* buffer, int64_t count, int64_t& readCount) override
    {
        // At position 6 of 10, asking for 8 gives 4. A negative count or a position past the end
        // gives 0, and the call still returns true.
        readCount = std::clamp<int64_t>(m_size - m_position, 0, std::max<int64_t>(count, 0));
        if (readCount > 0)
            std::memcpy(buffer, m_data + m_position, size_t(readCount));
        m_position += readCount;
        return true;
    }
    bool seek(int64_t offset, Whence whence) override
    {
        const int64_t base = whence == Whence::kStart ? 0 : whence == Whence::kCurrent ? m_position : m_size;
        if (base + offset < 0)
            return false;
        m_position = base + offset;
        return true;
    }
    bool tell(int64_t& position) override
    {
        position = m_position;
        return true;
    }
    bool size(int64_t& size) override
    {
        size = m_size;
        return true;
    }

private:
    const uint8_t* m_data;
    int64_t m_size;
    int64_t m_position = 0;
};

} // namespace coreplayer
