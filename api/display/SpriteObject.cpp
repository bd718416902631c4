#include "api/display/SpriteObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

razuvez::VmObject* SpriteObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SpriteObject(table, classObject->prototype());
}

} // namespace coreplayer::api
