#pragma once

// The platform mutex of the VM and the player: a recursive critical section
// whose lock is safepoint-aware.

#include "vm/gc/PlatformCriticalSection.h"

#include <cstdint>

namespace TVgc {

class TMutex : public PlatformCriticalSection {
public:
    TMutex();
    ~TMutex() override;

    // Both do nothing when the mutex could not be created.
    void lock() override;
    void unlock() override;
};

// A TMutex with a condition variable, for a holder that waits for a change
// made under the same mutex.
class TMutexWithCondition : public TMutex {
public:
    TMutexWithCondition();
    ~TMutexWithCondition() override;

    bool conditionInitialized() const { return m_conditionInitialized; }

    // The caller holds the mutex. Nothing is waited for when the mutex or the
    // condition could not be created.
    void wait();
    // Waits at most the given time; true when the time ran out.
    bool waitFor(uint32_t milliseconds);
    void notify();
    void notifyAll();

private:
    bool usable() const { return initialized() && m_conditionInitialized; }

    pthread_cond_t m_condition;
    bool m_conditionInitialized;
};

} // namespace TVgc
