#pragma once

// The instance factory of an event class whose instances carry a native
// part: the declared slots follow the native object.

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

template <typename Instance>
razuvez::VmObject* createEventInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Instance(table, classObject->prototype());
}

} // namespace coreplayer::api
