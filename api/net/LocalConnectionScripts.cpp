// The script half of LocalConnection, all of it compiled code: on this
// platform no local connection reaches another movie, so the class keeps
// its client in a plain object of stub properties and its other members do
// nothing and raise nothing.

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Slot: stubProperties.
constexpr uint32_t kOwnSlots = 1;
// Every access to the stub object goes through this index, which must stay below kOwnSlots.
constexpr uint32_t kStubPropertiesSlot = 0;

ScriptSlots slotsOf(razuvez::CompiledFrame& frame)
{
    return ScriptSlots(frame, classes::zephyl_net_LocalConnection, kOwnSlots);
}

// Turns a string known only at run time into a property name, passing its UTF-8 bytes with their
// length. Both stub accessors use it, so a value is found under the same name it was stored with.
razuvez::Multiname nameOf(razuvez::CompiledFrame& frame, String* name)
{
    const razuvez::StringUtf8View text(name);
    return frame.runtimeName(text.c_str(), int32_t(text.length()));
}

// stubProperties = new Object()
Atom initStubProperties(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom objectClass = env->toplevel()->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom();
    // Replaces whatever object the slot held, so a second call drops all stub properties stored
    // before, the client among them.
    slotsOf(frame).write(self, kStubPropertiesSlot, frame.construct(objectClass));
    return razuvez::undefinedAtom;
}

// stubProperties[name] = value
Atom setStubProperty(VmObject* self, String* name, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The slot must already hold an object here; instanceInit sees to that by calling
    // initStubProperties first. The value is stored as it comes, without conversion.
    frame.setProperty(nameOf(frame, name), slotsOf(frame).read(self, kStubPropertiesSlot), value);
    return razuvez::undefinedAtom;
}

// return stubProperties[name]
Atom getStubProperty(VmObject* self, String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.getProperty(nameOf(frame, name), slotsOf(frame).read(self, kStubPropertiesSlot));
}

// stubProperties = null; super(); initStubProperties(); setStubProperty("client", null)
Atom instanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The slot is set to null before the super constructor runs, so that it has a defined value
    // during that call. The object itself is made only afterwards.
    slotsOf(frame).write(self, kStubPropertiesSlot, razuvez::nullObjectAtom);
    constructSuper(env, self->toAtom(), {});
    initStubProperties(self, env);
    // Needs the object made by the line above. From here on client reads as null until a script
    // sets it.
    setStubProperty(self, env->core()->internCString("client"), razuvez::nullObjectAtom, env);
    return razuvez::undefinedAtom;
}

// return getStubProperty("client") as Object
Atom clientGet(VmObject* self, razuvez::MethodEnv* env)
{
    // A client set to undefined is read back as null, while other values, such as the number 5,
    // come back unchanged.
    const Atom client = getStubProperty(self, env->core()->internCString("client"), env);
    // Only undefined is no Object.
    return client == razuvez::undefinedAtom ? razuvez::nullObjectAtom : client;
}

// setStubProperty("client", value)
Atom clientSet(VmObject* self, Atom value, razuvez::MethodEnv* env)
{
    // Takes any value, null and undefined included, and raises no error of its own for a wrong
    // type. The undefined that setStubProperty returns is also the setter's answer.
    return setStubProperty(self, env->core()->internCString("client"), value, env);
}

// The rest arguments are collected and dropped.
Atom send(VmObject*, String*, String*, const Atom*, int32_t, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Shared by allowDomain and allowInsecureDomain, which both take only rest arguments, given as a
// pointer and a count.
Atom allowDomains(VmObject*, const Atom*, int32_t, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

// Ties each method index to the function that runs for it. A function's parameters have to fit the
// script method's signature, as with send, which has two strings before its rest arguments. Since
// the isPerUser setter has no effect, the getter still answers false after a script has set it to
// true.
const ApiBindings kLocalConnectionBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_LocalConnection>>(methods::LocalConnection_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_LocalConnection_cinit),
        compiled<&instanceInit>(methods::zephyl_net_LocalConnection_iinit),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_net_LocalConnection_static_isSupported_get),
        compiled<&initStubProperties>(methods::zephyl_net_LocalConnection_private_initStubProperties),
        compiled<&setStubProperty>(methods::zephyl_net_LocalConnection_private_setStubProperty),
        compiled<&getStubProperty>(methods::zephyl_net_LocalConnection_private_getStubProperty),
        compiled<&clientGet>(methods::zephyl_net_LocalConnection_client_get),
        compiled<&clientSet>(methods::zephyl_net_LocalConnection_client_set),
        compiled<&noEffect<String*>>(methods::zephyl_net_LocalConnection_connect),
        compiled<&noEffect<>>(methods::zephyl_net_LocalConnection_close),
        compiled<&send>(methods::zephyl_net_LocalConnection_send),
        compiled<&allowDomains>(methods::zephyl_net_LocalConnection_allowDomain),
        compiled<&allowDomains>(methods::zephyl_net_LocalConnection_allowInsecureDomain),
        compiled<&fixedAnswer<String*, nullptr>>(methods::zephyl_net_LocalConnection_domain_get),
        compiled<&fixedAnswer<bool, false>>(methods::zephyl_net_LocalConnection_isPerUser_get),
        compiled<&noEffect<bool>>(methods::zephyl_net_LocalConnection_isPerUser_set),
    }};

} // namespace

} // namespace coreplayer::api
