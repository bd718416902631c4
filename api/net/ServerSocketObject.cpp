/*
 * Implements a script server socket, from binding and listening to handing script a new Socket for
 * each accepted connection. internalBind creates the listener and binds it, internalListen starts
 * its thread, and deliverAccepted wraps each descriptor and raises a connect event. The socket can
 * end through internalClose, through listenerLost when the player cancels the task, or by
 * collection. m_closeEventArmed decides whether an ending owes script a close event, and once
 * closed the object cannot be bound again.
 */
#include "api/net/ServerSocketObject.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/net/RequestErrors.h"
#include "api/net/ServerSocketListener.h"
#include "api/net/SocketObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

CorePlayer& playerOfObject(const razuvez::VmObject* object)
{
    return *PlayerToplevel::from(object->toplevel())->playerCore()->player();
}

[[noreturn]] void raiseOfClass(razuvez::MethodEnv* env, uint32_t errorClass, int32_t id)
{
    RequestErrors::Refusal refusal;
    refusal.id = id;
    refusal.errorClass = errorClass;
    RequestErrors::raise(env, refusal);
}

} // namespace

ServerSocketObject::ServerSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Collected: no event, the listener left to the player.
ServerSocketObject::~ServerSocketObject()
{
    // Disarmed and detached, so nothing calls back into an object that is going away.
    m_closeEventArmed = false;
    dropListener();
}

razuvez::VmObject* ServerSocketObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ServerSocketObject(table, classObject->prototype());
}

bool ServerSocketObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    // The context is kept for as long as the socket lives, since deliverAccepted enters it for
    // each connection.
    gc->markReference(m_creationContext);
    return false;
}

void ServerSocketObject::construct(razuvez::MethodEnv* env)
{
    PlayerCodeContext* creator = PlayerCodeContext::from(env->core()->findCodeContext());
    // A code context is no counted object: a plain barrier.
    TVgc::GC::writeBarrier(gc(), this, &m_creationContext, creator);
    const SecurityContext* caller = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    // With no security context the sandbox is -1, which matches neither permitted type, so the
    // constructor raises a security error.
    const int32_t sandbox = caller ? caller->sandboxType() : -1;
    if (sandbox != kSandboxApplication && sandbox != kSandboxRuntime)
        raiseOfClass(env, PlayerToplevel::kSecurityErrorClass, kErrApplicationOnly);
}

bool ServerSocketObject::isSupported(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player()->versions().apiVersion >= kFirstApiVersion;
}

// Only an address literal binds: a name is not resolved.
void ServerSocketObject::internalBind(ServerSocketObject* self, int32_t port, razuvez::String* host,
                                      razuvez::MethodEnv* env)
{
    // Binding works once: a second bind, or a bind after close, is an IOError.
    if (self->m_bound || self->m_closed || self->m_listener)
        env->toplevel()->throwIOError(kErrInvalidSocket);
    // 65535 passes and 65536 is a RangeError.
    if (port >= 65536)
        raiseOfClass(env, razuvez::Toplevel::kRangeErrorClass, kErrBadPort);
    AddressInfoHolder addresses;
    bool resolved = false;
    {
        const razuvez::StringUtf8View text(host && host->length() > 0 ? host : env->core()->internCString("0.0.0.0"));
        resolved = addresses.resolve(text.c_str(), port, AI_NUMERICHOST, AF_UNSPEC, SOCK_STREAM, IPPROTO_TCP) != nullptr;
    }
    if (!resolved) {
        // Released by hand before the throw, as on the bind failure path, so nothing is held when
        // the call is left by an error.
        addresses.clear();
        env->toplevel()->throwArgumentError(kErrBadHost);
    }
    CorePlayer& player = playerOfObject(self);
    self->m_listener = new ServerSocketListener(player.globals()->asyncTasks(), &player, self);
    self->m_closeEventArmed = true;
    const bool bound = self->m_listener->socket().bindTo(addresses.first());
    addresses.clear();
    if (!bound) {
        // A failed bind is reported by the IOError alone, so the close event is disarmed before
        // the listener is dropped.
        self->m_closeEventArmed = false;
        self->dropListener();
        env->toplevel()->throwIOError(kErrInvalidSocket);
    }
    self->m_bound = true;
}

// Needs a successful bind first, then a backlog of zero or more. The result tells whether the
// accepting thread started, not whether the system accepted the listen call.
bool ServerSocketObject::internalListen(ServerSocketObject* self, int32_t backlog, razuvez::MethodEnv* env)
{
    if (!self->m_bound)
        env->toplevel()->throwIOError(kErrInvalidSocket);
    if (backlog < 0)
        env->toplevel()->throwRangeError(kErrBadBacklog);
    if (!self->m_listener)
        env->toplevel()->throwIOError(kErrInvalidSocket);
    const bool running = self->m_listener->startListening(backlog);
    self->m_listening = true;
    return running;
}

void ServerSocketObject::internalClose(ServerSocketObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_listener)
        env->toplevel()->throwIOError(kErrInvalidSocket);
    // A close that script asks for raises no close event, so the flag is cleared before shutdown
    // reaches dispatchOwedClose.
    self->m_closeEventArmed = false;
    self->shutdown();
}

razuvez::String* ServerSocketObject::localAddress(ServerSocketObject* self, razuvez::MethodEnv* env)
{
    std::string text;
    // Without a listener the address is null; with one whose address cannot be read it is an empty
    // string.
    if (!self->m_listener || !self->m_listener->socket().localAddressText(text))
        return self->m_listener ? env->core()->internCString("") : nullptr;
    return env->core()->newStringFromUtf8CString(text.c_str());
}

int32_t ServerSocketObject::localPort(ServerSocketObject* self, razuvez::MethodEnv*)
{
    return self->m_listener ? self->m_listener->socket().localPort() : 0;
}

// ---- The listener's end ---------------------------------------------------------------

void ServerSocketObject::dropListener()
{
    ServerSocketListener* listener = m_listener;
    // Detached from this object before the listener is touched, so a nested call finds nothing
    // left to drop.
    m_listener = nullptr;
    if (listener) {
        // The owner is cleared before cancel, because onCancel would otherwise call listenerLost
        // on this object. Closing the socket here also happens before the task is told to end.
        listener->clearOwner();
        listener->socket().close();
        if (!listener->cancelled())
            listener->cancel();
    }
}

void ServerSocketObject::dispatchOwedClose(const CorePlayer* player)
{
    // No event is raised while the player is stopping or when there is no player; the flag then
    // stays armed.
    if (!m_closeEventArmed || !player || player->stopping())
        return;
    // Disarmed before the dispatch, so a listener that closes the socket again cannot cause a
    // second event.
    m_closeEventArmed = false;
    EventRaising::dispatchSimpleEvent(this, toplevel()->core()->internCString("close"), false, false);
}

void ServerSocketObject::shutdown()
{
    if (m_listener) {
        dropListener();
        dispatchOwedClose(&playerOfObject(this));
    }
    m_listening = false;
    m_bound = false;
    m_closed = true;
    m_closeEventArmed = false;
}

void ServerSocketObject::listenerLost(ServerSocketListener* listener)
{
    // Ignores a listener that is no longer the current one.
    if (m_listener != listener)
        return;
    m_listener = nullptr;
    m_listening = false;
    m_bound = false;
    m_closed = true;
    // The state is already closed when script hears the event. The listener's owner() is the
    // player here, not this socket.
    dispatchOwedClose(listener->owner());
}

// Takes over the descriptor: it is closed if there is no creation context, otherwise the new
// Socket adopts it.
void ServerSocketObject::deliverAccepted(int fd)
{
    if (!m_creationContext) {
        ::close(fd);
        return;
    }
    PlayerToplevel* top = PlayerToplevel::from(toplevel());
    // The Socket is constructed, and the event dispatched, in the context the server socket was
    // created in, as no script of its own is running when a connection arrives.
    CodeContextScope scope(toplevel()->core(), m_creationContext);
    razuvez::VmObject* socketClass = top->apiClass(classes::zephyl_net_Socket);
    razuvez::Atom argv[1] = {socketClass->toAtom()};
    auto* socket = static_cast<SocketObject*>(razuvez::atomObject(socketClass->construct(0, argv)));
    // Adopted before the event goes out, so a connect listener receives a Socket that already has
    // its connection.
    socket->adoptAccepted(fd);
    EventRaising::dispatchServerSocketConnectEvent(this, toplevel()->core()->internCString("connect"), false, false,
                                                   socket->toAtom());
}

} // namespace coreplayer::api
