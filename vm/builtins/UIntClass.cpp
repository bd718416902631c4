#include "vm/builtins/UIntClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

ClassClosure* UIntClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(UIntClass);
    return new (TVgc::GC::collectorOf(classTable), extra) UIntClass(classTable);
}

UIntClass::UIntClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Uint, this);
    toplevel()->builtinClasses()->setClass(kClassId, this);
    createPrototype();
}

Atom UIntClass::call(int32_t argc, Atom* argv)
{
    if (argc == 0)
        return zeroIntAtom;
    return VmCore::atomFromUint32(core()->convertToUint32(argv[1]));
}

} // namespace razuvez
