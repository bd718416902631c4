#include "api/events/ListenerEntry.h"

#include "vm/builtins/MethodClosure.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ListenerEntry* ListenerEntry::create(TVgc::GC* gc, razuvez::VmObject* function, bool weak, PlayerCodeContext* context,
                                     PlayerMovie* movie)
{
    return new (gc, TVgc::GC::Finalize) ListenerEntry(function, weak, context, movie);
}

ListenerEntry::ListenerEntry(razuvez::VmObject* function, bool weak, PlayerCodeContext* context, PlayerMovie* movie)
    : m_hash(hashOf(function)), m_movie(movie)
{
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    TVgc::GC::writeBarrier(gc, this, &m_context, context);
    if (razuvez::MethodClosure* closure = function->asMethodClosure()) {
        m_kind = kBoundMethod;
        razuvez::VmObject* held = weak ? closure->weakenedCopy() : closure;
        TVgc::GC::writeBarrierRC(gc, this, &m_function, held);
    } else if (weak) {
        m_kind = kWeakFunction;
        TVgc::GC::writeBarrier(gc, this, &m_weakFunction, gc->weakRefFor(function));
    } else {
        m_kind = kFunction;
        TVgc::GC::writeBarrierRC(gc, this, &m_function, function);
    }
}

ListenerEntry::~ListenerEntry() { TVgc::GC::clearRCSlot(&m_function); }

bool ListenerEntry::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_function);
    gc->markReference(m_weakFunction);
    gc->markReference(m_context);
    return false;
}

size_t ListenerEntry::hashOf(razuvez::VmObject* function)
{
    if (razuvez::MethodClosure* closure = function->asMethodClosure())
        return closure->hashCode();
    return reinterpret_cast<uintptr_t>(function) >> 3;
}

razuvez::VmObject* ListenerEntry::liveListener() const
{
    switch (m_kind) {
    case kWeakFunction: return static_cast<razuvez::VmObject*>(m_weakFunction->get());
    case kBoundMethod: return static_cast<razuvez::MethodClosure*>(m_function)->isAlive() ? m_function : nullptr;
    default: return m_function;
    }
}

bool ListenerEntry::isListener(razuvez::VmObject* function) const
{
    razuvez::VmObject* live = liveListener();
    if (!live)
        return false;
    if (m_kind != kBoundMethod)
        return live == function;
    razuvez::MethodClosure* other = function->asMethodClosure();
    return other && static_cast<razuvez::MethodClosure*>(live)->equals(other);
}

bool ListenerEntry::sameListenerAs(const ListenerEntry* other) const
{
    if (other == this)
        return true;
    razuvez::VmObject* live = other->liveListener();
    return live && isListener(live);
}

} // namespace coreplayer::api
