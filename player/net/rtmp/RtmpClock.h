#pragma once

#include <cstdint>

namespace coreplayer {

// The connection's millisecond clock (the player's, or a test's).
class RtmpClock {
public:
    virtual ~RtmpClock() = default;
    virtual uint32_t nowMs() = 0;
};

} // namespace coreplayer
