#pragma once

// The thunks that enter a native handler or compiled code from the unboxed
// argument array: they supply the defaults of omitted optional parameters
// and call the code with the C layout of the method (receiver, declared
// parameters, the extra values' address and count when the method takes
// them, the environment last) through a cached libffi call interface.

#include <cstdint>

namespace razuvez {

class MethodEnv;

// The result in the native representation of the declared return type.
uintptr_t aotInvokeGpr(MethodEnv* env, int32_t argc, uint64_t* args);
// For a method declared to return Number.
double aotInvokeFpr(MethodEnv* env, int32_t argc, uint64_t* args);

using NativeFprThunk = double (*)(MethodEnv* env, int32_t argc, uint64_t* args);

} // namespace razuvez
