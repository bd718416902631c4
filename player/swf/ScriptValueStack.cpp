#include "player/swf/ScriptValueStack.h"

#include <algorithm>
#include <cstring>

#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

ScriptValueStack::~ScriptValueStack()
{
    TVgc::systemFree(m_values);
}

int32_t ScriptValueStack::reserve(int32_t count)
{
    const int64_t needed = int64_t(m_used) + count;
    if (needed > m_capacity) {
        constexpr int64_t kFirstCapacity = 32;
        const int64_t capacity = std::max<int64_t>({kFirstCapacity, needed, int64_t(m_capacity) * 2});
        if (capacity > INT32_MAX / int64_t(sizeof(ScriptAtom)))
            TVgc::GCHeap::failTooLarge();
        auto* grown = static_cast<ScriptAtom*>(TVgc::systemAlloc(sizeof(ScriptAtom) * size_t(capacity)));
        if (m_used)
            std::memcpy(static_cast<void*>(grown), m_values, sizeof(ScriptAtom) * size_t(m_used));
        TVgc::systemFree(m_values);
        m_values = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    const int32_t first = m_used;
    for (int32_t i = 0; i < count; ++i)
        m_values[first + i] = ScriptAtom::undefined();
    m_used += count;
    return first;
}

void ScriptValueStack::release(int32_t count)
{
    if (count < 0 || m_used < count)
        return;
    m_used -= count;
    for (int32_t i = 0; i < count; ++i)
        m_values[m_used + i] = ScriptAtom::undefined();
}

} // namespace coreplayer
