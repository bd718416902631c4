/*
 * Makes the class object of Class, enters it in the toplevel's two class tables and gives it a
 * prototype. That prototype is an Object instance, so the class object of Object must be in the
 * builtin table first.
 */
#include "vm/builtins/ClassClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

ClassClosure* ClassClass::createClass(DispatchTable* classTable)
{
    // Set before the constructor runs, because the ClassClosure constructor reads this slot and
    // saves the factory it finds.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(ClassClass);
    return new (TVgc::GC::collectorOf(classTable), extra) ClassClass(classTable);
}

ClassClass::ClassClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Class, this);
    toplevel()->builtinClasses()->setClass(kClassClassId, this);
    createPrototype();
}

Atom ClassClass::construct(int32_t, Atom*)
{
    toplevel()->throwTypeErrorArg(kErrNotConstructor, core()->coreStrings().get(CoreStrings::kClassSuffix));
}

} // namespace razuvez
