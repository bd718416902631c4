#pragma once

// What natives of every API folder ask of their call: the player behind the
// toplevel, the calling code's sandbox, and an error of a builtin class.

#include <cstdint>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

inline PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

inline PlayerVmCore* coreOf(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore(); }

inline CorePlayer* playerOf(razuvez::Toplevel* toplevel) { return PlayerToplevel::from(toplevel)->playerCore()->player(); }

inline CorePlayer* playerOf(razuvez::MethodEnv* env) { return coreOf(env)->player(); }

// The sandbox of the calling code; null outside any movie's code.
inline SecurityContext* callerContext(razuvez::VmCore* core)
{
    razuvez::CodeContext* code = core->findCodeContext();
    return code ? PlayerCodeContext::from(code)->securityContext() : nullptr;
}

// An error of the builtin class with its id and texts.
[[noreturn]] inline void throwErrorOf(razuvez::MethodEnv* env, uint32_t classId, int32_t id,
                                      razuvez::String* first = nullptr, razuvez::String* second = nullptr)
{
    env->core()->throwErrorWithClass(env->toplevel()->builtinClass(classId), id, first, second);
}

} // namespace coreplayer::api
