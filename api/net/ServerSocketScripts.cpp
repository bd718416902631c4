// The script half of zephyl.net::ServerSocket: the constructor's sandbox
// check, and bind, listen, close, bound and listening over the natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/ServerSocketObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

Atom serverSocketInstanceInit(ServerSocketObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    self->construct(env);
    return razuvez::undefinedAtom;
}

Atom serverSocketBind(ServerSocketObject* self, int32_t port, razuvez::String* host, razuvez::MethodEnv* env)
{
    ServerSocketObject::internalBind(self, port, host, env);
    return razuvez::undefinedAtom;
}

Atom serverSocketListen(ServerSocketObject* self, int32_t backlog, razuvez::MethodEnv* env)
{
    ServerSocketObject::internalListen(self, backlog, env);
    return razuvez::undefinedAtom;
}

Atom serverSocketClose(ServerSocketObject* self, razuvez::MethodEnv* env)
{
    ServerSocketObject::internalClose(self, env);
    return razuvez::undefinedAtom;
}

const ApiBindings kServerSocketBindings{
    {
        native<&ServerSocketObject::isSupported>(methods::zephyl_net_ServerSocket_static_isSupported_get),
        native<&ServerSocketObject::internalBind>(methods::zephyl_net_ServerSocket_private_internalBind),
        native<&ServerSocketObject::internalListen>(methods::zephyl_net_ServerSocket_private_internalListen),
        native<&ServerSocketObject::internalClose>(methods::zephyl_net_ServerSocket_private_internalClose),
        native<&ServerSocketObject::internalListening>(methods::zephyl_net_ServerSocket_private_internalListening),
        native<&ServerSocketObject::internalBound>(methods::zephyl_net_ServerSocket_private_internalBound),
        native<&ServerSocketObject::localAddress>(methods::zephyl_net_ServerSocket_localAddress_get),
        native<&ServerSocketObject::localPort>(methods::zephyl_net_ServerSocket_localPort_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_ServerSocket>>(methods::ServerSocket_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_ServerSocket_cinit),
        compiled<&serverSocketInstanceInit>(methods::zephyl_net_ServerSocket_iinit),
        compiled<&serverSocketBind>(methods::zephyl_net_ServerSocket_bind),
        compiled<&serverSocketListen>(methods::zephyl_net_ServerSocket_listen),
        compiled<&serverSocketClose>(methods::zephyl_net_ServerSocket_close),
        compiled<&ServerSocketObject::internalBound>(methods::zephyl_net_ServerSocket_bound_get),
        compiled<&ServerSocketObject::internalListening>(methods::zephyl_net_ServerSocket_listening_get),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&ServerSocketObject::createInstance>,
                                       razuvez::ClassClosure, ServerSocketObject>(classes::zephyl_net_ServerSocket),
    }};

} // namespace

} // namespace coreplayer::api
