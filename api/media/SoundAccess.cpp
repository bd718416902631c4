/*
 * Finds out which script called a sound native and throws a SecurityError when its sandbox may not
 * reach another. Both checks take the calling code's context, ask mayReach(), and build URL
 * strings only after a refusal. Everything is looked up through the method environment, so nothing
 * is kept between calls.
 */
#include "api/media/SoundAccess.h"

#include <initializer_list>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrSandboxViolation = 2047;
constexpr int32_t kErrStageOwner = 2070;

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

PlayerCodeContext* callingCode(razuvez::MethodEnv* env)
{
    razuvez::CodeContext* code = toplevelOf(env)->playerCore()->findCodeContext();
    // Code found on no script stack gives null here, which caller() and callerMovie() pass on as
    // null.
    return code ? PlayerCodeContext::from(code) : nullptr;
}

// A missing context or a null text becomes an empty string, so the error arguments are never null.
razuvez::String* urlString(razuvez::MethodEnv* env, const SecurityContext* context)
{
    const char* text = context ? context->url().url().text() : nullptr;
    return env->core()->newStringFromUtf8CString(text ? text : "");
}

// A null on either side counts as reachable. The null tests and the identity test come first, so
// canAccess() runs only for two different, existing contexts.
bool mayReach(const SecurityContext* caller, const SecurityContext* target)
{
    return !caller || !target || caller == target || caller->canAccess(target, false);
}

[[noreturn]] void throwSecurityError(razuvez::MethodEnv* env, int32_t id, std::initializer_list<razuvez::String*> args)
{
    toplevelOf(env)->playerCore()->throwFormattedError(
        env->toplevel()->builtinClass(PlayerToplevel::kSecurityErrorClass), id, args);
}

} // namespace

SecurityContext* SoundAccess::caller(razuvez::MethodEnv* env)
{
    PlayerCodeContext* code = callingCode(env);
    return code ? code->securityContext() : nullptr;
}

PlayerMovie* SoundAccess::callerMovie(razuvez::MethodEnv* env)
{
    PlayerCodeContext* code = callingCode(env);
    return code ? code->movie() : nullptr;
}

CorePlayer* SoundAccess::player(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore()->player(); }

void SoundAccess::requireContentAccess(const SecurityContext* content, const char* operation, razuvez::MethodEnv* env)
{
    SecurityContext* from = caller(env);
    if (mayReach(from, content))
        return;
    razuvez::String* name = env->core()->newStringFromUtf8CString(operation);
    throwSecurityError(env, kErrSandboxViolation, {name, urlString(env, from), urlString(env, content)});
}

void SoundAccess::requireStageOwnerAccess(razuvez::MethodEnv* env)
{
    SecurityContext* from = caller(env);
    // The target is the player's root context, whichever sound or channel the native was called
    // on.
    const SecurityContext* owner = player(env)->rootSecurityContext();
    if (mayReach(from, owner))
        return;
    throwSecurityError(env, kErrStageOwner, {urlString(env, from), urlString(env, owner)});
}

} // namespace coreplayer::api
