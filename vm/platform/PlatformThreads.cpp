/*
 * Wraps the pthread, condition and sleep calls so that most of them turn the platform's error code
 * into a plain success flag. Locking and unlocking have no result to check: an unexpected error
 * there is logged and aborts the process. Time-outs start as relative values split into seconds
 * and nanoseconds, and the timed wait adds them to the monotonic clock to get the absolute
 * deadline it needs.
 */
#include "vm/platform/PlatformThreads.h"

#include "vm/platform/PlatformOutput.h"

#include <cerrno>
#include <cstdlib>

namespace TVgc {

namespace {

constexpr long kNanosPerSecond = 1000000000;
constexpr long kNanosPerMillisecond = 1000000;
constexpr long kNanosPerMicrosecond = 1000;
constexpr uint64_t kMicrosPerSecond = 1000000;

bool deadlineAfter(const timespec& timeout, timespec* deadline)
{
    if (clock_gettime(CLOCK_MONOTONIC, deadline) != 0)
        return false;
    deadline->tv_sec += timeout.tv_sec;
    deadline->tv_nsec += timeout.tv_nsec;
    // Both nanosecond parts are below one second, so a single carry is enough: 0.7 s plus 0.6 s
    // becomes 1 s and 300000000 ns. The wait rejects a deadline whose nanoseconds reach a full
    // second.
    if (deadline->tv_nsec >= kNanosPerSecond) {
        deadline->tv_sec += 1;
        deadline->tv_nsec -= kNanosPerSecond;
    }
    return true;
}

[[noreturn]] void stopOnMutexError(const char* operation, int error)
{
    logMessage("%s failed: %d\n", operation, error);
    std::abort();
}

} // namespace

bool createThreadKey(pthread_key_t* key)
{
    // No destructor is registered, so a value still stored when its thread exits is not released.
    return pthread_key_create(key, nullptr) == 0;
}

void deleteThreadKey(pthread_key_t key)
{
    if (int error = pthread_key_delete(key))
        logMessage("pthread_key_delete failed: %d\n", error);
}

bool createThread(pthread_t* thread, const pthread_attr_t* attributes, ThreadEntry entry, void* argument)
{
    return pthread_create(thread, attributes, entry, argument) == 0;
}

bool detachThread(pthread_t thread)
{
    return pthread_detach(thread) == 0;
}

timespec relativeTimeout(uint32_t milliseconds)
{
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // 2500 ms gives 2 s and 500000000 ns; the remainder is at most 999, so the product fits even a
    // 32-bit long.
    timeout.tv_nsec = static_cast<long>(milliseconds % 1000) * kNanosPerMillisecond;
    return timeout;
}

timespec sleepTimeFor(uint64_t microseconds)
{
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(microseconds / kMicrosPerSecond);
    duration.tv_nsec = static_cast<long>(microseconds % kMicrosPerSecond) * kNanosPerMicrosecond;
    return duration;
}

bool sleepFor(timespec duration)
{
    timespec remaining{};
    while (nanosleep(&duration, &remaining) != 0) {
        if (errno != EINTR)
            return false;
        // An interrupted nanosleep reports the time left; sleeping the full duration again would
        // lengthen the sleep with every signal.
        duration = remaining;
    }
    return true;
}

bool conditionWaitTimed(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t milliseconds)
{
    // The monotonic clock keeps a change of the wall clock from stretching or cutting the wait.
    timespec deadline{};
    if (!deadlineAfter(relativeTimeout(milliseconds), &deadline))
        return true;
    // False also covers a spurious wake-up, so the caller must test its condition again. The
    // result is the reverse of conditionWait, where true means success.
    return pthread_cond_clockwait(condition, mutex, CLOCK_MONOTONIC, &deadline) != 0;
}

bool conditionWait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    return pthread_cond_wait(condition, mutex) == 0;
}

bool conditionBroadcast(pthread_cond_t* condition)
{
    return pthread_cond_broadcast(condition) == 0;
}

bool conditionSignal(pthread_cond_t* condition)
{
    return pthread_cond_signal(condition) == 0;
}

int createRecursiveMutex(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attributes;
    if (int error = pthread_mutexattr_init(&attributes))
        return error;
    int error = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (!error)
        error = pthread_mutex_init(mutex, &attributes);
    const int released = pthread_mutexattr_destroy(&attributes);
    // When only releasing the attributes failed, the new mutex is destroyed again, since the
    // caller will take the error code to mean it has none.
    if (!error && released) {
        destroyMutex(mutex);
        return released;
    }
    return error;
}

bool destroyMutex(pthread_mutex_t* mutex)
{
    return pthread_mutex_destroy(mutex) == 0;
}

void lockMutex(pthread_mutex_t* mutex)
{
    if (int error = pthread_mutex_lock(mutex))
        stopOnMutexError("pthread_mutex_lock", error);
}

void unlockMutex(pthread_mutex_t* mutex)
{
    if (int error = pthread_mutex_unlock(mutex))
        stopOnMutexError("pthread_mutex_unlock", error);
}

bool tryLockMutex(pthread_mutex_t* mutex)
{
    const int error = pthread_mutex_trylock(mutex);
    // A busy mutex is an ordinary answer here, unlike the other errors, which stop the process.
    if (error == EBUSY)
        return false;
    if (error)
        stopOnMutexError("pthread_mutex_trylock", error);
    return true;
}

bool createCondition(pthread_cond_t* condition)
{
    return pthread_cond_init(condition, nullptr) == 0;
}

bool destroyCondition(pthread_cond_t* condition)
{
    return pthread_cond_destroy(condition) == 0;
}

bool initThreadAttributes(pthread_attr_t* attributes)
{
    return pthread_attr_init(attributes) == 0;
}

bool setThreadStackSize(pthread_attr_t* attributes, size_t bytes)
{
    return pthread_attr_setstacksize(attributes, bytes) == 0;
}

} // namespace TVgc
