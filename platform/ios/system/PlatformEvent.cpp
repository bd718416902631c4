/*
 * An event that set raises and one successful wait consumes, built from a flag guarded by a mutex
 * and a condition on the monotonic clock.
 */
#include "platform/ios/system/PlatformEvent.h"

#include "host/thread/MonotonicWait.h"

namespace vyr {

PlatformEvent::PlatformEvent(void* owner) : m_owner(owner)
{
    host::initMonotonicCondition(&m_condition);
}

PlatformEvent::~PlatformEvent()
{
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

// Sets are not counted: two before a wait release one waiter. The flag keeps a set that comes
// before its wait.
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
    // Lowered under the same lock that saw it raised, so no second waiter takes the same set.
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
    // One absolute deadline serves the whole loop, so spurious wake-ups do not lengthen the wait.
    const timespec deadline = host::monotonicDeadlineAfter(timeoutMs);
    while (!m_signalled) {
        const int error = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
        if (error != 0)
            return m_signalled;
    }
    return true;
}

} // namespace vyr
