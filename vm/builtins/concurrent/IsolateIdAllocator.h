#pragma once

// Isolate ids: 1, 2, 3 and so on. The id 2147483647 is never given: the
// count wraps to 1 there, and from then on skips the ids still in use.

#include <cstdint>

namespace razuvez {

class IsolateIdAllocator {
public:
    static constexpr int32_t kLastId = 2147483646;

    explicit IsolateIdAllocator(int32_t first = 1) : m_next(first) {}

    template <typename InUse>
    int32_t next(InUse inUse)
    {
        for (;;) {
            if (m_next > kLastId) {
                m_next = 1;
                m_wrapped = true;
            }
            const int32_t id = m_next++;
            if (!m_wrapped || !inUse(id))
                return id;
        }
    }

    bool wrapped() const { return m_wrapped; }

private:
    int32_t m_next;
    bool m_wrapped = false;
};

} // namespace razuvez
