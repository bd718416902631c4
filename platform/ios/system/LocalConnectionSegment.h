#pragma once

// The platform side of the local-connection transport: the process's one
// segment, 64528 bytes, and the named semaphore that guards it, both named
// after a key made from the user id. The segment is in this process, so
// every player of it shares one per user; the semaphore is the user's own
// (mode 0600) and every wait on it is bounded: a wait that times out is a
// lock not taken. The lock is recursive within a thread.

#include <semaphore.h>

#include <cstdint>
#include <string>

namespace vyr {

class LocalConnectionSegment {
public:
    static constexpr int32_t kSegmentBytes = 64528;
    static constexpr uint32_t kSemaphoreMode = 0600;
    static constexpr uint32_t kLockWaitMs = 1000;
    // A message left in the segment longer than this is discarded.
    static constexpr uint32_t kStaleMessageMs = 300;

    // The key of the user id: a hash without a random part, never 0.
    static uint32_t keyOfUser(uint32_t uid);
    // The key as unsigned decimal.
    static std::string semaphoreName(uint32_t key);

    // Opens the semaphore and the segment for the calling process's user;
    // without them the transport has no segment.
    LocalConnectionSegment();
    ~LocalConnectionSegment();
    LocalConnectionSegment(const LocalConnectionSegment&) = delete;
    LocalConnectionSegment& operator=(const LocalConnectionSegment&) = delete;

    // Null without a segment.
    void* memory() const { return m_memory; }
    // The segment was not in use before this opening: its layout is to be made.
    bool fresh() const { return m_fresh; }
    int32_t segmentId() const { return m_idCell; }

    // This thread's lock depth afterwards; 0 when the lock could not be had.
    int32_t lock();
    int32_t unlock();
    // When the lock was last taken, on the millisecond clock.
    uint32_t lockTime() const { return m_lockTime; }
    uint32_t staleMessageAge() const { return kStaleMessageMs; }

private:
    bool waitForSemaphore();
    // Unlinked with the process's segment, so that nothing is left behind.
    void closeSemaphore(bool unlinkName);

    void* m_memory = nullptr;
    bool m_fresh = false;
    uint32_t m_lockTime = 0;
    sem_t* m_semaphore = SEM_FAILED;
    std::string m_semaphorePath;
    int32_t m_idCell = 0;
};

} // namespace vyr
