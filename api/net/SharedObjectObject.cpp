#include "api/net/SharedObjectObject.h"

#include <limits>

#include "api/net/NetConnectionClass.h"
#include "api/net/NetConnectionObject.h"
#include "api/net/ScriptSharedObjectCore.h"
#include "api/net/SharedObjectClass.h"
#include "api/net/StringDataOutput.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerAmf0Writer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectStore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

using razuvez::Atom;

SharedObjectObject::SharedObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

SharedObjectObject::~SharedObjectObject()
{
    // The store closed every core whose object died while its data could
    // still be read; one left here has nothing it could write.
    delete m_core;
    razuvez::clearAtomSlot(&m_data);
    razuvez::clearAtomSlot(&m_client);
    razuvez::clearAtomSlot(&m_syncList);
}

void SharedObjectObject::attachCore(ScriptSharedObjectCore* core)
{
    if (core && !m_core)
        incrementRef();
    m_core = core;
}

void SharedObjectObject::forgetCore()
{
    if (!m_core)
        return;
    m_core = nullptr;
    // A sweep frees the object anyway; outside one its count falls back so
    // that a reap may free it again.
    if (!TVgc::GC::collectorOf(this)->isSweeping())
        decrementRef();
}

razuvez::VmObject* SharedObjectObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    auto* object = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SharedObjectObject(table, classObject->prototype());
    object->m_objectEncoding = SharedObjectClass::of(classObject->toplevel())->defaultEncoding();
    return object;
}

bool SharedObjectObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markAtom(m_data);
    gc->markAtom(m_client);
    gc->markAtom(m_syncList);
    return false;
}

razuvez::VmObject* SharedObjectObject::dataObject() const
{
    return razuvez::isObjectAtom(m_data) && !razuvez::isNull(m_data) ? razuvez::atomObject(m_data) : nullptr;
}

void SharedObjectObject::replaceData()
{
    razuvez::VmObject* objectClass = toplevel()->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom made = objectClass->construct(0, argv);
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(this), this, &m_data, made);
}

uint32_t SharedObjectObject::encoding() const
{
    if (!m_core || m_core->isLocal())
        return m_objectEncoding;
    const SharedObjectConnection* connection = m_core->connection();
    return connection ? connection->objectEncoding() : NetConnectionClass::of(toplevel())->defaultEncoding();
}

Atom SharedObjectObject::clientOrSelf() const
{
    return razuvez::isNull(m_client) ? toAtom() : m_client;
}

razuvez::ArrayObject* SharedObjectObject::syncList() const
{
    return razuvez::isNull(m_syncList) ? nullptr : static_cast<razuvez::ArrayObject*>(razuvez::atomObject(m_syncList));
}

void SharedObjectObject::setSyncList(razuvez::ArrayObject* list)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(this), this, &m_syncList,
        list ? list->toAtom() : razuvez::nullObjectAtom);
}

ScriptSharedObjectCore* SharedObjectObject::checkedCore(razuvez::MethodEnv* env)
{
    if (!m_core)
        env->toplevel()->throwError(kErrInvalid);
    return m_core;
}

Atom SharedObjectObject::dataGet(SharedObjectObject* self, razuvez::MethodEnv*)
{
    return self->m_data;
}

razuvez::String* SharedObjectObject::flush(SharedObjectObject* self, int32_t minDiskSpace, razuvez::MethodEnv* env)
{
    SharedObjectClass* sharedObjectClass = SharedObjectClass::of(env->toplevel());
    const bool preventBackup = sharedObjectClass->preventBackupNow(env);
    const bool flushed = self->m_core && self->m_core->flush(false, minDiskSpace < 0 ? 0 : minDiskSpace);
    if (!flushed)
        env->toplevel()->throwError(kErrFlush);
    sharedObjectClass->keepBackupChoice(preventBackup, env);
    return env->core()->internCString("flushed");
}

void SharedObjectObject::clear(SharedObjectObject* self, razuvez::MethodEnv* env)
{
    self->checkedCore(env)->clear();
}

void SharedObjectObject::close(SharedObjectObject* self, razuvez::MethodEnv* env)
{
    ScriptSharedObjectCore* core = self->checkedCore(env);
    if (core->inCallback())
        core->setCloseDeferred(true);
    else
        core->close();
}

uint32_t SharedObjectObject::size(SharedObjectObject* self, razuvez::MethodEnv* env)
{
    return self->checkedCore(env)->size();
}

void SharedObjectObject::setFps(SharedObjectObject* self, double updatesPerSecond, razuvez::MethodEnv* env)
{
    ScriptSharedObjectCore* core = self->checkedCore(env);
    const CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    if (updatesPerSecond < 0)
        core->setSendInterval(player->frameTimer().frameInterval);
    else if (updatesPerSecond == 0)
        core->setSendInterval(std::numeric_limits<double>::infinity());
    else
        core->setSendInterval(1000.0 / updatesPerSecond);
    core->sendPendingChanges(true);
}

void SharedObjectObject::setProperty(SharedObjectObject* self, razuvez::String* propertyName, Atom value,
    razuvez::MethodEnv* env)
{
    if (razuvez::isNull(self->m_data))
        env->toplevel()->throwTypeError(kErrNullObject);
    if (!razuvez::isObjectAtom(self->m_data))
        env->toplevel()->throwTypeError(kErrUndefinedObject);
    razuvez::VmCore* core = env->core();
    const Atom name = propertyName ? propertyName->toAtom() : core->internCString("null")->toAtom();
    razuvez::VmObject* data = razuvez::atomObject(self->m_data);
    if (core->strictEquals(data->getByAtom(name), value) == razuvez::trueAtom)
        return;
    data->setByAtom(name, value);
    setDirty(self, propertyName ? propertyName : core->internCString("null"), env);
}

void SharedObjectObject::setDirty(SharedObjectObject* self, razuvez::String* propertyName, razuvez::MethodEnv* env)
{
    if (!propertyName)
        env->toplevel()->throwTypeErrorName(kErrNullArgument, "propertyName");
    self->checkedCore(env)->noteDataChanged(ScriptSharedObjectCore::utf8Of(propertyName));
}

uint32_t SharedObjectObject::objectEncodingGet(SharedObjectObject* self, razuvez::MethodEnv* env)
{
    self->checkedCore(env);
    return self->encoding();
}

void SharedObjectObject::objectEncodingSet(SharedObjectObject* self, uint32_t version, razuvez::MethodEnv* env)
{
    if (version != 0 && version != 3)
        env->toplevel()->throwArgumentErrorCString(kErrBadValue, "objectEncoding");
    if (!self->checkedCore(env)->isLocal())
        env->toplevel()->throwReferenceErrorOnTraits(kErrReadOnly, env->core()->internCString("objectEncoding"),
            self->traits());
    self->m_objectEncoding = version;
}

Atom SharedObjectObject::clientGet(SharedObjectObject* self, razuvez::MethodEnv*)
{
    return self->clientOrSelf();
}

void SharedObjectObject::clientSet(SharedObjectObject* self, Atom client, razuvez::MethodEnv* env)
{
    if (!razuvez::isObjectAtom(client) || razuvez::isNull(client))
        env->toplevel()->throwTypeError(kErrBadParameter);
    const Atom kept = razuvez::atomObject(client) == self ? razuvez::nullObjectAtom : client;
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_client, kept);
}

void SharedObjectObject::connect(SharedObjectObject* self, Atom connection, razuvez::String* parameters,
    razuvez::MethodEnv* env)
{
    ScriptSharedObjectCore* core = self->checkedCore(env);
    const NetConnectionObject* netConnection = NetConnectionObject::fromAtom(connection);
    SharedObjectConnection* link = netConnection ? netConnection->connection() : nullptr;
    std::optional<std::string> text;
    if (parameters)
        text = ScriptSharedObjectCore::utf8Of(parameters);
    if (!link || !core->connect(*link, text))
        env->toplevel()->throwError(kErrConnect);
}

void SharedObjectObject::send(SharedObjectObject* self, const Atom* arguments, int32_t count, razuvez::MethodEnv* env)
{
    ScriptSharedObjectCore* core = self->checkedCore(env);
    if (!core->connection() || core->closeDeferred())
        return;
    std::string bytes;
    StringDataOutput output(env->toplevel(), bytes);
    PlayerAmf0Writer writer(env->toplevel(), output);
    for (int32_t i = 0; i < count; ++i)
        writer.writeValue(arguments[i]);
    core->sendHandlerCall(bytes);
}

} // namespace coreplayer::api
