// The script halves of the loader contexts, SecurityDomain and the constant
// classes beside them. A loader context is plain script state: the loading
// classes read its variables.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/SecurityDomainObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The bindings below turn these rows into class constants. initLoaderContext looks ON_DEMAND up by
// name, so that row cannot be renamed without changing the lookup too.
constexpr TypeConstant kDecodingPolicies[] = {{"ON_DEMAND", "onDemand"}, {"ON_LOAD", "onLoad"}};
constexpr TypeConstant kEndians[] = {{"BIG_ENDIAN", "bigEndian"}, {"LITTLE_ENDIAN", "littleEndian"}};

Atom apiClassAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

Atom booleanAtom(bool value) { return value ? razuvez::trueAtom : razuvez::falseAtom; }

// Script must see null for an absent object, so a null pointer becomes the null object atom and
// not undefined.
Atom objectOrNull(razuvez::VmObject* object) { return object ? object->toAtom() : razuvez::nullObjectAtom; }

// Code of the application sandbox may not import code by default.
bool callerMayImportCode(razuvez::CompiledFrame& frame)
{
    const Atom security = apiClassAtom(frame, classes::zephyl_system_Security);
    // Both values are read from the Security class through script properties at each call, so
    // nothing is cached between contexts.
    const Atom sandbox = frame.getProperty(frame.publicName("sandboxType"), security);
    const Atom application = frame.getProperty(frame.publicName("APPLICATION"), security);
    // equals answers with an atom, so it is compared with trueAtom and not tested as a C++
    // boolean. When sandboxType equals APPLICATION the result is false; for any other sandbox it
    // is true.
    return frame.core()->equals(sandbox, application) != razuvez::trueAtom;
}

// Gives a new loader context its whole starting state as public script variables. The order is
// that of a script constructor: parameters is set, the super constructor runs, then the arguments
// and the defaults are stored. Loading code finds these variables by name, so the names are part
// of the contract.
void initLoaderContext(razuvez::MethodEnv* env, Atom receiver, bool checkPolicyFile, Atom applicationDomain,
                       razuvez::VmObject* securityDomain)
{
    razuvez::CompiledFrame frame(env);
    // parameters is already null while the super constructor runs; the other variables are set
    // after it.
    frame.setProperty(frame.publicName("parameters"), receiver, razuvez::nullObjectAtom);
    constructSuper(env, receiver, {});
    frame.setProperty(frame.publicName("checkPolicyFile"), receiver, booleanAtom(checkPolicyFile));
    frame.setProperty(frame.publicName("applicationDomain"), receiver, applicationDomain);
    frame.setProperty(frame.publicName("securityDomain"), receiver, objectOrNull(securityDomain));
    frame.setProperty(frame.publicName("requestedContentParent"), receiver, razuvez::nullObjectAtom);
    frame.setProperty(frame.publicName("parameters"), receiver, razuvez::nullObjectAtom);
    const Atom policies = apiClassAtom(frame, classes::zephyl_system_ImageDecodingPolicy);
    // The default is read from the ImageDecodingPolicy class, not written as a literal, so it
    // follows kDecodingPolicies and comes out as "onDemand".
    frame.setProperty(frame.publicName("imageDecodingPolicy"), receiver,
                      frame.getProperty(frame.publicName("ON_DEMAND"), policies));
    // The default is settled once, when the context is made. Script can change it later, through
    // the variable itself or through allowLoadBytesCodeExecution.
    frame.setProperty(frame.publicName("allowCodeImport"), receiver, booleanAtom(callerMayImportCode(frame)));
}

Atom loaderContextInstanceInit(razuvez::VmObject* self, bool checkPolicyFile, Atom applicationDomain,
                               razuvez::VmObject* securityDomain, razuvez::MethodEnv* env)
{
    initLoaderContext(env, self->toAtom(), checkPolicyFile, applicationDomain, securityDomain);
    return razuvez::undefinedAtom;
}

Atom jpegLoaderContextInstanceInit(razuvez::VmObject* self, double deblockingFilter, bool checkPolicyFile,
                                   Atom applicationDomain, razuvez::VmObject* securityDomain, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The arguments must stand in the order in which loaderContextInstanceInit takes them: policy
    // file, application domain, security domain. They are passed as atoms because the call goes
    // through script's construction, so a null security domain is sent as script's null.
    constructSuper(env, self->toAtom(),
                   {booleanAtom(checkPolicyFile), applicationDomain, objectOrNull(securityDomain)});
    // Set after the super constructor and stored as given; the number is boxed into an atom first.
    frame.setProperty(frame.publicName("deblockingFilter"), self->toAtom(), frame.core()->atomFromDouble(deblockingFilter));
    return razuvez::undefinedAtom;
}

// This property has no storage of its own: the getter and the setter below both work on
// allowCodeImport. Setting either name to false is therefore seen through the other.
bool allowLoadBytesCodeExecution(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Compares with the atom of true, with no conversion to a boolean, so a missing or null value
    // reads as false.
    return frame.getProperty(frame.publicName("allowCodeImport"), self->toAtom()) == razuvez::trueAtom;
}

Atom setAllowLoadBytesCodeExecution(razuvez::VmObject* self, bool value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("allowCodeImport"), self->toAtom(), booleanAtom(value));
    return razuvez::undefinedAtom;
}

// The constructor as compiled code: the super constructor, then the same constructImpl that is
// also bound as the native ctor_impl. It is called here directly, so a change to constructImpl
// affects both routes.
Atom securityDomainInstanceInit(SecurityDomainObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    SecurityDomainObject::constructImpl(self, env);
    return razuvez::undefinedAtom;
}

// Three lists: natives, compiled methods and class bindings. SecurityDomain alone needs a class
// binding, because its natives take a SecurityDomainObject as self and createInstance has to make
// that type; the other classes get by with plain script objects. A compiled function must have the
// parameters of the script method it stands for, as loaderContextInstanceInit does with its flag
// and two domains. The constant classes differ only in the table given to constantsClassInit.
const ApiBindings kDomainBindings{
    {
        native<&SecurityDomainObject::constructImpl>(methods::zephyl_system_SecurityDomain_private_ctor_impl),
        native<&SecurityDomainObject::currentDomain>(methods::zephyl_system_SecurityDomain_static_currentDomain_get),
        native<&SecurityDomainObject::domainID>(methods::zephyl_system_SecurityDomain_domainID_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_LoaderContext>>(methods::LoaderContext_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_LoaderContext_cinit),
        compiled<&loaderContextInstanceInit>(methods::zephyl_system_LoaderContext_iinit),
        compiled<&allowLoadBytesCodeExecution>(methods::zephyl_system_LoaderContext_allowLoadBytesCodeExecution_get),
        compiled<&setAllowLoadBytesCodeExecution>(methods::zephyl_system_LoaderContext_allowLoadBytesCodeExecution_set),
        compiled<&classesScriptInit<classes::zephyl_system_JPEGLoaderContext>>(methods::JPEGLoaderContext_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_JPEGLoaderContext_cinit),
        compiled<&jpegLoaderContextInstanceInit>(methods::zephyl_system_JPEGLoaderContext_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_SecurityDomain>>(methods::SecurityDomain_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_SecurityDomain_cinit),
        compiled<&securityDomainInstanceInit>(methods::zephyl_system_SecurityDomain_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_ImageDecodingPolicy>>(methods::ImageDecodingPolicy_as_init),
        compiled<&constantsClassInit<kDecodingPolicies, std::size(kDecodingPolicies)>>(
            methods::zephyl_system_ImageDecodingPolicy_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_ImageDecodingPolicy_iinit),
        compiled<&classesScriptInit<classes::zephyl_utils_Endian>>(methods::Endian_as_init),
        compiled<&constantsClassInit<kEndians, std::size(kEndians)>>(methods::zephyl_utils_Endian_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_utils_Endian_iinit),
    },
    {
        classBinding<&createClassWithInstances<&SecurityDomainObject::createInstance>, razuvez::ClassClosure,
                     SecurityDomainObject>(classes::zephyl_system_SecurityDomain),
    }};

} // namespace

} // namespace coreplayer::api
