// The bindings of zephyl.system::ApplicationDomain: its script defines the
// class, and its constructor hands the parent to the native one.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/ApplicationDomainObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Body of the script constructor. It hands the parent on as it came, null included, to the same
// native construct that the table below also binds to the class's private ctor.
razuvez::Atom applicationDomainInstanceInit(ApplicationDomainObject* self, ApplicationDomainObject* parentDomain,
                                            razuvez::MethodEnv* env)
{
    // The superclass part runs first, with no arguments, so that construct works on an object
    // whose base is already set up.
    constructSuper(env, self->toAtom(), {});
    ApplicationDomainObject::construct(self, parentDomain, env);
    return razuvez::undefinedAtom;
}

// Getter behind the static MIN_DOMAIN_MEMORY_LENGTH. It uses neither argument and answers the
// native constant, 1024, so script and native code share one value.
uint32_t minDomainMemoryLength(razuvez::VmObject*, razuvez::MethodEnv*)
{
    return ApplicationDomainObject::kMinDomainMemoryLength;
}

// Three lists: natives by method index, compiled bodies by method index, and the class with its
// instance maker. Each entry ties a function to an index constant, so a function listed under
// another method's index would run in that method's place. The currentDomain getter is static and
// gets the class closure as self, while the other natives get the instance.
const ApiBindings kApplicationDomainBindings{
    {
        native<&ApplicationDomainObject::currentDomain>(methods::zephyl_system_ApplicationDomain_static_currentDomain_get),
        native<&ApplicationDomainObject::parentDomain>(methods::zephyl_system_ApplicationDomain_parentDomain_get),
        native<&ApplicationDomainObject::getDefinition>(methods::zephyl_system_ApplicationDomain_getDefinition),
        native<&ApplicationDomainObject::hasDefinition>(methods::zephyl_system_ApplicationDomain_hasDefinition),
        native<&ApplicationDomainObject::getQualifiedDefinitionNames>(
            methods::zephyl_system_ApplicationDomain_getQualifiedDefinitionNames),
        native<&ApplicationDomainObject::getDomainMemory>(methods::zephyl_system_ApplicationDomain_domainMemory_get),
        native<&ApplicationDomainObject::setDomainMemory>(methods::zephyl_system_ApplicationDomain_domainMemory_set),
        native<&ApplicationDomainObject::construct>(methods::zephyl_system_ApplicationDomain_private_ctor),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_ApplicationDomain>>(methods::ApplicationDomain_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_ApplicationDomain_cinit),
        compiled<&applicationDomainInstanceInit>(methods::zephyl_system_ApplicationDomain_iinit),
        compiled<&minDomainMemoryLength>(methods::zephyl_system_ApplicationDomain_static_MIN_DOMAIN_MEMORY_LENGTH_get),
    },
    {
        classBinding<&createClassWithInstances<&ApplicationDomainObject::createInstance>, razuvez::ClassClosure,
                     ApplicationDomainObject>(classes::zephyl_system_ApplicationDomain),
    }};

} // namespace

} // namespace coreplayer::api
