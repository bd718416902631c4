#pragma once

// The recursive platform mutex whose holds are registered with the thread's heap
// entry frame, so that an out-of-memory abort can release them.

#include "vm/gc/AbortUnwindObject.h"

#include <pthread.h>

#include <cstdint>

namespace TVgc {

class PlatformCriticalSection : public AbortUnwindObject {
public:
    // Drops the registrations that remain; the mutex itself belongs to the subclass.
    ~PlatformCriticalSection() override;

    // Releases the lock as many times as it was registered.
    void unwind() override;

    virtual void lock() = 0;
    virtual void unlock() = 0;

    bool initialized() const { return m_initialized; }
    // Nested holds registered by the owning thread.
    uint32_t holdCount() const { return m_holdCount; }

protected:
    PlatformCriticalSection() = default;

    // Creates the recursive mutex; answers the platform's error code (0 on success).
    int init();
    // Destroys the mutex unless another thread holds it; the section is
    // uninitialised afterwards in every case.
    void destroy();

    pthread_mutex_t m_mutex;

private:
    friend void enterCriticalSection(PlatformCriticalSection& section);
    friend void leaveCriticalSection(PlatformCriticalSection& section);

    // Lowers the hold count by one registration; false when nothing could be dropped.
    bool dropHold();

    uint32_t m_holdCount = 0;
    bool m_initialized = false;
};

// Locks the section and, on a thread inside the page heap, registers the hold.
void enterCriticalSection(PlatformCriticalSection& section);
// Bookkeeping of a release; the caller unlocks through the section afterwards.
void leaveCriticalSection(PlatformCriticalSection& section);

} // namespace TVgc
