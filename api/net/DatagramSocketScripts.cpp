// The script half of DatagramSocket: a constructor that runs its base's and
// then the native sandbox check; every other member is native.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/DatagramSocketObject.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Socket = DatagramSocketObject;

// Bound below under the iinit index, so it runs for each new socket, with the arguments a
// constructor takes besides self left out.
razuvez::Atom datagramSocketInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // The empty list hands the base constructor no arguments. The base is set up first, so the
    // check below sees a constructed base.
    constructSuper(env, self->toAtom(), {});
    // No result is read here, so a refusal can stop the construction only by throwing out of this
    // call.
    Socket::checkSandbox(env);
    return razuvez::undefinedAtom;
}

// Three lists: native members, script bodies and the class itself. Each entry ties one C++
// function to one method or class index, so a swapped index would make a script's call reach
// another member. The class entry makes its instances through Socket::createInstance.
const ApiBindings kDatagramSocketBindings{
    {
        native<&Socket::isSupported>(methods::zephyl_net_DatagramSocket_static_isSupported_get),
        native<&Socket::bind>(methods::zephyl_net_DatagramSocket_bind),
        native<&Socket::connect>(methods::zephyl_net_DatagramSocket_connect),
        native<&Socket::receive>(methods::zephyl_net_DatagramSocket_receive),
        native<&Socket::close>(methods::zephyl_net_DatagramSocket_close),
        native<&Socket::send>(methods::zephyl_net_DatagramSocket_send),
        native<&Socket::connected>(methods::zephyl_net_DatagramSocket_connected_get),
        native<&Socket::bound>(methods::zephyl_net_DatagramSocket_bound_get),
        native<&Socket::localAddress>(methods::zephyl_net_DatagramSocket_localAddress_get),
        native<&Socket::localPort>(methods::zephyl_net_DatagramSocket_localPort_get),
        native<&Socket::remoteAddress>(methods::zephyl_net_DatagramSocket_remoteAddress_get),
        native<&Socket::remotePort>(methods::zephyl_net_DatagramSocket_remotePort_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_DatagramSocket>>(methods::DatagramSocket_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_DatagramSocket_cinit),
        compiled<&datagramSocketInit>(methods::zephyl_net_DatagramSocket_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Socket::createInstance>, razuvez::ClassClosure, Socket>(
            classes::zephyl_net_DatagramSocket),
    }};

} // namespace

} // namespace coreplayer::api
