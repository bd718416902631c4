/*
 * Brackets a thunk call with debugEnter and debugExit, so the method has a call-stack entry while
 * it runs. The entry is a local of the wrapper, so debugExit must come before the return, and the
 * result is held until then.
 */
#include "vm/exec/DebuggerNativeWrapper.h"

#include "vm/abc/NativeMethodBinding.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/NativeCallThunks.h"

namespace razuvez {

uintptr_t debuggerNativeWrapper(MethodEnv* env, int32_t argc, uint64_t* args)
{
    CallStackEntry entry;
    env->debugEnter(&entry, nullptr, nullptr, nullptr);
    env->onEntry(0, nullptr);
    const auto thunk = reinterpret_cast<NativeThunk>(const_cast<void*>(env->method()->abcBody()));
    const uintptr_t result = thunk(env, argc, args);
    env->debugExit(&entry);
    return result;
}

// Kept apart from the integer twin because the thunk must be called through a type that returns
// double.
double debuggerNativeWrapperFpr(MethodEnv* env, int32_t argc, uint64_t* args)
{
    CallStackEntry entry;
    env->debugEnter(&entry, nullptr, nullptr, nullptr);
    env->onEntry(0, nullptr);
    const auto thunk = reinterpret_cast<NativeFprThunk>(const_cast<void*>(env->method()->abcBody()));
    const double result = thunk(env, argc, args);
    env->debugExit(&entry);
    return result;
}

} // namespace razuvez
