/*
 * Creates the class object of Boolean and turns call arguments into primitive booleans; instances
 * never come from the instance factory.
 */
#include "vm/builtins/BooleanClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

ClassClosure* BooleanClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // The object is allocated with room behind its C++ part for whatever the traits' total size
    // adds.
    const size_t extra = classTable->traits()->totalSize() - sizeof(BooleanClass);
    return new (TVgc::GC::collectorOf(classTable), extra) BooleanClass(classTable);
}

BooleanClass::BooleanClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Boolean, this);
    toplevel()->builtinClasses()->setClass(kClassId, this);
    createPrototype();
}

Atom BooleanClass::construct(int32_t argc, Atom* argv)
{
    // argv[0] is not counted in argc, so argv[1] exists only from argc 1 on.
    return argc == 0 ? falseAtom : VmCore::convertToBooleanAtom(argv[1]);
}

} // namespace razuvez
