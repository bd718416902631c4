#pragma once

#include <atomic>
#include <cstdint>

#include "host/mach/MachClock.h"
#include "host/runloop/Sleeper.h"

namespace host {

// A clock that moves only when told, in nanosecond ticks. Installed, it is
// the process's clock and its sleeper: a sleep moves it forward at once.
class VirtualClock : public MachClock, public Sleeper {
public:
    explicit VirtualClock(uint64_t startMs = 0) : m_now(startMs * kNanosPerMs) {}
    ~VirtualClock() override { uninstall(); }

    uint64_t absoluteTime() const override { return m_now.load(std::memory_order_acquire); }
    MachTimebase timebase() const override { return {1, 1}; }
    void sleepMs(uint32_t milliseconds) const override { advanceMs(milliseconds); }

    uint64_t nowMs() const { return absoluteTime() / kNanosPerMs; }
    void advanceMs(uint64_t milliseconds) const { m_now.fetch_add(milliseconds * kNanosPerMs, std::memory_order_acq_rel); }
    void setMs(uint64_t milliseconds) const { m_now.store(milliseconds * kNanosPerMs, std::memory_order_release); }

    void install();
    void uninstall();

private:
    static constexpr uint64_t kNanosPerMs = 1000000;

    mutable std::atomic<uint64_t> m_now;
    bool m_installed = false;
};

} // namespace host
