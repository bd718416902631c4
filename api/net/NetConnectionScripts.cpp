// The script half of NetConnection: the constructor, close, call,
// addHeader and the httpIdleTimeout setter, and the bindings of the
// natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/NetConnectionClass.h"
#include "api/net/NetConnectionObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using NC = NetConnectionObject;

constexpr int32_t kErrOutOfBounds = 2006;

razuvez::ArrayObject* newArray(razuvez::MethodEnv* env) { return razuvez::ArrayClass::of(env->toplevel())->newArray(0); }

// invoke(kClose)
Atom close(NC* self, razuvez::MethodEnv* env)
{
    NC::invoke(self, NC::kClose, nullptr, 0, env);
    return razuvez::undefinedAtom;
}

// arguments.unshift(command, responder); invokeWithArgsArray(kCall, arguments)
Atom call(NC* self, razuvez::String* command, razuvez::VmObject* responder, const Atom* rest, int32_t count,
          razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* arguments = newArray(env);
    arguments->setByIndex(0, command ? command->toAtom() : razuvez::nullObjectAtom);
    arguments->setByIndex(1, responder ? responder->toAtom() : razuvez::nullObjectAtom);
    for (int32_t i = 0; i < count; ++i)
        arguments->setByIndex(uint32_t(i) + 2, rest[i]);
    NC::invokeWithArgsArray(self, NC::kCall, arguments, env);
    return razuvez::undefinedAtom;
}

// invokeWithArgsArray(kAddHeader, [operation, mustUnderstand, param])
Atom addHeader(NC* self, razuvez::String* operation, bool mustUnderstand, Atom param, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* arguments = newArray(env);
    arguments->setByIndex(0, operation ? operation->toAtom() : razuvez::nullObjectAtom);
    arguments->setByIndex(1, razuvez::booleanAtom(mustUnderstand));
    arguments->setByIndex(2, param);
    NC::invokeWithArgsArray(self, NC::kAddHeader, arguments, env);
    return razuvez::undefinedAtom;
}

// if (value < 0) throw new RangeError(2006); _SetHTTPIdleTimeout(value)
Atom httpIdleTimeoutSet(NC* self, double value, razuvez::MethodEnv* env)
{
    if (value < 0)
        env->toplevel()->throwRangeError(kErrOutOfBounds);
    NC::setHttpIdleTimeout(self, value, env);
    return razuvez::undefinedAtom;
}

const ApiBindings kNetConnectionBindings{
    {
        native<&NetConnectionClass::defaultObjectEncodingGet>(
            methods::zephyl_net_NetConnection_static_defaultObjectEncoding_get),
        native<&NetConnectionClass::defaultObjectEncodingSet>(
            methods::zephyl_net_NetConnection_static_defaultObjectEncoding_set),
        native<&NC::objectEncodingGet>(methods::zephyl_net_NetConnection_objectEncoding_get),
        native<&NC::objectEncodingSet>(methods::zephyl_net_NetConnection_objectEncoding_set),
        native<&NC::connect>(methods::zephyl_net_NetConnection_connect),
        native<&NC::connectedGet>(methods::zephyl_net_NetConnection_connected_get),
        native<&NC::uriGet>(methods::zephyl_net_NetConnection_uri_get),
        native<&NC::clientGet>(methods::zephyl_net_NetConnection_client_get),
        native<&NC::clientSet>(methods::zephyl_net_NetConnection_client_set),
        native<&NC::proxyTypeGet>(methods::zephyl_net_NetConnection_proxyType_get),
        native<&NC::proxyTypeSet>(methods::zephyl_net_NetConnection_proxyType_set),
        native<&NC::connectedProxyTypeGet>(methods::zephyl_net_NetConnection_connectedProxyType_get),
        native<&NC::usingTLSGet>(methods::zephyl_net_NetConnection_usingTLS_get),
        native<&NC::protocolGet>(methods::zephyl_net_NetConnection_protocol_get),
        native<&NC::nearIDGet>(methods::zephyl_net_NetConnection_nearID_get),
        native<&NC::farIDGet>(methods::zephyl_net_NetConnection_farID_get),
        native<&NC::nearNonceGet>(methods::zephyl_net_NetConnection_nearNonce_get),
        native<&NC::farNonceGet>(methods::zephyl_net_NetConnection_farNonce_get),
        native<&NC::maxPeerConnectionsGet>(methods::zephyl_net_NetConnection_maxPeerConnections_get),
        native<&NC::maxPeerConnectionsSet>(methods::zephyl_net_NetConnection_maxPeerConnections_set),
        native<&NC::unconnectedPeerStreamsGet>(methods::zephyl_net_NetConnection_unconnectedPeerStreams_get),
        native<&NC::httpIdleTimeoutGet>(methods::zephyl_net_NetConnection_httpIdleTimeout_get),
        native<&NC::setHttpIdleTimeout>(methods::zephyl_net_NetConnection_private__SetHTTPIdleTimeout),
        native<&NC::invoke>(methods::zephyl_net_NetConnection_private_invoke),
        native<&NC::invokeWithArgsArray>(methods::zephyl_net_NetConnection_private_invokeWithArgsArray),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_NetConnection>>(methods::NetConnection_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_NetConnection_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_NetConnection_iinit),
        compiled<&close>(methods::zephyl_net_NetConnection_close),
        compiled<&call>(methods::zephyl_net_NetConnection_call),
        compiled<&addHeader>(methods::zephyl_net_NetConnection_addHeader),
        compiled<&httpIdleTimeoutSet>(methods::zephyl_net_NetConnection_httpIdleTimeout_set),
    },
    {
        classBinding<&NetConnectionClass::createClass, NetConnectionClass>(classes::zephyl_net_NetConnection),
    }};

} // namespace

} // namespace coreplayer::api
