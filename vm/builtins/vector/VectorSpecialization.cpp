/*
 * Creates and finds the runtime types behind Vector.<T>, modelled on Vector.<*>. Traits are looked
 * up by type name first and made only when missing, so repeated requests for one name share them.
 * specializeVectorDispatchTable goes on to build class and instance dispatch tables on those
 * traits, while vectorInstanceTraitsOf stops at the traits. aotVectorClassOf only looks up and
 * creates nothing.
 */
#include "vm/builtins/vector/VectorSpecialization.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinTraits.h"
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

// The "$" suffix keeps the class traits apart from the instance traits, as both are recorded under
// the same namespace in one domain.
String* classTraitsName(VmCore* core, String* fullName)
{
    return core->internStringObject(core->concatStrings(fullName, core->internLatin1("$")));
}

// New class and instance traits from Vector.<*>'s, recorded in the domain
// of the builtin pool, which every domain descends from, so that the next
// instantiation of the name and compiled code of any block find them.
Traits* makeClassTraits(PoolObject* pool, Namespace* ns, Traits* objectClassTraits, Traits* elementTraits,
                        String* className, String* fullName)
{
    Traits* objectInstanceTraits = objectClassTraits->instanceTraits();
    // The two bases differ. The class traits take the base of Vector.<*>'s class traits and so
    // stand beside them, but the instance traits take Vector.<*>'s instance traits as base, so
    // each new vector type is a subtype of Vector.<*>.
    Traits* classTraits =
        Traits::newRuntimeTraits(objectClassTraits, className, ns, objectClassTraits->base(), elementTraits);
    Traits* instanceTraits =
        Traits::newRuntimeTraits(objectInstanceTraits, fullName, ns, objectInstanceTraits, elementTraits);
    // Linked before either name is recorded, because whoever finds the class traits goes straight
    // on to their instanceTraits().
    classTraits->setInstanceTraits(instanceTraits);
    DomainLookup::defineClassInDomain(pool, className, ns, classTraits);
    DomainLookup::defineClassInDomain(pool, fullName, ns, instanceTraits);
    return classTraits;
}

// Found by name in the generic type's pool, else made there.
Traits* vectorClassTraits(Traits* genericTraits, Traits* objectClassTraits, Traits* elementTraits, String* fullName)
{
    String* className = classTraitsName(elementTraits->core(), fullName);
    if (Traits* found = DomainLookup::lookupClassInPoolCached(genericTraits->pool(), className, genericTraits->ns()))
        return found;
    return makeClassTraits(genericTraits->pool(), genericTraits->ns(), objectClassTraits, elementTraits, className,
                           fullName);
}

} // namespace

DispatchTable* specializeVectorDispatchTable(DispatchTable* genericClassTable, Traits* elementTraits, String* fullName)
{
    Toplevel* toplevel = genericClassTable->toplevel();
    VmCore* core = toplevel->core();
    TVgc::GC* gc = core->gc();
    // Vector.<*> must exist first: its dispatch tables, constructor environment and scopes are the
    // source for everything below.
    auto* objectVectorClass = static_cast<ClassClosure*>(toplevel->builtinClasses()->getOrCreateClass(kObjectVectorClassId));
    DispatchTable* objectClassTable = objectVectorClass->dispatchTable();
    DispatchTable* objectInstanceTable = objectClassTable->instanceTable();
    ScopeChain* classScope = objectClassTable->initEnv()->scope();
    ScopeChain* instanceScope = objectInstanceTable->initEnv()->scope();
    AbcEnv* abcEnv = classScope->abcEnv();

    Traits* classTraits =
        vectorClassTraits(genericClassTable->traits(), objectClassTable->traits(), elementTraits, fullName);

    ClassClosure* classClass = ClassClosure::builtinClass(toplevel, ClassClosure::kClassClassId);
    // A class object is itself an instance of Class, so its table inherits from Class's instance
    // table. The table for the vectors inherits from Vector.<*>'s instead.
    DispatchTable* classTable = core->newDispatchTable(classTraits, classClass->instanceTable(), toplevel);
    DispatchTable* instanceTable = core->newDispatchTable(classTraits->instanceTraits(), objectInstanceTable, toplevel);
    classTable->setInstanceTable(instanceTable);
    // Every instantiation runs Vector.<*>'s constructor.
    instanceTable->setInitEnv(objectInstanceTable->initEnv());
    instanceTable->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // Each table gets its own copy of the matching Vector.<*> scope, tied to the new table but
    // keeping the same AbcEnv. Resolving comes last, after the instance table and constructor are
    // in place.
    classTable->resolve(classScope->copyFor(gc, classTable, abcEnv, nullptr));
    instanceTable->resolve(instanceScope->copyFor(gc, instanceTable, abcEnv, nullptr));
    return classTable;
}

Traits* vectorInstanceTraitsOf(Traits* genericInstanceTraits, Traits* elementTraits)
{
    VmCore* core = elementTraits->core();
    String* fullName = makeVectorTypeName(core, elementTraits);
    PoolObject* pool = genericInstanceTraits->pool();
    // The instance traits are recorded under the plain name, so a type made earlier is found
    // without the search below.
    if (Traits* found = DomainLookup::lookupClassInPoolCached(pool, fullName, genericInstanceTraits->ns()))
        return found;
    // Vector.<*>'s class traits, which carry its display name.
    Traits* objectInstanceTraits = core->builtinTraits().instanceTraits(BuiltinType::VectorObject);
    // Instance traits give no way back to their class here, so the pool is searched for the class
    // that points to them. Empty entries are skipped. If the generic type's pool does not hold
    // that class, the answer is null and nothing is created.
    for (int32_t i = 0; i < pool->classCount(); ++i) {
        Traits* classTraits = pool->classAt(i);
        if (classTraits && classTraits->instanceTraits() == objectInstanceTraits)
            return vectorClassTraits(genericInstanceTraits, classTraits, elementTraits, fullName)->instanceTraits();
    }
    return nullptr;
}

Traits* aotVectorClassOf(Traits* elementTraits, Namespace* ns)
{
    String* name = makeVectorTypeName(elementTraits->core(), elementTraits);
    // Searches the element type's own pool, unlike the functions above, which use the pool of the
    // generic type. The result is passed on as found, so callers must expect null.
    return DomainLookup::lookupClassInPoolCached(elementTraits->pool(), name, ns);
}

} // namespace razuvez
