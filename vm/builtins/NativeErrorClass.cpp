/*
 * Makes the class objects of the standard error subclasses, with one factory for them all and the
 * prototype choice left to the ErrorClass constructor.
 */
#include "vm/builtins/NativeErrorClass.h"

#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

// The PlainPrototype tag selects the base constructor that gives a plain object as prototype.
NativeErrorClass::NativeErrorClass(DispatchTable* classTable) : ErrorClass(classTable, PlainPrototype{}) {}

ClassClosure* NativeErrorClass::createClass(DispatchTable* classTable)
{
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        NativeErrorClass(classTable);
}

} // namespace razuvez
