#include "api/display/DisplayObjectObject.h"

#include "api/events/InputEventRaising.h"

#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

DisplayObjectObject::DisplayObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

razuvez::VmObject* DisplayObjectObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        DisplayObjectObject(table, classObject->prototype());
}

bool DisplayObjectObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_node);
    return false;
}

void DisplayObjectObject::bindDisplayNode(SObject* node)
{
    TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_node, node);
    node->setScriptObject(this);
}

DisplayList* DisplayObjectObject::broadcastDisplayList() const
{
    return m_node ? m_node->getTargetDisplayList() : nullptr;
}

bool DisplayObjectObject::dispatchPointerEvent(const PointerEvent& event)
{
    return InputEventRaising::dispatchPointerEvent(this, event);
}

} // namespace coreplayer::api
