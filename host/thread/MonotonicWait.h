#pragma once

// Waits of the platform threads run to deadlines on the monotonic clock: a
// change of the wall-clock time neither stretches nor cuts them, and a
// thread ends in real time whatever clock the process otherwise runs on.

#include <pthread.h>

#include <cstdint>
#include <ctime>

namespace host {

// A condition whose timed waits read the monotonic clock. Only a system
// without one refuses, and no platform thread could wait there: it aborts.
void initMonotonicCondition(pthread_cond_t* condition);

// The monotonic time the given milliseconds from now.
timespec monotonicDeadlineAfter(uint32_t milliseconds);

} // namespace host
