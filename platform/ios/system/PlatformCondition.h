#pragma once

// Conditions of the platform threads. Their waits run to deadlines on the
// monotonic clock (host/thread/MonotonicWait.h makes such conditions).

#include <pthread.h>

#include <cstdint>

namespace vyr {

constexpr uint32_t kPlatformWaitForever = 0xFFFFFFFF;

// Waits on the condition with the mutex, which the caller holds; without a
// limit for kPlatformWaitForever. False only when the time ran out.
bool platformCondWait(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t timeoutMs);
// Wake one or every waiter; false when the system refused.
bool platformCondSignal(pthread_cond_t* condition);
bool platformCondBroadcast(pthread_cond_t* condition);

} // namespace vyr
