#pragma once

// The listener lists of one phase at one priority, one list per event type.
// A list stays in its bucket when emptied, and a bucket in its table.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class String;
}

namespace coreplayer::api {

class ListenerList;

class PriorityBucket : public TVgc::GCTraceableObject {
public:
    static PriorityBucket* create(TVgc::GC* gc, int32_t priority);
    ~PriorityBucket() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    int32_t priority() const { return m_priority; }
    // type: interned, so types compare by identity. Null when the type has no list.
    ListenerList* find(razuvez::String* type) const;
    ListenerList* findOrCreate(razuvez::String* type);
    uint32_t listCount() const { return m_lists.length(); }
    ListenerList* listAt(uint32_t index) const { return m_lists.get(index); }

private:
    explicit PriorityBucket(int32_t priority);

    int32_t m_priority;
    TVgc::GCList<ListenerList> m_lists;
};

} // namespace coreplayer::api
