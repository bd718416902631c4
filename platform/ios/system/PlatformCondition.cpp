/*
 * Wraps the pthread condition calls, turning their error numbers into booleans and logging wait
 * failures other than a timeout.
 */
#include "platform/ios/system/PlatformCondition.h"

#include "host/thread/MonotonicWait.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vyr {

// True does not prove that the awaited state holds: spurious wake-ups and logged errors return it
// too, so callers recheck their state under the mutex. Each call starts a full timeout anew.
bool platformCondWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t timeoutMs)
{
    if (timeoutMs == kPlatformWaitForever) {
        const int error = pthread_cond_wait(condition, mutex);
        if (error != 0)
            std::fprintf(stderr, "pthread_cond_wait: %s\n", std::strerror(error));
        return true;
    }
    const timespec deadline = host::monotonicDeadlineAfter(timeoutMs);
    const int error = pthread_cond_clockwait(condition, mutex, CLOCK_MONOTONIC, &deadline);
    if (error != 0 && error != ETIMEDOUT)
        std::fprintf(stderr, "pthread_cond_clockwait: %s\n", std::strerror(error));
    return error != ETIMEDOUT;
}

bool platformCondSignal(pthread_cond_t* condition)
{
    return pthread_cond_signal(condition) == 0;
}

bool platformCondBroadcast(pthread_cond_t* condition)
{
    return pthread_cond_broadcast(condition) == 0;
}

} // namespace vyr
