#pragma once

// The machine entries of native and compiled methods while a debugger is
// attached: they put the method's frame on the call stack around a call of
// its thunk, which compiled code and natives do not do themselves.

#include <cstdint>

namespace razuvez {

class MethodEnv;

uintptr_t debuggerNativeWrapper(MethodEnv* env, int32_t argc, uint64_t* args);
// The twin for methods whose thunk answers a Number.
double debuggerNativeWrapperFpr(MethodEnv* env, int32_t argc, uint64_t* args);

} // namespace razuvez
