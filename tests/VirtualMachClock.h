#pragma once

// A host clock that stands still until a test moves it, installed for the
// object's life: its ticks are nanoseconds.

#include <atomic>
#include <cstdint>

#include "host/mach/MachClock.h"

namespace vyr::test {

class VirtualMachClock : public host::MachClock {
public:
    explicit VirtualMachClock(uint64_t startMs = 1000) : m_ns(startMs * 1000000) { host::MachClock::install(this); }
    ~VirtualMachClock() override { host::MachClock::install(nullptr); }
    VirtualMachClock(const VirtualMachClock&) = delete;
    VirtualMachClock& operator=(const VirtualMachClock&) = delete;

    uint64_t absoluteTime() const override { return m_ns.load(); }
    host::MachTimebase timebase() const override { return {1, 1}; }
    void advanceMs(double ms) { m_ns += uint64_t(ms * 1e6); }

private:
    std::atomic<uint64_t> m_ns;
};

} // namespace vyr::test
