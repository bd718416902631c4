/*
 * Creates the ObjectEncoding class object and keeps its one native reference, the dynamic property
 * writer, visible to the collector through gcTrace and the write barrier.
 */
#include "vm/builtins/bytes/ObjectEncodingClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

ClassClosure* ObjectEncodingClass::createClass(DispatchTable* classTable)
{
    // The trailing room holds the slots that the traits lay out after the native part.
    const size_t extra = classTable->traits()->totalSize() - sizeof(ObjectEncodingClass);
    return new (TVgc::GC::collectorOf(classTable), extra) ObjectEncodingClass(classTable);
}

ObjectEncodingClass::ObjectEncodingClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

bool ObjectEncodingClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    // Without this mark the collector could free a writer that nothing else refers to.
    gc->markReference(m_dynamicPropertyWriter);
    return false;
}

ObjectEncodingClass* ObjectEncodingClass::existing(Toplevel* toplevel)
{
    return static_cast<ObjectEncodingClass*>(builtinClass(toplevel, builtin::classes::zephyl_net_ObjectEncoding));
}

VmObject* ObjectEncodingClass::getDynamicPropertyWriter(ObjectEncodingClass* self, MethodEnv*)
{
    return self->m_dynamicPropertyWriter;
}

void ObjectEncodingClass::setDynamicPropertyWriter(ObjectEncodingClass* self, VmObject* value, MethodEnv*)
{
    // The barrier does the store and tells the collector of it; a plain assignment would bypass
    // that. Null clears the writer.
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_dynamicPropertyWriter, value);
}

} // namespace razuvez
