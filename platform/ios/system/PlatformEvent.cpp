#include "platform/ios/system/PlatformEvent.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vyr {

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

// Deadlines run on the monotonic clock, which a change of the wall-clock
// time does not move.
void initMonotonicCondition(pthread_cond_t* condition)
{
    pthread_condattr_t attributes;
    int error = pthread_condattr_init(&attributes);
    if (error == 0) {
        error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        if (error == 0)
            error = pthread_cond_init(condition, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    if (error != 0) {
        // Only a system without a monotonic clock refuses, and no event can wait there.
        std::fprintf(stderr, "pthread_cond_init: %s\n", std::strerror(error));
        std::abort();
    }
}

timespec monotonicDeadline(uint32_t timeoutMs)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        std::perror("clock_gettime(CLOCK_MONOTONIC)");
        std::abort();
    }
    const int64_t nanos = int64_t(now.tv_nsec) + int64_t(timeoutMs % 1000) * 1000000;
    return timespec{now.tv_sec + time_t(timeoutMs / 1000) + time_t(nanos / kNanosPerSecond),
                    long(nanos % kNanosPerSecond)};
}

} // namespace

PlatformEvent::PlatformEvent(void* owner) : m_owner(owner)
{
    initMonotonicCondition(&m_condition);
}

PlatformEvent::~PlatformEvent()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void PlatformEvent::set()
{
    pthread_mutex_lock(&m_mutex);
    m_signalled = true;
    pthread_mutex_unlock(&m_mutex);
    pthread_cond_signal(&m_condition);
}

void PlatformEvent::reset()
{
    pthread_mutex_lock(&m_mutex);
    m_signalled = false;
    pthread_mutex_unlock(&m_mutex);
}

int32_t PlatformEvent::wait(uint32_t timeoutMs)
{
    pthread_mutex_lock(&m_mutex);
    const bool signalled = waitUntilSignalled(timeoutMs);
    if (signalled)
        m_signalled = false;
    pthread_mutex_unlock(&m_mutex);
    return signalled ? kSignalled : kTimedOut;
}

bool PlatformEvent::waitUntilSignalled(uint32_t timeoutMs)
{
    if (timeoutMs == kWaitForever) {
        while (!m_signalled) {
            if (pthread_cond_wait(&m_condition, &m_mutex) != 0)
                return false;
        }
        return true;
    }
    const timespec deadline = monotonicDeadline(timeoutMs);
    while (!m_signalled) {
        const int error = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
        if (error != 0)
            return m_signalled;
    }
    return true;
}

} // namespace vyr
