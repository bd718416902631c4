/*
 * Builds the MethodClosure class object: createClass sizes and allocates it, then the constructor
 * registers it and asks the Function class for its prototype.
 */
#include "vm/builtins/MethodClosureClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/FunctionClass.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

ClassClosure* MethodClosureClass::createClass(DispatchTable* classTable)
{
    // Script cannot instantiate this class through the ordinary instance factory.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(MethodClosureClass);
    return new (TVgc::GC::collectorOf(classTable), extra) MethodClosureClass(classTable);
}

MethodClosureClass::MethodClosureClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->builtinClasses()->setClass(kMethodClosureClassId, this);
    // The result is used unchecked, so the Function class must be obtainable by now.
    auto* functionClass = static_cast<FunctionClass*>(toplevel()->builtinClass(kFunctionClassId));
    setPrototype(functionClass->createEmptyFunction());
}

} // namespace razuvez
