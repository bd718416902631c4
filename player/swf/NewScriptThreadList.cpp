#include "player/swf/NewScriptThreadList.h"

#include <algorithm>
#include <cstring>

#include "player/swf/ScriptThread.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

NewScriptThreadList::~NewScriptThreadList()
{
    TVgc::systemFree(m_entries);
}

void NewScriptThreadList::add(ScriptThread* thread)
{
    if (m_count == m_capacity) {
        constexpr int32_t kFirstCapacity = 16;
        const int64_t capacity = std::max<int64_t>(kFirstCapacity, int64_t(m_capacity) * 2);
        if (capacity > INT32_MAX / int64_t(sizeof(ScriptThread*)))
            TVgc::GCHeap::failTooLarge();
        auto* grown = static_cast<ScriptThread**>(TVgc::systemAlloc(sizeof(ScriptThread*) * size_t(capacity)));
        if (m_count)
            std::memcpy(grown, m_entries, sizeof(ScriptThread*) * size_t(m_count));
        TVgc::systemFree(m_entries);
        m_entries = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    thread->setRegistryIndex(m_count);
    m_entries[m_count++] = thread;
    ++m_liveCount;
}

void NewScriptThreadList::remove(ScriptThread* thread)
{
    // The first timeline is not always one that lives as long as the
    // player: a library movie loaded before the main one takes index 0 and
    // is freed once nothing holds it.
    const int32_t index = thread->registryIndex();
    if (!m_entries || index < 0 || index >= m_count || m_entries[index] != thread)
        return;
    m_entries[index] = nullptr;
    thread->setRegistryIndex(0);
    --m_liveCount;
}

void NewScriptThreadList::clear()
{
    m_count = 0;
    m_liveCount = 0;
}

void NewScriptThreadList::unregisterIterator(NewScriptThreadListIterator* iterator)
{
    for (NewScriptThreadListIterator** link = &m_iterators; *link; link = &(*link)->m_next) {
        if (*link == iterator) {
            *link = iterator->m_next;
            return;
        }
    }
}

void NewScriptThreadList::compact()
{
    if (m_iterators || m_count == 0)
        return;
    constexpr int64_t kHoleTenthsBeforeCompaction = 2;
    if ((int64_t(m_count) - m_liveCount) * 10 / m_count <= kHoleTenthsBeforeCompaction)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        if (ScriptThread* thread = m_entries[i]) {
            thread->setRegistryIndex(kept);
            m_entries[kept++] = thread;
        }
    }
    m_count = kept;
}

NewScriptThreadListIterator::NewScriptThreadListIterator(NewScriptThreadList& list)
    : m_list(list), m_position(list.m_count - 1), m_next(list.m_iterators)
{
    list.m_iterators = this;
}

NewScriptThreadListIterator::~NewScriptThreadListIterator()
{
    m_list.unregisterIterator(this);
    m_list.compact();
}

ScriptThread* NewScriptThreadListIterator::next()
{
    while (m_position >= 0) {
        ScriptThread* thread = m_list.m_entries[m_position--];
        if (thread)
            return thread;
    }
    return nullptr;
}

} // namespace coreplayer
