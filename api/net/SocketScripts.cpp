// The script half of zephyl.net::Socket: the connect time-out kept by a
// Timer of the socket's own (20000 ms unless set, never below 250), the
// security error the time-out sends, and the bindings of the natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/SocketObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

Atom text(razuvez::CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

Atom timerOf(SocketObject* self) { return self->timeoutTimer()->toAtom(); }

void callTimer(razuvez::CompiledFrame& frame, SocketObject* self, const char* method)
{
    frame.callProperty(frame.publicName(method), timerOf(self));
}

Atom socketInit(SocketObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (self->timeoutTimer())
        return razuvez::undefinedAtom;
    self->setTimeoutMs(SocketObject::kDefaultTimeoutMs);
    razuvez::VmObject* timerClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_utils_Timer);
    const Atom timer = frame.construct(timerClass->toAtom(), frame.core()->atomFromDouble(self->timeoutMs()), razuvez::intAtom(0));
    self->setTimeoutTimer(razuvez::atomObject(timer));
    razuvez::VmObject* onTimeout =
        boundMethod(frame.toplevel(), classes::zephyl_net_Socket, methods::zephyl_net_Socket_private_onTimeout, self->toAtom());
    frame.callProperty(frame.publicName("addEventListener"), timer, text(frame, "timer"), onTimeout->toAtom(),
                       razuvez::falseAtom, razuvez::intAtom(0), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

Atom socketConnect(SocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    socketInit(self, env);
    razuvez::VmObject* eventClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_SecurityErrorEvent);
    razuvez::String* message = SocketObject::internalGetSecurityErrorMessage(self, host, port, env);
    const Atom event = frame.construct(eventClass->toAtom(), text(frame, "securityError"), razuvez::falseAtom,
                                       razuvez::falseAtom, message->toAtom());
    self->setTimeoutEvent(razuvez::atomObject(event));
    callTimer(frame, self, "reset");
    frame.setProperty(frame.publicName("delay"), timerOf(self), frame.core()->atomFromDouble(self->timeoutMs()));
    callTimer(frame, self, "start");
    SocketObject::internalConnect(self, host, port, env);
    return razuvez::undefinedAtom;
}

Atom socketInstanceInit(SocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    socketInit(self, env);
    if (host) {
        razuvez::CompiledFrame frame(env);
        frame.callProperty(frame.publicName("connect"), self->toAtom(), host->toAtom(), razuvez::intAtom(port));
    }
    return razuvez::undefinedAtom;
}

Atom socketClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("MIN_TIMEOUT"), self->toAtom(), razuvez::intAtom(int32_t(SocketObject::kMinTimeoutMs)));
    return razuvez::undefinedAtom;
}

uint32_t socketTimeoutGet(SocketObject* self, razuvez::MethodEnv*) { return self->timeoutMs(); }

Atom socketTimeoutSet(SocketObject* self, uint32_t value, razuvez::MethodEnv*)
{
    self->setTimeoutMs(value < SocketObject::kMinTimeoutMs ? SocketObject::kMinTimeoutMs : value);
    return razuvez::undefinedAtom;
}

// Content made for the newer runtime hears the time-out as an I/O error;
// older content the prepared security error, unless it connected cleanly.
Atom socketOnTimeout(SocketObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    callTimer(frame, self, "stop");
    if (SocketObject::wasCalledByAppContent(self, frame.core()->internCString("vyr2.0"), env)) {
        SocketObject::internalOnError(self, env);
        return razuvez::undefinedAtom;
    }
    if (SocketObject::didFailureOccur(self, env) || !SocketObject::connected(self, env))
        frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(), self->timeoutEvent()->toAtom());
    return razuvez::undefinedAtom;
}

Atom socketClose(SocketObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    socketInit(self, env);
    callTimer(frame, self, "stop");
    callTimer(frame, self, "reset");
    SocketObject::internalClose(self, env);
    return razuvez::undefinedAtom;
}

const ApiBindings kSocketBindings{
    {
        native<&SocketObject::internalConnect>(methods::zephyl_net_Socket_private_internalConnect),
        native<&SocketObject::internalClose>(methods::zephyl_net_Socket_private_internalClose),
        native<&SocketObject::internalOnError>(methods::zephyl_net_Socket_private_internalOnError),
        native<&SocketObject::didFailureOccur>(methods::zephyl_net_Socket_private_didFailureOccur),
        native<&SocketObject::wasCalledByAppContent>(methods::zephyl_net_Socket_private_wasCalledByAppContent),
        native<&SocketObject::internalGetSecurityErrorMessage>(
            methods::zephyl_net_Socket_private_internalGetSecurityErrorMessage),
        native<&SocketObject::connected>(methods::zephyl_net_Socket_connected_get),
        native<&SocketObject::bytesAvailable>(methods::zephyl_net_Socket_bytesAvailable_get),
        native<&SocketObject::bytesPending>(methods::zephyl_net_Socket_bytesPending_get),
        native<&SocketObject::flush>(methods::zephyl_net_Socket_flush),
        native<&SocketObject::localAddress>(methods::zephyl_net_Socket_localAddress_get),
        native<&SocketObject::localPort>(methods::zephyl_net_Socket_localPort_get),
        native<&SocketObject::remoteAddress>(methods::zephyl_net_Socket_remoteAddress_get),
        native<&SocketObject::remotePort>(methods::zephyl_net_Socket_remotePort_get),
        native<&SocketObject::readBytes>(methods::zephyl_net_Socket_readBytes),
        native<&SocketObject::readBoolean>(methods::zephyl_net_Socket_readBoolean),
        native<&SocketObject::readByte>(methods::zephyl_net_Socket_readByte),
        native<&SocketObject::readUnsignedByte>(methods::zephyl_net_Socket_readUnsignedByte),
        native<&SocketObject::readShort>(methods::zephyl_net_Socket_readShort),
        native<&SocketObject::readUnsignedShort>(methods::zephyl_net_Socket_readUnsignedShort),
        native<&SocketObject::readInt>(methods::zephyl_net_Socket_readInt),
        native<&SocketObject::readUnsignedInt>(methods::zephyl_net_Socket_readUnsignedInt),
        native<&SocketObject::readFloat>(methods::zephyl_net_Socket_readFloat),
        native<&SocketObject::readDouble>(methods::zephyl_net_Socket_readDouble),
        native<&SocketObject::readMultiByte>(methods::zephyl_net_Socket_readMultiByte),
        native<&SocketObject::readUTF>(methods::zephyl_net_Socket_readUTF),
        native<&SocketObject::readUTFBytes>(methods::zephyl_net_Socket_readUTFBytes),
        native<&SocketObject::readObject>(methods::zephyl_net_Socket_readObject),
        native<&SocketObject::writeBytes>(methods::zephyl_net_Socket_writeBytes),
        native<&SocketObject::writeBoolean>(methods::zephyl_net_Socket_writeBoolean),
        native<&SocketObject::writeByte>(methods::zephyl_net_Socket_writeByte),
        native<&SocketObject::writeShort>(methods::zephyl_net_Socket_writeShort),
        native<&SocketObject::writeInt>(methods::zephyl_net_Socket_writeInt),
        native<&SocketObject::writeUnsignedInt>(methods::zephyl_net_Socket_writeUnsignedInt),
        native<&SocketObject::writeFloat>(methods::zephyl_net_Socket_writeFloat),
        native<&SocketObject::writeDouble>(methods::zephyl_net_Socket_writeDouble),
        native<&SocketObject::writeMultiByte>(methods::zephyl_net_Socket_writeMultiByte),
        native<&SocketObject::writeUTF>(methods::zephyl_net_Socket_writeUTF),
        native<&SocketObject::writeUTFBytes>(methods::zephyl_net_Socket_writeUTFBytes),
        native<&SocketObject::writeObject>(methods::zephyl_net_Socket_writeObject),
        native<&SocketObject::objectEncodingGet>(methods::zephyl_net_Socket_objectEncoding_get),
        native<&SocketObject::objectEncodingSet>(methods::zephyl_net_Socket_objectEncoding_set),
        native<&SocketObject::endianGet>(methods::zephyl_net_Socket_endian_get),
        native<&SocketObject::endianSet>(methods::zephyl_net_Socket_endian_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_Socket>>(methods::Socket_as_init),
        compiled<&socketClassInit>(methods::zephyl_net_Socket_cinit),
        compiled<&socketInstanceInit>(methods::zephyl_net_Socket_iinit),
        compiled<&socketConnect>(methods::zephyl_net_Socket_connect),
        compiled<&socketClose>(methods::zephyl_net_Socket_close),
        compiled<&socketTimeoutGet>(methods::zephyl_net_Socket_timeout_get),
        compiled<&socketTimeoutSet>(methods::zephyl_net_Socket_timeout_set),
        compiled<&socketInit>(methods::zephyl_net_Socket_private__init),
        compiled<&socketOnTimeout>(methods::zephyl_net_Socket_private_onTimeout),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&SocketObject::createInstance>,
                                       razuvez::ClassClosure, SocketObject>(classes::zephyl_net_Socket),
    }};

} // namespace

} // namespace coreplayer::api
