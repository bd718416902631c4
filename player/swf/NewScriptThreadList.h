#pragma once

// The registry of a player's timelines. Walks go from the newest index
// down and may release timelines as they go: a removal leaves a hole while
// any walk is live, and the last walk to end compacts the registry once at
// least three tenths of it are holes. A timeline that is not registered
// holds index 0 too; whether it is the one at index 0 is told by the entry.

#include <cstdint>

namespace coreplayer {

class NewScriptThreadListIterator;
class ScriptThread;

class NewScriptThreadList {
public:
    NewScriptThreadList() = default;
    ~NewScriptThreadList();
    NewScriptThreadList(const NewScriptThreadList&) = delete;
    NewScriptThreadList& operator=(const NewScriptThreadList&) = delete;

    void add(ScriptThread* thread);
    void remove(ScriptThread* thread);
    void clear();
    int32_t count() const { return m_count; }
    uint32_t liveCount() const { return m_liveCount; }
    ScriptThread* at(int32_t i) const { return m_entries[i]; }

private:
    friend class NewScriptThreadListIterator;

    void unregisterIterator(NewScriptThreadListIterator* iterator);
    void compact();

    // Plain pointers: the registry keeps no timeline alive.
    ScriptThread** m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    uint32_t m_liveCount = 0;
    NewScriptThreadListIterator* m_iterators = nullptr;
};

class NewScriptThreadListIterator {
public:
    explicit NewScriptThreadListIterator(NewScriptThreadList& list);
    ~NewScriptThreadListIterator();
    NewScriptThreadListIterator(const NewScriptThreadListIterator&) = delete;
    NewScriptThreadListIterator& operator=(const NewScriptThreadListIterator&) = delete;

    // The next live timeline, from the newest index down; null at the end.
    ScriptThread* next();

private:
    friend class NewScriptThreadList;

    NewScriptThreadList& m_list;
    int32_t m_position;
    NewScriptThreadListIterator* m_next;
};

} // namespace coreplayer
