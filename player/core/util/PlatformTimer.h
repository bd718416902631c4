#pragma once

#include <cstdint>

namespace coreplayer {

// Records the timer's origin on the first call; the platform's start-up
// makes it. Without it the origin is the clock's zero.
void platformTimerStart();

// Milliseconds since the origin, rounded, on host::MachClock (which a test
// or a headless run replaces with a virtual clock). The count wraps to 0 at
// 2^31 (after about 24.8 days) and is never negative, so it suits only
// differences of short spans.
int32_t platformGetTimerMs();

// The same clock in 64 bits from its zero, which never wraps: what
// deadlines are kept on.
uint64_t platformMonotonicMs();

} // namespace coreplayer
