#include "platform/ios/system/LocalConnectionSegment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/ios/system/SharedSegments.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {

namespace {

// The calling thread's depth in the lock.
thread_local int32_t lockDepth = 0;

// The device gives each application names of its own; here the process is
// the application, so the name is the process's.
std::string semaphorePathOf(const std::string& name)
{
    return "/vyr-" + std::to_string(::getpid()) + "-" + name;
}

timespec deadlineAfter(uint32_t milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t nanos = uint64_t(now.tv_nsec) + uint64_t(milliseconds) * 1000000;
    now.tv_sec += time_t(nanos / 1000000000);
    now.tv_nsec = long(nanos % 1000000000);
    return now;
}

} // namespace

uint32_t LocalConnectionSegment::keyOfUser(uint32_t uid)
{
    uint32_t h = uid + ~(uid << 15);
    h ^= h >> 10;
    h += h << 3;
    h ^= h >> 6;
    h *= 16389;
    const uint32_t key = h ^ (h >> 16);
    return key ? key : 1;
}

std::string LocalConnectionSegment::semaphoreName(uint32_t key) { return std::to_string(key); }

LocalConnectionSegment::LocalConnectionSegment()
{
    const uint32_t key = keyOfUser(uint32_t(::getuid()));
    m_semaphorePath = semaphorePathOf(semaphoreName(key));
    m_semaphore = sem_open(m_semaphorePath.c_str(), O_CREAT, kSemaphoreMode, 1);
    if (m_semaphore == SEM_FAILED)
        return;
    // A thread holding the lock through another transport already excludes
    // the others: waiting again would only time out against itself.
    const bool heldHere = lockDepth > 0;
    if (!heldHere && !waitForSemaphore()) {
        closeSemaphore(false);
        return;
    }
    bool inUse = false;
    if (SharedSegments::open(m_idCell, int32_t(key), kSegmentBytes, inUse)) {
        m_memory = SharedSegments::attach(m_idCell);
        m_fresh = !inUse;
    }
    if (!heldHere)
        sem_post(m_semaphore);
    if (!m_memory) {
        SharedSegments::releaseWhenDetached(m_idCell);
        closeSemaphore(m_idCell == 0);
    }
}

LocalConnectionSegment::~LocalConnectionSegment()
{
    if (m_memory)
        SharedSegments::detach(m_memory);
    const bool hadSegment = m_idCell != 0;
    if (hadSegment)
        SharedSegments::releaseWhenDetached(m_idCell);
    // The last transport of the process takes the name with the segment.
    closeSemaphore(hadSegment && m_idCell == 0);
}

void LocalConnectionSegment::closeSemaphore(bool unlinkName)
{
    if (m_semaphore == SEM_FAILED)
        return;
    sem_close(m_semaphore);
    m_semaphore = SEM_FAILED;
    if (unlinkName)
        sem_unlink(m_semaphorePath.c_str());
}

bool LocalConnectionSegment::waitForSemaphore()
{
    const timespec deadline = deadlineAfter(kLockWaitMs);
    int result;
    do {
        result = sem_timedwait(m_semaphore, &deadline);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

int32_t LocalConnectionSegment::lock()
{
    if (!m_memory || m_idCell == 0)
        return 0;
    if (lockDepth >= 1)
        return ++lockDepth;
    if (!waitForSemaphore()) {
        lockDepth = 0;
        return 0;
    }
    m_lockTime = uint32_t(coreplayer::platformGetTimerMs());
    lockDepth = 1;
    return 1;
}

// Only the outermost unlock of a held lock posts: an unlock without a lock
// must not let a second holder in.
int32_t LocalConnectionSegment::unlock()
{
    if (m_idCell == 0)
        return 0;
    if (lockDepth >= 2)
        return --lockDepth;
    if (lockDepth == 1)
        sem_post(m_semaphore);
    lockDepth = 0;
    return 0;
}

} // namespace vyr
