#pragma once

// Calls that make a thread's register-held pointers visible to a conservative
// scan of its stack while the thread is blocked.

namespace razuvez {

// stackTop is an 8-byte aligned address in the callee's caller frame: every
// frame of the calling thread lies at or above it.
using RegisterAreaFunction = void* (*)(void* stackTop, void* argument, void* userData);

// Calls the function with the current top of the stack and returns its result.
void* callWithRegisterArea(RegisterAreaFunction function, void* argument, void* userData);

using SafepointBlockingFunction = void (*)(void* stackTop, void* lock);

// Spills the caller's registers onto the stack, then runs the blocking function
// with the top of the stack, so that a scan during the wait covers them.
void blockInSafepoint(SafepointBlockingFunction function, void* lock);

} // namespace razuvez
