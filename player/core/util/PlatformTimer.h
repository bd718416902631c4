#pragma once

#include <cstdint>

namespace coreplayer {

// The player's millisecond timer, read from host::MachClock so that a test or
// a headless run can install a virtual clock.
int32_t platformGetTimerMs();

} // namespace coreplayer
