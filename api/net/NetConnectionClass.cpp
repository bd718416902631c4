/*
 * Creates the script class object, connects it to the native instance type and keeps one default
 * encoding per class object, which NetConnectionObject copies into each new instance.
 */
#include "api/net/NetConnectionClass.h"

#include "api/ApiIndices.h"
#include "api/net/NetConnectionObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

NetConnectionClass::NetConnectionClass(razuvez::DispatchTable* classTable) : ClassClosure(classTable) {}

razuvez::ClassClosure* NetConnectionClass::createClass(razuvez::DispatchTable* classTable)
{
    // Makes instances of this class come from NetConnectionObject's own factory.
    classTable->instanceTable()->setInstanceFactory(&NetConnectionObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    // The class's traits may need more room than the C++ object has, so the difference is
    // allocated behind it.
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(NetConnectionClass))
        NetConnectionClass(classTable);
    classObject->createPrototype();
    return classObject;
}

NetConnectionClass* NetConnectionClass::of(razuvez::Toplevel* toplevel)
{
    // The cast relies on createClass having made this class object.
    return static_cast<NetConnectionClass*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_net_NetConnection));
}

uint32_t NetConnectionClass::defaultObjectEncodingGet(NetConnectionClass* self, razuvez::MethodEnv*)
{
    return self->m_defaultObjectEncoding;
}

void NetConnectionClass::defaultObjectEncodingSet(NetConnectionClass* self, uint32_t version, razuvez::MethodEnv*)
{
    self->m_defaultObjectEncoding = version;
}

} // namespace coreplayer::api
