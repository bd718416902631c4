#include "api/events/ErrorEventObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

razuvez::VmObject* ErrorEventObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ErrorEventObject(table, classObject->prototype());
}

} // namespace coreplayer::api
