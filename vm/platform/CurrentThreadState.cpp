/*
 * Stores and returns one untyped pointer per thread, through a single slot that both functions
 * share.
 */
#include "vm/platform/CurrentThreadState.h"

#include "vm/platform/ThreadLocalSlot.h"

namespace razuvez {

namespace {
TVgc::ThreadLocalSlot g_currentThread;
}

void* currentThreadState()
{
    return g_currentThread.get();
}

void setCurrentThreadState(void* state)
{
    g_currentThread.set(state);
}

} // namespace razuvez
