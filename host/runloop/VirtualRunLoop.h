#pragma once

#include <atomic>
#include <vector>

#include "host/runloop/RunLoop.h"
#include "host/runloop/VirtualClock.h"

namespace host {

// A run loop on a virtual clock: nothing fires until the owner moves the
// clock, and then the wake-up and the due timers run in time order. It never
// sleeps.
class VirtualRunLoop : public RunLoop {
public:
    explicit VirtualRunLoop(const VirtualClock& clock) : m_clock(clock) {}

    int32_t addTimer(uint32_t intervalMs, Callback callback, void* context) override;
    void removeTimer(int32_t id) override;
    int32_t timerCount() const override { return static_cast<int32_t>(m_timers.size()); }
    bool wake() override;
    // Moves the clock to the next due event when it lies within timeoutMs.
    bool runOnce(int32_t timeoutMs) override;

    bool wakePending() const { return m_wakePending.load(std::memory_order_acquire); }
    // Runs everything due up to now + milliseconds, leaving the clock there.
    void advanceMs(uint64_t milliseconds);

private:
    struct Timer {
        int32_t id;
        uint64_t intervalMs;
        uint64_t dueMs;
        Callback callback;
        void* context;
    };

    bool runPendingWake();
    // The timer due first at or before limitMs; null when none.
    const Timer* nextDue(uint64_t limitMs) const;
    void fire(int32_t id);

    const VirtualClock& m_clock;
    std::vector<Timer> m_timers;
    int32_t m_nextTimerId = 1;
    std::atomic<bool> m_wakePending{false};
};

} // namespace host
