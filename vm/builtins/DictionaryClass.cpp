/*
 * Creates the class object and its instances. The class factory puts the instance factory into the
 * instance table first, because the base constructor takes it from there; running them the other
 * way round would miss it.
 */
#include "vm/builtins/DictionaryClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

DictionaryClass::DictionaryClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    createPrototype();
    // DictionaryObject::traceTable tests this flag, and without it the collector would not be told
    // of the table.
    instanceTraits()->setFlag(Traits::kOutOfLineDynamicTable);
}

ClassClosure* DictionaryClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&dictionaryInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The extra bytes are the slot room beyond the native part.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        DictionaryClass(classTable);
}

VmObject* DictionaryClass::dictionaryInstanceFactory(ClassClosure* classObject)
{
    DispatchTable* table = classObject->instanceTable();
    const Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        DictionaryObject(table, classObject->prototype());
}

void DictionaryClass::init(DictionaryObject* self, bool weakKeys, MethodEnv*) { self->init(weakKeys); }

} // namespace razuvez
