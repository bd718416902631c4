#include "vm/platform/RegisterArea.h"

namespace razuvez {

namespace {

struct BlockingCall {
    SafepointBlockingFunction function;
    void* lock;
};

void* runBlockingCall(void* stackTop, void* argument, void*)
{
    BlockingCall* call = static_cast<BlockingCall*>(argument);
    call->function(stackTop, call->lock);
    return nullptr;
}

} // namespace

// The word must be a real stack slot, not one of the sanitizer's relocated frames,
// since its address stands for the top of the thread's stack.
__attribute__((noinline, no_sanitize("address")))
void* callWithRegisterArea(RegisterAreaFunction function, void* argument, void* userData)
{
    alignas(8) void* volatile word = nullptr;
    return function(const_cast<void**>(&word), argument, userData);
}

__attribute__((noinline))
void blockInSafepoint(SafepointBlockingFunction function, void* lock)
{
    BlockingCall call{function, lock};
    // Forces every callee-saved register into this frame, which lies above the
    // register area; glibc's setjmp would store some of them mangled.
    __builtin_unwind_init();
    callWithRegisterArea(runBlockingCall, &call, nullptr);
}

} // namespace razuvez
