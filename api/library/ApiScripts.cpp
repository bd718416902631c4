// The script halves of the API classes whose families have no folder of
// their own yet: Worker and WorkerDomain, as far as the player reaches them
// (their classes and constructors).

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

razuvez::Atom noBaseInstanceInit(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

const ApiBindings kApiScriptBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_system_WorkerDomain>>(methods::WorkerDomain_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_WorkerDomain_cinit),
        compiled<&noBaseInstanceInit>(methods::zephyl_system_WorkerDomain_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_Worker>>(methods::Worker_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_Worker_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_Worker_iinit),
    }};

} // namespace

} // namespace coreplayer::api
