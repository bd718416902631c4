#pragma once

// The native part of a script ServerSocket: a listening TCP socket of
// application content. Binding resolves a numeric address only; a listener
// task accepts on a thread of its own and each accepted connection becomes
// a connected script Socket in a "connect" event, made in the code context
// that made the server socket. A close by script sends no "close"; losing
// the listener otherwise sends exactly one.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class CorePlayer;
class PlayerCodeContext;
}

namespace coreplayer::api {

class ServerSocketListener;

class ServerSocketObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrInvalidSocket = 2002;
    static constexpr int32_t kErrBadPort = 2003;
    static constexpr int32_t kErrBadHost = 2004;
    static constexpr int32_t kErrBadBacklog = 2006;
    static constexpr int32_t kErrApplicationOnly = 3205;
    static constexpr int32_t kFirstApiVersion = 31;

    ServerSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ServerSocketObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The constructor's part: the creating code's context kept, and
    // SecurityError 3205 outside the application and runtime sandboxes.
    void construct(razuvez::MethodEnv* env);
    // On the player thread.
    void deliverAccepted(int fd);
    // The player cancelled the listener.
    void listenerLost(ServerSocketListener* listener);

    static bool isSupported(razuvez::VmObject* classObject, razuvez::MethodEnv* env);
    static void internalBind(ServerSocketObject* self, int32_t port, razuvez::String* host, razuvez::MethodEnv* env);
    static bool internalListen(ServerSocketObject* self, int32_t backlog, razuvez::MethodEnv* env);
    static void internalClose(ServerSocketObject* self, razuvez::MethodEnv* env);
    static bool internalListening(ServerSocketObject* self, razuvez::MethodEnv* env) { return self->m_listening; }
    static bool internalBound(ServerSocketObject* self, razuvez::MethodEnv* env) { return self->m_bound; }
    static razuvez::String* localAddress(ServerSocketObject* self, razuvez::MethodEnv* env);
    static int32_t localPort(ServerSocketObject* self, razuvez::MethodEnv* env);

private:
    void shutdown();
    void dropListener();
    // Not while the player stops.
    void dispatchOwedClose(const CorePlayer* player);

    ServerSocketListener* m_listener = nullptr;
    PlayerCodeContext* m_creationContext = nullptr;
    bool m_listening = false;
    bool m_bound = false;
    bool m_closed = false;
    bool m_closeEventArmed = true;
};

} // namespace coreplayer::api
