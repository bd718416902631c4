// The script half of zephyl.net::XMLSocket: a Socket of its own made at
// construction, whose connect, close, timeout and connected it forwards
// (null-reference error 1009 without one), whose events it sends on as its
// own, and whose data it cuts into messages; send writes a value's text and
// a zero byte.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/SocketObject.h"
#include "api/net/XMLSocketObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

// The TypeError code for sending undefined; null has its own code, 1009.
constexpr int32_t kErrUndefinedObject = 1010;

Atom text(razuvez::CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

// The internal socket, or TypeError 1009 without one.
Atom socketOf(razuvez::CompiledFrame& frame, XMLSocketObject* self)
{
    // Raised before any property of the socket is touched, so connect, close, send, timeout and
    // connected all fail in the same way without a socket.
    if (!self->internalSocket())
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, XMLSocketObject::kErrNullObject);
    return self->internalSocket()->toAtom();
}

// Goes through script's own addEventListener.
void listenOnSocket(razuvez::CompiledFrame& frame, Atom socket, const char* type, razuvez::VmObject* listener)
{
    // The last three arguments are no capture, priority 0 and no weak reference. The strong
    // reference matters: the bound methods made by the constructor are stored nowhere else here,
    // so a weak one could be collected.
    frame.callProperty(frame.publicName("addEventListener"), socket, text(frame, type), listener->toAtom(),
                       razuvez::falseAtom, razuvez::intAtom(0), razuvez::falseAtom);
}

// The order counts. The superclass constructor sets up self as a dispatcher first, then the socket
// is made and stored, and the listeners come last because their handlers use both.
Atom xmlSocketInstanceInit(XMLSocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    razuvez::VmObject* socketClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_net_Socket);
    // Host and port go to the Socket constructor as they came, a null host included.
    const Atom socket = frame.construct(socketClass->toAtom(), host ? host->toAtom() : razuvez::nullObjectAtom,
                                        razuvez::intAtom(port));
    self->setInternalSocket(static_cast<SocketObject*>(razuvez::atomObject(socket)));
    // A bound method carries self as its receiver, so the socket can call it without knowing this
    // object. One is enough for the four event types below.
    razuvez::VmObject* reflect = boundMethod(frame.toplevel(), classes::zephyl_net_XMLSocket,
                                             methods::zephyl_net_XMLSocket_private_reflectEvent, self->toAtom());
    for (const char* type : {"close", "connect", "ioError", "securityError"})
        listenOnSocket(frame, socket, type, reflect);
    // Incoming data is not passed on as "socketData". It starts a scan instead, which raises
    // "data" once for each whole message.
    listenOnSocket(frame, socket, "socketData",
                   boundMethod(frame.toplevel(), classes::zephyl_net_XMLSocket,
                               methods::zephyl_net_XMLSocket_private_scanAndSendEvent, self->toAtom()));
    return razuvez::undefinedAtom;
}

Atom xmlSocketConnect(XMLSocketObject* self, razuvez::String* host, int32_t port, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Called by public name on the socket object, so the Socket's script-visible connect does the
    // work and its errors reach the caller.
    frame.callProperty(frame.publicName("connect"), socketOf(frame, self),
                       host ? host->toAtom() : razuvez::nullObjectAtom, razuvez::intAtom(port));
    return razuvez::undefinedAtom;
}

Atom xmlSocketClose(XMLSocketObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("close"), socketOf(frame, self));
    return razuvez::undefinedAtom;
}

int32_t xmlSocketTimeoutGet(XMLSocketObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The property comes back as an untyped atom and is converted to the declared return type.
    return frame.toInt32(frame.getProperty(frame.publicName("timeout"), socketOf(frame, self)));
}

Atom xmlSocketTimeoutSet(XMLSocketObject* self, int32_t value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("timeout"), socketOf(frame, self), razuvez::intAtom(value));
    return razuvez::undefinedAtom;
}

bool xmlSocketConnected(XMLSocketObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toBoolean(frame.getProperty(frame.publicName("connected"), socketOf(frame, self)));
}

// An XML value goes as its XML text, anything else as its string, then a
// zero byte ends the message.
Atom xmlSocketSend(XMLSocketObject* self, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Null and undefined are tested apart because they raise different codes, and both before the
    // socket is looked up: sending undefined without a socket gives 1010, not 1009.
    if (razuvez::isNull(value))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, XMLSocketObject::kErrNullObject);
    if (value == razuvez::undefinedAtom)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrUndefinedObject);
    const Atom socket = socketOf(frame, self);
    // XML needs toXMLString because toString on an element with simple content drops the tags:
    // <a>hi</a> would be sent as "hi". The text is made before anything is written, so a toString
    // that throws leaves no partial message in the socket.
    const Atom message = razuvez::XmlObject::fromAtom(value)
                             ? frame.callProperty(frame.publicName("toXMLString"), value)
                             : frame.callProperty(frame.publicName("toString"), value);
    // Writes the UTF-8 bytes without a length prefix, as the zero byte alone marks the end: "hi"
    // goes out as 68 69 00.
    frame.callProperty(frame.publicName("writeUTFBytes"), socket, message);
    frame.callProperty(frame.publicName("writeByte"), socket, razuvez::intAtom(0));
    // Writes gather in the socket's buffer, and flush sends the text and its zero byte on their
    // way.
    frame.callProperty(frame.publicName("flush"), socket);
    return razuvez::undefinedAtom;
}

// Runs as the listener for "close", "connect", "ioError" and "securityError", and raises the event
// again on self through the public dispatchEvent, so an override in a subclass sees it.
Atom xmlSocketReflectEvent(XMLSocketObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(),
                       event ? event->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// The event only signals that bytes are waiting. Its contents are ignored, since the scan reads
// from the socket directly.
Atom xmlSocketScanAndSendEvent(XMLSocketObject* self, razuvez::VmObject*, razuvez::MethodEnv*)
{
    self->scanAndSendEvents();
    return razuvez::undefinedAtom;
}

// The two private methods need entries like the public ones, because the constructor binds them by
// method index. The class binding creates instances through createInstance, which makes the
// XMLSocketObject type of self hold in these functions.
const ApiBindings kXMLSocketBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_XMLSocket>>(methods::XMLSocket_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_XMLSocket_cinit),
        compiled<&xmlSocketInstanceInit>(methods::zephyl_net_XMLSocket_iinit),
        compiled<&xmlSocketConnect>(methods::zephyl_net_XMLSocket_connect),
        compiled<&xmlSocketSend>(methods::zephyl_net_XMLSocket_send),
        compiled<&xmlSocketClose>(methods::zephyl_net_XMLSocket_close),
        compiled<&xmlSocketTimeoutGet>(methods::zephyl_net_XMLSocket_timeout_get),
        compiled<&xmlSocketTimeoutSet>(methods::zephyl_net_XMLSocket_timeout_set),
        compiled<&xmlSocketConnected>(methods::zephyl_net_XMLSocket_connected_get),
        compiled<&xmlSocketReflectEvent>(methods::zephyl_net_XMLSocket_private_reflectEvent),
        compiled<&xmlSocketScanAndSendEvent>(methods::zephyl_net_XMLSocket_private_scanAndSendEvent),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&XMLSocketObject::createInstance>,
                                       razuvez::ClassClosure, XMLSocketObject>(classes::zephyl_net_XMLSocket),
    }};

} // namespace

} // namespace coreplayer::api
