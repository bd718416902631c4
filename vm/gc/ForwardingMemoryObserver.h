#pragma once

// Two observers of one collector: every report goes to the first, then to
// the second. The collector holds one observer; a second one attached
// makes it this pair.

#include "vm/gc/MemoryObserver.h"

namespace TVgc {

class ForwardingMemoryObserver final : public MemoryObserver {
public:
    ForwardingMemoryObserver(MemoryObserver* first, MemoryObserver* second) : m_first(first), m_second(second) {}

    MemoryObserver* first() const { return m_first; }
    MemoryObserver* second() const { return m_second; }
    // The one left when the other goes.
    MemoryObserver* other(const MemoryObserver* leaving) const { return leaving == m_first ? m_second : m_first; }

    bool samplesCallStack() const override { return m_first->samplesCallStack() || m_second->samplesCallStack(); }
    void objectAllocated(const void* address, size_t size) override
    {
        m_first->objectAllocated(address, size);
        m_second->objectAllocated(address, size);
    }
    void objectFreed(const void* address, size_t size) override
    {
        m_first->objectFreed(address, size);
        m_second->objectFreed(address, size);
    }
    void scriptObjectCreated(const void* object, uintptr_t typeWord) override
    {
        m_first->scriptObjectCreated(object, typeWord);
        m_second->scriptObjectCreated(object, typeWord);
    }
    void ownedMemoryReported(const void* list, const void* block) override
    {
        m_first->ownedMemoryReported(list, block);
        m_second->ownedMemoryReported(list, block);
    }
    void dependentTableAllocated(const void* table, const void* entries) override
    {
        m_first->dependentTableAllocated(table, entries);
        m_second->dependentTableAllocated(table, entries);
    }

private:
    MemoryObserver* m_first;
    MemoryObserver* m_second;
};

} // namespace TVgc
