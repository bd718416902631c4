/*
 * Collects bytes in one owned block that append replaces with a larger one when it fills.
 */
#include "player/swf/GrowingBuffer.h"

#include <cstring>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

GrowingBuffer::~GrowingBuffer()
{
    TVgc::systemFree(m_data);
}

bool GrowingBuffer::append(const uint8_t* data, int32_t n)
{
    const int64_t needed = int64_t{m_length} + n;
    // Growing at equality keeps one byte free past the length for terminate. A first append of 100
    // bytes allocates 100 + 2049 = 2149.
    if (needed >= m_capacity) {
        const int64_t capacity = needed + kSlack;
        if (capacity > INT32_MAX)
            return false;
        auto* grown = static_cast<uint8_t*>(TVgc::systemAlloc(static_cast<size_t>(capacity), TVgc::kSystemAllocCanFail));
        if (!grown)
            return false;
        if (m_length)
            std::memcpy(grown, m_data, static_cast<size_t>(m_length));
        TVgc::systemFree(m_data);
        m_data = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    if (n > 0)
        std::memcpy(m_data + m_length, data, static_cast<size_t>(n));
    m_length = static_cast<int32_t>(needed);
    return true;
}

bool GrowingBuffer::terminate()
{
    // The empty append makes a block if there is none. The NUL isn't counted in the length, so a
    // later append overwrites it.
    if (!append(nullptr, 0))
        return false;
    m_data[m_length] = 0;
    return true;
}

} // namespace coreplayer
