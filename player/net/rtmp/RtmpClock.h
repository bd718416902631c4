#pragma once

#include <chrono>
#include <cstdint>

namespace coreplayer {

// The connection's millisecond clock (the player's, or a test's).
class RtmpClock {
public:
    virtual ~RtmpClock() = default;
    virtual uint32_t nowMs() = 0;
};

// Milliseconds of the system's monotonic clock since the clock was made:
// a connection's threads read it after the player may be gone.
class SteadyRtmpClock final : public RtmpClock {
public:
    uint32_t nowMs() override
    {
        using namespace std::chrono;
        return uint32_t(duration_cast<milliseconds>(steady_clock::now() - m_start).count());
    }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace coreplayer
