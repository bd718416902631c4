#pragma once

#include <cstdint>

namespace coreplayer {

// The player's millisecond timer, read from host::MachClock so that a test or
// a headless run can install a virtual clock.
int32_t platformGetTimerMs();

// The same clock in 64 bits, which never wraps: what deadlines are kept on.
uint64_t platformMonotonicMs();

} // namespace coreplayer
