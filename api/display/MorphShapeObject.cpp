/*
 * Creates the script object of a morph shape, and only while the player itself is constructing
 * one; other attempts are refused before memory is taken.
 */
#include "api/display/MorphShapeObject.h"

#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

razuvez::VmObject* MorphShapeObject::createInstance(razuvez::ClassClosure* classObject)
{
    if (!static_cast<PlayerVmCore*>(classObject->core())->constructingObject())
        razuvez::ClassClosure::refuseInstanceFactory(classObject);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size holds the script's slots: a total of 200 with a native part of 160 adds 40
    // bytes.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MorphShapeObject(table, classObject->prototype());
}

} // namespace coreplayer::api
