#include "api/net/DatagramSocketObject.h"

#include <cstring>
#include <string>

#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrApplicationOnly = 3205;
constexpr int32_t kErrNullParameter = 2007;

// The UTF-8 form of a script text while it lives; null stays null.
class Utf8Text {
public:
    explicit Utf8Text(razuvez::String* text) : m_view(text), m_null(text == nullptr) {}
    const char* get() const { return m_null ? nullptr : m_view.c_str(); }

private:
    razuvez::StringUtf8View m_view;
    bool m_null;
};

PlayerVmCore* coreOf(razuvez::VmObject* object) { return PlayerToplevel::from(object->toplevel())->playerCore(); }

razuvez::String* scriptText(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8CString(text.c_str());
}

} // namespace

DatagramSocketObject::DatagramSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate),
      m_core(std::make_unique<DatagramSocketCore>(*coreOf(this)->player(), static_cast<DatagramSocketEvents&>(*this)))
{
}

DatagramSocketObject::~DatagramSocketObject()
{
    // An object under destruction hears nothing more: no "close" for it.
    m_going = true;
    m_core.reset();
}

razuvez::VmObject* DatagramSocketObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        DatagramSocketObject(table, classObject->prototype());
}

void DatagramSocketObject::raise(const DatagramFault& fault, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    switch (fault.kind) {
    case DatagramFault::kNone:
        return;
    case DatagramFault::kIOError:
        toplevel->throwIOError(fault.id);
    case DatagramFault::kRangeError:
        toplevel->throwRangeError(fault.id);
    case DatagramFault::kArgumentError:
        toplevel->throwArgumentError(fault.id);
    case DatagramFault::kIllegalOperation:
        toplevel->throwIllegalOperationError(fault.id);
    }
}

void DatagramSocketObject::checkSandbox(razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    SecurityContext* context = toplevel->currentSecurityContext();
    const int32_t sandbox = context ? context->sandboxType() : -1;
    if (sandbox == kSandboxApplication || sandbox == kSandboxLocalTrusted)
        return;
    env->core()->throwErrorWithClass(toplevel->builtinClass(PlayerToplevel::kSecurityErrorClass), kErrApplicationOnly);
}

bool DatagramSocketObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player()->versions().apiVersion
           > kLastApiVersionWithoutDatagrams;
}

void DatagramSocketObject::bind(DatagramSocketObject* self, int32_t port, razuvez::String* address,
                                razuvez::MethodEnv* env)
{
    DatagramFault fault;
    {
        const Utf8Text text(address);
        fault = self->m_core->bind(port, text.get());
    }
    raise(fault, env);
}

void DatagramSocketObject::connect(DatagramSocketObject* self, razuvez::String* address, int32_t port,
                                   razuvez::MethodEnv* env)
{
    DatagramFault fault;
    {
        const Utf8Text text(address);
        fault = self->m_core->connect(text.get(), port);
    }
    raise(fault, env);
}

void DatagramSocketObject::receive(DatagramSocketObject* self, razuvez::MethodEnv* env)
{
    raise(self->m_core->receive(), env);
}

void DatagramSocketObject::close(DatagramSocketObject* self, razuvez::MethodEnv* env)
{
    raise(self->m_core->close(), env);
}

void DatagramSocketObject::send(DatagramSocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset,
                                uint32_t length, razuvez::String* address, int32_t port, razuvez::MethodEnv* env)
{
    if (!bytes)
        env->toplevel()->throwTypeErrorName(kErrNullParameter, "bytes");
    DatagramFault fault;
    {
        razuvez::ByteArray& array = bytes->byteArray();
        const Utf8Text text(address);
        fault = self->m_core->send(array.length() ? array.dataPointer() : nullptr, array.length(), offset, length,
                                   text.get(), port);
    }
    raise(fault, env);
}

bool DatagramSocketObject::connected(DatagramSocketObject* self, razuvez::MethodEnv*)
{
    return self->m_core->connected();
}

bool DatagramSocketObject::bound(DatagramSocketObject* self, razuvez::MethodEnv*) { return self->m_core->bound(); }

razuvez::String* DatagramSocketObject::localAddress(DatagramSocketObject* self, razuvez::MethodEnv* env)
{
    std::string text;
    int32_t port = 0;
    return self->m_core->localAddress(text, port) ? scriptText(env, text) : nullptr;
}

int32_t DatagramSocketObject::localPort(DatagramSocketObject* self, razuvez::MethodEnv*)
{
    std::string text;
    int32_t port = 0;
    return self->m_core->localAddress(text, port) ? port : 0;
}

razuvez::String* DatagramSocketObject::remoteAddress(DatagramSocketObject* self, razuvez::MethodEnv* env)
{
    std::string text;
    int32_t port = 0;
    return self->m_core->remoteAddress(text, port) ? scriptText(env, text) : nullptr;
}

int32_t DatagramSocketObject::remotePort(DatagramSocketObject* self, razuvez::MethodEnv*)
{
    std::string text;
    int32_t port = 0;
    return self->m_core->remoteAddress(text, port) ? port : 0;
}

void DatagramSocketObject::datagramArrived(const uint8_t* data, int32_t length, const DatagramEnds& ends)
{
    PlayerVmCore* core = coreOf(this);
    razuvez::String* type = core->internCString("data");
    if (m_going || !hasListenersFor(type, false))
        return;
    razuvez::Toplevel* top = toplevel();
    auto* bytesClass =
        static_cast<razuvez::ClassClosure*>(top->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(bytesClass->constructObject());
    bytes->byteArray().setLength(uint32_t(length));
    std::memcpy(bytes->byteArray().dataPointer(), data, size_t(length));
    bytes->byteArray().setPosition(0);
    EventRaising::dispatchDatagramSocketDataEvent(
        this, type, false, false, core->newStringFromUtf8CString(ends.sourceAddress.c_str()), ends.sourcePort,
        core->newStringFromUtf8CString(ends.destinationAddress.c_str()), ends.destinationPort, bytes->toAtom());
}

void DatagramSocketObject::errorArrived(int32_t errorId)
{
    if (!m_going)
        EventRaising::dispatchIOErrorEventWithUrl(this, coreOf(this)->internCString("ioError"), false, false, errorId,
                                                  nullptr);
}

void DatagramSocketObject::socketClosed()
{
    if (!m_going)
        EventRaising::dispatchSimpleEvent(this, coreOf(this)->internCString("close"), false, false);
}

} // namespace coreplayer::api
