/*
 * Stores the value script gives a shader parameter in a counted slot. setValue writes the slot
 * through the write barrier, gcTrace marks it and the destructor releases it; storing it by plain
 * assignment would upset the count that the destructor gives back.
 */
#include "api/filters/shader/ShaderParameterObject.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ShaderParameterObject::ShaderParameterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

ShaderParameterObject::~ShaderParameterObject() { TVgc::GC::clearRCSlot(&m_value); }

razuvez::VmObject* ShaderParameterObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<ShaderParameterObject>(classObject);
}

bool ShaderParameterObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_value);
    return false;
}

void ShaderParameterObject::setValue(ShaderParameterObject* self, razuvez::ArrayObject* value, razuvez::MethodEnv*)
{
    // Null goes the same way and empties the slot.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_value, value);
}

} // namespace coreplayer::api
