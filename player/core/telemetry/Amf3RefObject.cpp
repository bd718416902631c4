#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

Amf3CycleGroup* Amf3RefObject::group() const
{
    return (m_link == 0 || (m_link & 1u)) ? nullptr : reinterpret_cast<Amf3CycleGroup*>(m_link);
}

int32_t Amf3RefObject::tagCount() const
{
    return m_link & 1u ? int32_t(m_link >> 1) : 0;
}

void Amf3RefObject::retainTagged()
{
    if (Amf3CycleGroup* owner = group()) {
        // Away from zero: down while open, up once closed.
        owner->count += owner->count < 0 ? -1 : 1;
        return;
    }
    ++m_refCount;
    m_link = (m_link + 2) | 1u;
}

void Amf3RefObject::retain()
{
    ++m_refCount;
    if (Amf3CycleGroup* owner = group(); owner && owner->count >= 0)
        ++owner->count;
}

void Amf3RefObject::release()
{
    if (Amf3CycleGroup* owner = group()) {
        releaseGroup(owner);
        return;
    }
    if (--m_refCount == 0)
        delete this;
}

Amf3CycleGroup* Amf3RefObject::openGroup(Amf3RefObject* object)
{
    auto* made = new Amf3CycleGroup;
    made->count = -1 - object->tagCount();
    made->members.push_back(object);
    object->m_link = reinterpret_cast<uintptr_t>(made);
    return made;
}

void Amf3RefObject::joinGroup(Amf3CycleGroup* owner, Amf3RefObject* object)
{
    owner->count -= object->tagCount();
    object->m_link = reinterpret_cast<uintptr_t>(owner);
    owner->members.push_back(object);
}

void Amf3RefObject::closeGroup(Amf3CycleGroup* owner)
{
    owner->count = -owner->count - 1;
}

void Amf3RefObject::releaseGroup(Amf3CycleGroup* owner)
{
    if (owner->count <= 0)
        return;
    if (--owner->count > 0)
        return;
    // Members release each other while they go: the count of -1 makes
    // those releases do nothing, and memory is freed only after every
    // destructor has run.
    owner->count = -1;
    // Each member's memory starts where its most derived object does.
    std::vector<void*> memory;
    memory.reserve(owner->members.size());
    for (Amf3RefObject* member : owner->members)
        memory.push_back(dynamic_cast<void*>(member));
    for (Amf3RefObject* member : owner->members)
        member->~Amf3RefObject();
    for (void* block : memory)
        ::operator delete(block);
    delete owner;
}

} // namespace coreplayer
