#include "api/events/EventObject.h"

#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

EventObject::EventObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

EventObject::~EventObject()
{
    TVgc::GC::clearRCSlot(&m_type);
    TVgc::GC::clearRCSlot(&m_target);
    TVgc::GC::clearRCSlot(&m_currentTarget);
    m_phase = 0;
    m_stopPropagation = m_stopImmediatePropagation = m_defaultPrevented = false;
}

razuvez::VmObject* EventObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        EventObject(table, classObject->prototype());
}

bool EventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_type);
    gc->markReference(m_target);
    gc->markReference(m_currentTarget);
    return false;
}

void EventObject::initialise(razuvez::String* type, bool bubbles, bool cancelable, razuvez::MethodEnv* env)
{
    requireArgument(type, "type", env);
    razuvez::String* interned = core()->internStringObject(type);
    if (interned != m_type)
        TVgc::GC::writeBarrierRC(gc(), this, &m_type, interned);
    m_bubbles = bubbles;
    m_cancelable = cancelable;
}

void EventObject::setTarget(razuvez::VmObject* target) { TVgc::GC::writeBarrierRC(gc(), this, &m_target, target); }

void EventObject::setCurrentTarget(razuvez::VmObject* target)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_currentTarget, target);
}

razuvez::String* EventObject::getType(EventObject* self, razuvez::MethodEnv* env)
{
    return self->m_type ? self->m_type : self->core()->convertToString(razuvez::undefinedAtom);
}

razuvez::Atom EventObject::getTarget(EventObject* self, razuvez::MethodEnv*)
{
    return self->m_target ? self->m_target->toAtom() : razuvez::nullObjectAtom;
}

razuvez::Atom EventObject::getCurrentTarget(EventObject* self, razuvez::MethodEnv*)
{
    return self->m_currentTarget ? self->m_currentTarget->toAtom() : razuvez::nullObjectAtom;
}

void EventObject::preventDefault(EventObject* self, razuvez::MethodEnv*)
{
    if (self->m_cancelable)
        self->m_defaultPrevented = true;
}

} // namespace coreplayer::api
