#include "vm/platform/ThreadStackBase.h"

#include <pthread.h>

namespace TVgc {

namespace {

struct ThreadStack {
    void* lowest = nullptr;
    void* base = nullptr;
};

ThreadStack queryThreadStack()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return {};
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    const bool destroyed = ::pthread_attr_destroy(&attributes) == 0;
    if (!known || !destroyed)
        return {};
    return {lowest, static_cast<char*>(lowest) + size};
}

// A thread's stack never moves, and on the main thread the query parses
// /proc/self/maps: stack scans and every entry into script ask, so each
// thread asks the system once.
const ThreadStack& threadStack()
{
    thread_local const ThreadStack stack = queryThreadStack();
    return stack;
}

} // namespace

void* threadStackBase()
{
    return threadStack().base;
}

void* threadStackLowest()
{
    return threadStack().lowest;
}

} // namespace TVgc
