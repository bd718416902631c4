#include "api/filesystem/FileFilterObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

FileFilterObject::FileFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

FileFilterObject::~FileFilterObject()
{
    TVgc::GC::clearRCSlot(&m_description);
    TVgc::GC::clearRCSlot(&m_extension);
    TVgc::GC::clearRCSlot(&m_macType);
}

razuvez::VmObject* FileFilterObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        FileFilterObject(table, classObject->prototype());
}

bool FileFilterObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_description);
    gc->markReference(m_extension);
    gc->markReference(m_macType);
    return false;
}

void FileFilterObject::store(razuvez::String** slot, razuvez::String* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, slot, value);
}

razuvez::String* FileFilterObject::description(FileFilterObject* self, razuvez::MethodEnv*)
{
    return self->m_description;
}

void FileFilterObject::setDescription(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    self->store(&self->m_description, value);
}

razuvez::String* FileFilterObject::extension(FileFilterObject* self, razuvez::MethodEnv*)
{
    return self->m_extension;
}

void FileFilterObject::setExtension(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    self->store(&self->m_extension, value);
}

razuvez::String* FileFilterObject::macType(FileFilterObject* self, razuvez::MethodEnv*)
{
    return self->m_macType;
}

void FileFilterObject::setMacType(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv*)
{
    self->store(&self->m_macType, value);
}

} // namespace coreplayer::api
