#include "vm/builtins/DictionaryClass.h"

#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

DictionaryClass::DictionaryClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    createPrototype();
    instanceTraits()->setFlag(Traits::kOutOfLineDynamicTable);
}

ClassClosure* DictionaryClass::createClass(DispatchTable* classTable)
{
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        DictionaryClass(classTable);
}

} // namespace razuvez
