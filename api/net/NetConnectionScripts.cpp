// The script half of NetConnection: the constructor and the bindings of
// the natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/NetConnectionClass.h"
#include "api/net/NetConnectionObject.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kNetConnectionBindings{
    {
        native<&NetConnectionClass::defaultObjectEncodingGet>(
            methods::zephyl_net_NetConnection_static_defaultObjectEncoding_get),
        native<&NetConnectionClass::defaultObjectEncodingSet>(
            methods::zephyl_net_NetConnection_static_defaultObjectEncoding_set),
        native<&NetConnectionObject::objectEncodingGet>(methods::zephyl_net_NetConnection_objectEncoding_get),
        native<&NetConnectionObject::objectEncodingSet>(methods::zephyl_net_NetConnection_objectEncoding_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_NetConnection>>(methods::NetConnection_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_NetConnection_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_NetConnection_iinit),
    },
    {
        classBinding<&NetConnectionClass::createClass, NetConnectionClass>(classes::zephyl_net_NetConnection),
    }};

} // namespace

} // namespace coreplayer::api
