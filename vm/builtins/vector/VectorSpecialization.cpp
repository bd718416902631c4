#include "vm/builtins/vector/VectorSpecialization.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/VectorTypeName.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/DomainLookup.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {

namespace {

constexpr uint32_t kObjectVectorClassId = 11;

String* classTraitsName(VmCore* core, String* fullName)
{
    return core->internStringObject(core->concatStrings(fullName, core->internLatin1("$")));
}

// New class and instance traits from Vector.<*>'s, recorded in the domain
// of the builtin pool, which every domain descends from, so that the next
// instantiation of the name and compiled code of any block find them.
Traits* makeClassTraits(PoolObject* pool, Namespace* ns, DispatchTable* objectClassTable, Traits* elementTraits,
                        String* className, String* fullName)
{
    Traits* objectClassTraits = objectClassTable->traits();
    Traits* objectInstanceTraits = objectClassTable->instanceTable()->traits();
    Traits* classTraits =
        Traits::newRuntimeTraits(objectClassTraits, className, ns, objectClassTraits->base(), elementTraits);
    Traits* instanceTraits =
        Traits::newRuntimeTraits(objectInstanceTraits, fullName, ns, objectInstanceTraits, elementTraits);
    classTraits->setInstanceTraits(instanceTraits);
    DomainLookup::defineClassInDomain(pool, className, ns, classTraits);
    DomainLookup::defineClassInDomain(pool, fullName, ns, instanceTraits);
    return classTraits;
}

} // namespace

DispatchTable* specializeVectorDispatchTable(DispatchTable* genericClassTable, Traits* elementTraits, String* fullName)
{
    Toplevel* toplevel = genericClassTable->toplevel();
    VmCore* core = toplevel->core();
    TVgc::GC* gc = core->gc();
    auto* objectVectorClass = static_cast<ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(kObjectVectorClassId));
    DispatchTable* objectClassTable = objectVectorClass->dispatchTable();
    DispatchTable* objectInstanceTable = objectClassTable->instanceTable();
    ScopeChain* classScope = objectClassTable->initEnv()->scope();
    ScopeChain* instanceScope = objectInstanceTable->initEnv()->scope();
    AbcEnv* abcEnv = classScope->abcEnv();

    Traits* genericTraits = genericClassTable->traits();
    String* className = classTraitsName(core, fullName);
    Traits* classTraits = DomainLookup::lookupClassInPoolCached(genericTraits->pool(), className, genericTraits->ns());
    if (!classTraits)
        classTraits = makeClassTraits(genericTraits->pool(), genericTraits->ns(), objectClassTable, elementTraits,
                                      className, fullName);

    ClassClosure* classClass = ClassClosure::builtinClass(toplevel, ClassClosure::kClassClassId);
    DispatchTable* classTable = core->newDispatchTable(classTraits, classClass->instanceTable(), toplevel);
    DispatchTable* instanceTable = core->newDispatchTable(classTraits->instanceTraits(), objectInstanceTable, toplevel);
    classTable->setInstanceTable(instanceTable);
    // Every instantiation runs Vector.<*>'s constructor.
    instanceTable->setInitEnv(objectInstanceTable->initEnv());
    instanceTable->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    classTable->resolve(classScope->copyFor(gc, classTable, abcEnv, nullptr));
    instanceTable->resolve(instanceScope->copyFor(gc, instanceTable, abcEnv, nullptr));
    return classTable;
}

Traits* aotVectorClassOf(Traits* elementTraits, Namespace* ns)
{
    String* name = makeVectorTypeName(elementTraits->core(), elementTraits);
    return DomainLookup::lookupClassInPoolCached(elementTraits->pool(), name, ns);
}

} // namespace razuvez
