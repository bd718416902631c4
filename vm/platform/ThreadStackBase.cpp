#include "vm/platform/ThreadStackBase.h"

#include <pthread.h>

namespace TVgc {

namespace {

void* queryThreadStackBase()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return nullptr;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    const bool destroyed = ::pthread_attr_destroy(&attributes) == 0;
    if (!known || !destroyed)
        return nullptr;
    return static_cast<char*>(lowest) + size;
}

} // namespace

// A thread's stack never moves, and on the main thread the query parses
// /proc/self/maps: every stack scan asks, so each thread asks the system once.
void* threadStackBase()
{
    thread_local void* base = queryThreadStackBase();
    return base;
}

} // namespace TVgc
