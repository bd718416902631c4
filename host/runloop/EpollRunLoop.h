#pragma once

#include <atomic>
#include <vector>

#include "host/runloop/RunLoop.h"

namespace host {

// The run loop on the kernel's facilities: epoll waits, an eventfd carries
// the wake-up, each timer is a timerfd on the monotonic clock, the clock that
// MachClock reads.
class EpollRunLoop : public RunLoop {
public:
    EpollRunLoop();
    ~EpollRunLoop() override;
    EpollRunLoop(const EpollRunLoop&) = delete;
    EpollRunLoop& operator=(const EpollRunLoop&) = delete;

    // False when the system refused the epoll set or the eventfd.
    bool valid() const { return m_epoll >= 0 && m_wakeFd >= 0; }

    int32_t addTimer(uint32_t intervalMs, Callback callback, void* context) override;
    void removeTimer(int32_t id) override;
    int32_t timerCount() const override { return static_cast<int32_t>(m_timers.size()); }
    bool wake() override;
    bool runOnce(int32_t timeoutMs) override;

private:
    struct Timer {
        int32_t id;
        int fd;
        Callback callback;
        void* context;
    };

    void serviceWake();
    void serviceTimer(int32_t id);

    int m_epoll = -1;
    int m_wakeFd = -1;
    int32_t m_nextTimerId = 1;
    std::vector<Timer> m_timers;
    std::atomic<bool> m_wakePending{false};
};

} // namespace host
