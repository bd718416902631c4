/*
 * Keeps listener lists by event type, looking them up with a linear walk that compares string
 * pointers and adding one when findOrCreate meets a new type. The bucket traces its lists for the
 * collector.
 */
#include "api/events/PriorityBucket.h"

#include "api/events/ListenerList.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr uint32_t kFirstTypeRoom = 4;

} // namespace

PriorityBucket* PriorityBucket::create(TVgc::GC* gc, int32_t priority)
{
    return new (gc, TVgc::GC::Finalize) PriorityBucket(priority);
}

PriorityBucket::PriorityBucket(int32_t priority)
    : m_priority(priority), m_lists(TVgc::GC::collectorOf(this), kFirstTypeRoom)
{
}

PriorityBucket::~PriorityBucket() = default;

bool PriorityBucket::gcTrace(TVgc::GC* gc, size_t)
{
    m_lists.gcTrace(gc);
    return false;
}

ListenerList* PriorityBucket::find(razuvez::String* type) const
{
    for (uint32_t i = 0; i < m_lists.length(); ++i) {
        if (m_lists.get(i)->type() == type)
            return m_lists.get(i);
    }
    return nullptr;
}

// The search comes first so that a type never gets a second list, which find would not reach
// behind the first.
ListenerList* PriorityBucket::findOrCreate(razuvez::String* type)
{
    if (ListenerList* found = find(type))
        return found;
    ListenerList* made = ListenerList::create(TVgc::GC::collectorOf(this), type);
    m_lists.add(made);
    return made;
}

} // namespace coreplayer::api
