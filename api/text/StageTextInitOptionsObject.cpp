#include "api/text/StageTextInitOptionsObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

StageTextInitOptionsObject::StageTextInitOptionsObject(razuvez::DispatchTable* dispatchTable,
                                                       razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* StageTextInitOptionsObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StageTextInitOptionsObject(table, classObject->prototype());
}

bool StageTextInitOptionsObject::getMultiline(StageTextInitOptionsObject* self, razuvez::MethodEnv*)
{
    return self->m_multiline;
}

void StageTextInitOptionsObject::setMultiline(StageTextInitOptionsObject* self, bool value, razuvez::MethodEnv*)
{
    self->m_multiline = value;
}

} // namespace coreplayer::api
