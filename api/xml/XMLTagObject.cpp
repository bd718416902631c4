/*
 * Stores a token's fields under the collector's rules: the text and the attributes are references,
 * so they are set through write barriers, marked in gcTrace and released in the destructor. write
 * fills all four fields and uses the same setters that serve single assignments.
 */
#include "api/xml/XMLTagObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

XMLTagObject::~XMLTagObject()
{
    TVgc::GC::clearRCSlot(&m_value);
    razuvez::clearAtomSlot(&m_attrs);
}

razuvez::VmObject* XMLTagObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        XMLTagObject(table, classObject->prototype());
}

bool XMLTagObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Only these two fields can refer to collected objects; the type and the flag need no marking.
    gc->markReference(m_value);
    gc->markAtom(m_attrs);
    return false;
}

void XMLTagObject::write(uint32_t type, bool empty, razuvez::String* value, razuvez::Atom attrs)
{
    m_type = type;
    m_empty = empty;
    // The setters ignore their MethodEnv, so null will do here.
    setValue(this, value, nullptr);
    setAttrs(this, attrs, nullptr);
}

void XMLTagObject::setValue(XMLTagObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_value, value);
}

void XMLTagObject::setAttrs(XMLTagObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(self->gc(), self, &self->m_attrs, value);
}

} // namespace coreplayer::api
