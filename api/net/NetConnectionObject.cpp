#include "api/net/NetConnectionObject.h"

#include "api/ApiIndices.h"
#include "api/net/NetConnectionClass.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

NetConnectionObject::NetConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

razuvez::VmObject* NetConnectionObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    auto* object = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        NetConnectionObject(table, classObject->prototype());
    object->m_objectEncoding = NetConnectionClass::of(classObject->toplevel())->defaultEncoding();
    return object;
}

NetConnectionObject* NetConnectionObject::fromAtom(razuvez::Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return nullptr;
    razuvez::VmObject* object = razuvez::atomObject(value);
    const NetConnectionClass* classObject = NetConnectionClass::of(object->toplevel());
    return classObject && object->traits()->isSubtypeOf(classObject->instanceTraits())
               ? static_cast<NetConnectionObject*>(object)
               : nullptr;
}

uint32_t NetConnectionObject::objectEncodingGet(NetConnectionObject* self, razuvez::MethodEnv*)
{
    return self->m_objectEncoding;
}

void NetConnectionObject::objectEncodingSet(NetConnectionObject* self, uint32_t version, razuvez::MethodEnv* env)
{
    if (version != 0 && version != 3)
        env->toplevel()->throwArgumentErrorCString(kErrBadValue, "objectEncoding");
    if (self->m_connection)
        env->toplevel()->throwReferenceErrorOnTraits(kErrReadOnly, env->core()->internCString("objectEncoding"),
            self->traits());
    self->m_objectEncoding = version;
}

} // namespace coreplayer::api
