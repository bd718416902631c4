#pragma once

// A one-shot event that threads wait on: set wakes one wait, which clears
// it again; sets that no wait saw in between count as one.

#include <pthread.h>

#include <cstdint>

namespace vyr {

class PlatformEvent {
public:
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
    static constexpr int32_t kSignalled = 0;
    static constexpr int32_t kTimedOut = 1;

    explicit PlatformEvent(void* owner = nullptr);
    ~PlatformEvent();
    PlatformEvent(const PlatformEvent&) = delete;
    PlatformEvent& operator=(const PlatformEvent&) = delete;

    void set();
    void reset();
    // kSignalled (the event is cleared) or kTimedOut, which a failed wait
    // answers too: a caller never takes an error for a signal.
    int32_t wait(uint32_t timeoutMs);

    void* owner() const { return m_owner; }

private:
    bool waitUntilSignalled(uint32_t timeoutMs);

    void* m_owner;
    pthread_cond_t m_condition;
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    bool m_signalled = false;
};

} // namespace vyr
