/*
 * Creates and registers the class object of int, and converts values to int when it is called.
 */
#include "vm/builtins/IntClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

ClassClosure* IntClass::createClass(DispatchTable* classTable)
{
    // int values are not objects, so instances get a factory meant never to produce one.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(IntClass);
    return new (TVgc::GC::collectorOf(classTable), extra) IntClass(classTable);
}

IntClass::IntClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Int, this);
    toplevel()->builtinClasses()->setClass(kClassId, this);
    createPrototype();
}

Atom IntClass::call(int32_t argc, Atom* argv)
{
    if (argc == 0)
        return zeroIntAtom;
    // argv[0] is the receiver, so the value is argv[1]. The cast keeps the 32 bits: 4294967295
    // becomes -1.
    return VmCore::atomFromInt32(int32_t(core()->convertToUint32(argv[1])));
}

} // namespace razuvez
