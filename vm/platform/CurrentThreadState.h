#pragma once

// The current thread's VM state, found through the process-wide current-thread key.

namespace razuvez {

// Null on a thread that has not stored its state.
void* currentThreadState();
void setCurrentThreadState(void* state);

} // namespace razuvez
