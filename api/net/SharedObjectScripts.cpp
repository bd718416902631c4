// The script halves of SharedObject and SharedObjectFlushStatus: the
// constructor and the bindings of the natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/SharedObjectClass.h"
#include "api/net/SharedObjectObject.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Instance initialiser that SharedObject's iinit is bound to. The order matters: the base class is
// set up first, then the object gets its data, so a constructed object has a data object even
// before any core is attached to it.
Atom sharedObjectInstanceInit(SharedObjectObject* self, razuvez::MethodEnv* env)
{
    // The empty list means that the base constructor gets no arguments.
    constructSuper(env, self->toAtom(), {});
    // The data field starts as the null atom, for which dataObject gives null. Filling it here
    // means that data read straight after construction finds a plain Object to hold properties.
    self->replaceData();
    return razuvez::undefinedAtom;
}

// Pairs of constant name and value that become constants of SharedObjectFlushStatus. Scripts
// compare the result of flush with these values, so the text "flushed" must stay letter for letter
// what flush returns.
constexpr TypeConstant kFlushStatuses[] = {{"FLUSHED", "flushed"}, {"PENDING", "pending"}};

// Three lists tie the script side to C++. The first binds natives by method index: static ones go
// to SharedObjectClass, the others to SharedObjectObject, whose functions take the object as self.
// The second binds the script, class and instance initialisers. The third names the function that
// creates the class object; SharedObjectFlushStatus has no entry there, as it only carries
// constants. A getter and its setter are separate methods, so each needs its own line.
const ApiBindings kSharedObjectBindings{
    {
        native<&SharedObjectClass::getLocal>(methods::zephyl_net_SharedObject_static_getLocal),
        native<&SharedObjectClass::getRemote>(methods::zephyl_net_SharedObject_static_getRemote),
        native<&SharedObjectClass::deleteAll>(methods::zephyl_net_SharedObject_static_deleteAll),
        native<&SharedObjectClass::getDiskUsage>(methods::zephyl_net_SharedObject_static_getDiskUsage),
        native<&SharedObjectClass::defaultObjectEncodingGet>(methods::zephyl_net_SharedObject_static_defaultObjectEncoding_get),
        native<&SharedObjectClass::defaultObjectEncodingSet>(methods::zephyl_net_SharedObject_static_defaultObjectEncoding_set),
        native<&SharedObjectClass::preventBackupGet>(methods::zephyl_net_SharedObject_static_preventBackup_get),
        native<&SharedObjectClass::preventBackupSet>(methods::zephyl_net_SharedObject_static_preventBackup_set),
        native<&SharedObjectObject::dataGet>(methods::zephyl_net_SharedObject_data_get),
        native<&SharedObjectObject::flush>(methods::zephyl_net_SharedObject_flush),
        native<&SharedObjectObject::clear>(methods::zephyl_net_SharedObject_clear),
        native<&SharedObjectObject::close>(methods::zephyl_net_SharedObject_close),
        native<&SharedObjectObject::size>(methods::zephyl_net_SharedObject_size_get),
        native<&SharedObjectObject::setFps>(methods::zephyl_net_SharedObject_fps_set),
        native<&SharedObjectObject::setProperty>(methods::zephyl_net_SharedObject_setProperty),
        native<&SharedObjectObject::setDirty>(methods::zephyl_net_SharedObject_setDirty),
        native<&SharedObjectObject::objectEncodingGet>(methods::zephyl_net_SharedObject_objectEncoding_get),
        native<&SharedObjectObject::objectEncodingSet>(methods::zephyl_net_SharedObject_objectEncoding_set),
        native<&SharedObjectObject::connect>(methods::zephyl_net_SharedObject_connect),
        native<&SharedObjectObject::send>(methods::zephyl_net_SharedObject_send),
        native<&SharedObjectObject::clientGet>(methods::zephyl_net_SharedObject_client_get),
        native<&SharedObjectObject::clientSet>(methods::zephyl_net_SharedObject_client_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_net_SharedObject, classes::zephyl_net_SharedObjectFlushStatus>>(
            methods::SharedObject_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_SharedObject_cinit),
        compiled<&sharedObjectInstanceInit>(methods::zephyl_net_SharedObject_iinit),
        compiled<&constantsClassInit<kFlushStatuses, std::size(kFlushStatuses)>>(
            methods::zephyl_net_SharedObjectFlushStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_net_SharedObjectFlushStatus_iinit),
    },
    {
        classBinding<&SharedObjectClass::createClass, SharedObjectClass>(classes::zephyl_net_SharedObject),
    }};

} // namespace

} // namespace coreplayer::api
