/*
 * Translates between the texts scripts use and the codes native fields store, by a linear scan of
 * a property's table, and raises the text engine's errors.
 */
#include "api/text/engine/EngineNames.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrIndexOutOfBounds = 2006;
constexpr int32_t kErrNotAccepted = 2008;
constexpr int32_t kErrCannotInstantiate = 2012;

} // namespace

// Equal texts intern to one object, so comparing pointers compares texts, case included. Null
// matches nothing and is tested before it could be interned.
bool isEngineName(razuvez::String* value, const char* text, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    return value && core->internStringObject(value) == core->internCString(text);
}

int32_t engineCodeOf(razuvez::String* value, const EngineNameProperty& property, razuvez::MethodEnv* env)
{
    // Raises on null, so the value can be interned below.
    requireArgument(value, property.property, env);
    razuvez::VmCore* core = env->core();
    razuvez::String* interned = core->internStringObject(value);
    for (const EngineName& name : property.names) {
        if (interned == core->internCString(name.text))
            return name.code;
    }
    // Raising leaves the function, so no code comes back and a setter's field keeps its old value.
    env->toplevel()->throwArgumentErrorCString(kErrNotAccepted, property.property);
}

// The table passed decides: code 6 gives "useDominantBaseline" with kAlignmentBaseline but null
// with kDominantBaseline, which spans six entries.
razuvez::String* engineNameOf(int32_t code, const EngineNameProperty& property, razuvez::MethodEnv* env)
{
    for (const EngineName& name : property.names) {
        if (name.code == code)
            return env->core()->internCString(name.text);
    }
    return nullptr;
}

void throwInvalidParameter(razuvez::MethodEnv* env) { env->toplevel()->throwArgumentError(kErrInvalidParameter); }

void throwIndexOutOfBounds(razuvez::MethodEnv* env) { env->toplevel()->throwRangeError(kErrIndexOutOfBounds); }

void throwCannotInstantiate(const char* className, razuvez::MethodEnv* env)
{
    env->toplevel()->throwArgumentErrorCString(kErrCannotInstantiate, className);
}

} // namespace coreplayer::api
