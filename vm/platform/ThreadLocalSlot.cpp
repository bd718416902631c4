#include "vm/platform/ThreadLocalSlot.h"

#include "vm/platform/PlatformOutput.h"
#include "vm/platform/PlatformThreads.h"

#include <cstdlib>

namespace TVgc {

ThreadLocalSlot::ThreadLocalSlot()
{
    if (!createThreadKey(&m_key)) {
        logMessage("failed to create a thread-local key\n");
        std::abort();
    }
}

ThreadLocalSlot::~ThreadLocalSlot()
{
    deleteThreadKey(m_key);
}

void* ThreadLocalSlot::get() const
{
    return pthread_getspecific(m_key);
}

void ThreadLocalSlot::set(void* value)
{
    if (int error = pthread_setspecific(m_key, value)) {
        // A thread whose word was lost would run with another thread's state.
        logMessage("failed to set a thread-local value: %d\n", error);
        std::abort();
    }
}

} // namespace TVgc
