#pragma once

// One entry of a native method binding table: the handler of a script method
// written in the runtime, and the thunk that unboxes an argument array for it.
// A table ends with an entry whose method index is -1. Tables are static data
// filled by module initialisers before the first core exists.

#include <cstdint>

namespace razuvez {

class MethodEnv;

// Called with the method's environment and its unboxed arguments (element 0
// the receiver); the result comes back in the register of the declared type.
using NativeThunk = uintptr_t (*)(MethodEnv* env, int32_t argc, uint64_t* args);
using NativeHandlerFunction = void (*)();

struct NativeMethodBinding {
    static constexpr int32_t kEndOfTable = -1;

    NativeHandlerFunction handler;
    intptr_t handlerAdjustment;
    NativeThunk thunk;
    int32_t methodIndex;
    int32_t reserved;
};

static_assert(sizeof(NativeMethodBinding) == 32, "the binding tables are laid out in 32-byte entries");

} // namespace razuvez
