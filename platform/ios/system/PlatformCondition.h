#pragma once

// Conditions of the platform threads. Their waits run to deadlines on the
// monotonic clock, which a change of the wall-clock time does not move.

#include <pthread.h>

#include <cstdint>
#include <ctime>

namespace vyr {

constexpr uint32_t kPlatformWaitForever = 0xFFFFFFFF;

// A condition whose timed waits read the monotonic clock. Only a system
// without one refuses, and no platform thread could wait there: it aborts.
void platformCondInit(pthread_cond_t* condition);

// The monotonic time the given milliseconds from now.
timespec monotonicDeadlineAfter(uint32_t milliseconds);

// Waits on the condition with the mutex, which the caller holds; without a
// limit for kPlatformWaitForever. False only when the time ran out.
bool platformCondWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t timeoutMs);
// Wake one or every waiter; false when the system refused.
bool platformCondSignal(pthread_cond_t* condition);
bool platformCondBroadcast(pthread_cond_t* condition);

} // namespace vyr
