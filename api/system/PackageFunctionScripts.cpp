// The registration of the functions outside any class, and the compiled
// ones: the reflection functions forward to the builtin library's, and
// describeType adds the class alias to the description it gets.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/PackageFunctions.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Matches the number the VM uses for a TypeError on a null object reference.
constexpr int32_t kErrNullObject = 1009;

// The name is used twice: findDefinition gives the object that holds the function, and
// callProperty then calls it on that object with the value as its one argument. The frame is the
// caller's, so lookup and call run in the caller's method environment.
Atom builtinReflection(razuvez::CompiledFrame& frame, const char* name, Atom value)
{
    return frame.callProperty(frame.packageName("razuvez", name), frame.findDefinition(frame.packageName("razuvez", name)),
                              value);
}

// The description comes from the builtin describeType, called with the value and the flags found
// under ZEPHYL10_FLAGS. The alias is looked up only afterwards and written into that same
// description, so no second object is built. A value without an alias gets the description back as
// it came.
Atom describeTypeFunction(razuvez::VmObject* global, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom flags = frame.getLex(frame.packageName("", "ZEPHYL10_FLAGS"));
    const razuvez::Multiname describe = frame.packageName("razuvez", "describeType");
    const Atom description = frame.callProperty(describe, frame.findDefinition(describe), value, flags);
    razuvez::String* alias = PackageFunctions::getAliasName(global, value, env);
    if (!alias)
        return description;
    // Checked only once there is an alias to write: a null description without an alias goes back
    // to the caller, while with one it raises the TypeError a property write on null would.
    if (razuvez::isNullOrUndefined(description))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    razuvez::Multiname attribute(frame.core()->publicNamespace(), frame.core()->internCString("alias"));
    // Marks the name as an XML attribute; without this the write would address a child element
    // called alias. An alias "a.B" therefore ends up as alias="a.B" on the description.
    attribute.setAttribute(true);
    frame.setProperty(attribute, description, alias->toAtom());
    return description;
}

// The builtin gives an untyped Atom, so the result is coerced to the String this function
// declares.
razuvez::String* getQualifiedClassNameFunction(razuvez::VmObject*, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.coerceToString(builtinReflection(frame, "getQualifiedClassName", value));
}

// Works as the function above does, with the superclass lookup of the builtin library.
razuvez::String* getQualifiedSuperclassNameFunction(razuvez::VmObject*, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.coerceToString(builtinReflection(frame, "getQualifiedSuperclassName", value));
}

// Every function has its own script initialiser, and all of these are empty because none of the
// scripts has a class to set up. The last three entries of the compiled list are the wrappers
// above; the rest of the functions go straight to PackageFunctions. getAliasName is reached both
// ways: bound here for scripts and called directly by describeTypeFunction. The third list stays
// empty, as there are no classes to give native parts.
const ApiBindings kPackageFunctionBindings{
    {
        native<&PackageFunctions::trace>(methods::trace),
        native<&PackageFunctions::watson>(methods::watson),
        native<&PackageFunctions::getTimer>(methods::zephyl_utils_getTimer),
        native<&PackageFunctions::escapeMultiByte>(methods::zephyl_utils_escapeMultiByte),
        native<&PackageFunctions::unescapeMultiByte>(methods::zephyl_utils_unescapeMultiByte),
        native<&PackageFunctions::generateRandomBytes>(methods::zephyl_crypto_generateRandomBytes),
        native<&PackageFunctions::enterDebugger>(methods::zephyl_debugger_enterDebugger),
        native<&PackageFunctions::authoringExecute>(methods::kelvane_utils_TVExecute),
        native<&PackageFunctions::authoringEndCommand>(methods::kelvane_utils_TVEndCommand),
        native<&PackageFunctions::profile>(methods::zephyl_profiler_profile),
        native<&PackageFunctions::showRedrawRegions>(methods::zephyl_profiler_showRedrawRegions),
        native<&PackageFunctions::getAliasName>(methods::zephyl_utils_getAliasName),
        native<&PackageFunctions::getDefinitionByName>(methods::zephyl_utils_getDefinitionByName),
    },
    {
        compiled<&emptyClassInit>(methods::trace_as_init),
        compiled<&emptyClassInit>(methods::watson_as_init),
        compiled<&emptyClassInit>(methods::getTimer_as_init),
        compiled<&emptyClassInit>(methods::escapeMultiByte_as_init),
        compiled<&emptyClassInit>(methods::unescapeMultiByte_as_init),
        compiled<&emptyClassInit>(methods::generateRandomBytes_as_init),
        compiled<&emptyClassInit>(methods::enterDebugger_as_init),
        compiled<&emptyClassInit>(methods::TVExecute_as_init),
        compiled<&emptyClassInit>(methods::TVEndCommand_as_init),
        compiled<&emptyClassInit>(methods::profile_as_init),
        compiled<&emptyClassInit>(methods::showRedrawRegions_as_init),
        compiled<&emptyClassInit>(methods::getAliasName_as_init),
        compiled<&emptyClassInit>(methods::getDefinitionByName_as_init),
        compiled<&emptyClassInit>(methods::describeType_as_init),
        compiled<&emptyClassInit>(methods::getQualifiedClassName_as_init),
        compiled<&emptyClassInit>(methods::getQualifiedSuperclassName_as_init),
        compiled<&describeTypeFunction>(methods::zephyl_utils_describeType),
        compiled<&getQualifiedClassNameFunction>(methods::zephyl_utils_getQualifiedClassName),
        compiled<&getQualifiedSuperclassNameFunction>(methods::zephyl_utils_getQualifiedSuperclassName),
    },
    {}};

} // namespace

} // namespace coreplayer::api
