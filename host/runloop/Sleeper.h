#pragma once

#include <cstdint>

namespace host {

// Puts the calling thread to sleep; replaceable so that a virtual clock can
// take the time forward instead.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(uint32_t milliseconds) const;

    static const Sleeper& current();
    // A sleeper that outlives its use; null brings the system's back.
    static void install(const Sleeper* sleeper);
};

} // namespace host
