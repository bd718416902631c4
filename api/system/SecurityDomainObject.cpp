/*
 * Keeps one script object for each domain record and lets script obtain it only through
 * currentDomain. That native returns the object the caller's record already holds; otherwise it
 * raises a permission flag on the record and constructs the class. The construction comes to
 * createInstance, which takes the flag down again, makes the object and stores it on the record
 * for the next call.
 */
#include "api/system/SecurityDomainObject.h"

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

SecurityDomainRecord* callersRecord(razuvez::Toplevel* toplevel)
{
    return PlayerToplevel::from(toplevel)->currentSecurityContext()->effectiveRecord();
}

// Named as script names the class, not its class object.
[[noreturn]] void refuseConstruction(razuvez::ClassClosure* classObject)
{
    const razuvez::Traits* traits = classObject->instanceTraits();
    const razuvez::Multiname name(traits->ns(), traits->name());
    classObject->toplevel()->throwArgumentErrorArg(razuvez::kErrCannotInstantiate,
                                                   classObject->core()->formatMultiname(&name));
}

} // namespace

SecurityDomainObject::SecurityDomainObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                                           SecurityDomainRecord* record)
    : razuvez::VmObject(dispatchTable, delegate), m_record(record)
{
}

razuvez::VmObject* SecurityDomainObject::createInstance(razuvez::ClassClosure* classObject)
{
    SecurityDomainRecord* record = callersRecord(classObject->toplevel());
    // A plain construction from script finds the flag down and ends here, as does a caller that
    // has no record.
    if (!record || !record->securityDomainCreationAllowed())
        refuseConstruction(classObject);
    // Taken down before the allocation, so one permission yields at most one object.
    record->setSecurityDomainCreationAllowed(false);
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra bytes are the room for script slots behind the C++ part: a total of 48 with a
    // native size of 40 adds 8.
    auto* made = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SecurityDomainObject(table, classObject->prototype(), record);
    record->setSecurityDomainObject(made);
    return made;
}

bool SecurityDomainObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_record);
    return false;
}

razuvez::VmObject* SecurityDomainObject::currentDomain(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    SecurityDomainRecord* record = callersRecord(env->toplevel());
    if (razuvez::VmObject* kept = record ? record->securityDomainObject() : nullptr)
        return kept;
    // Without a record no flag is raised, and the construction below is refused by createInstance.
    if (record)
        record->setSecurityDomainCreationAllowed(true);
    auto* domainClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_system_SecurityDomain));
    return domainClass->constructObject();
}

razuvez::String* SecurityDomainObject::domainID(SecurityDomainObject*, razuvez::MethodEnv*) { return nullptr; }

void SecurityDomainObject::constructImpl(SecurityDomainObject*, razuvez::MethodEnv*) {}

} // namespace coreplayer::api
