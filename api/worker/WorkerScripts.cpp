// The natives of Worker and WorkerDomain and the class binding that gives
// Worker's instances their isolate; the classes' script halves stay with the
// API library's.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/worker/WorkerClass.h"
#include "api/worker/WorkerDomainClass.h"
#include "api/worker/WorkerObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::native;

// The three lists are the natives, the compiled script methods and the class bindings, in that
// order. Each native ties a C++ function to the index of the script method it answers, so a wrong
// index would answer a different method. The isSupported getter of WorkerDomain is answered by
// WorkerClass::isDomainSupported, not by WorkerDomainClass. The second list is empty: no script
// method of either class gets a compiled body here. The last list makes
// WorkerObject::createInstance build the instances of Worker; WorkerDomain has no such entry.
const ApiBindings kWorkerBindings{
    {
        native<&WorkerClass::isSupported>(methods::zephyl_system_Worker_static_isSupported_get),
        native<&WorkerClass::isDomainSupported>(methods::zephyl_system_WorkerDomain_static_isSupported_get),
        native<&WorkerClass::current>(methods::zephyl_system_Worker_static_current_get),
        native<&WorkerClass::isPrimordial>(methods::zephyl_system_Worker_isPrimordial_get),
        native<&WorkerClass::state>(methods::zephyl_system_Worker_state_get),
        native<&WorkerClass::setSharedProperty>(methods::zephyl_system_Worker_setSharedProperty),
        native<&WorkerClass::getSharedProperty>(methods::zephyl_system_Worker_getSharedProperty),
        native<&WorkerClass::start>(methods::zephyl_system_Worker_start),
        native<&WorkerClass::terminate>(methods::zephyl_system_Worker_terminate),
        native<&WorkerDomainClass::current>(methods::zephyl_system_WorkerDomain_static_current_get),
        native<&WorkerDomainClass::createWorker>(methods::zephyl_system_WorkerDomain_createWorker),
        native<&WorkerDomainClass::listWorkers>(methods::zephyl_system_WorkerDomain_listWorkers),
    },
    {},
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&WorkerObject::createInstance>, razuvez::ClassClosure,
                                       WorkerObject>(classes::zephyl_system_Worker),
    }};

} // namespace

} // namespace coreplayer::api
