#pragma once

// Thread-local keys, threads, condition variables and thread attributes of the
// memory manager and the VM. Every primitive answers success or failure.

#include <pthread.h>
#include <time.h>

#include <cstddef>
#include <cstdint>

namespace TVgc {

using ThreadEntry = void* (*)(void* argument);

bool createThreadKey(pthread_key_t* key);
void deleteThreadKey(pthread_key_t key);

bool createThread(pthread_t* thread, const pthread_attr_t* attributes, ThreadEntry entry, void* argument);
bool detachThread(pthread_t thread);

// The relative time-out of a timed wait: whole seconds and the remaining nanoseconds.
timespec relativeTimeout(uint32_t milliseconds);

// A sleep of the given microseconds as whole seconds and the remaining
// nanoseconds, the only form nanosleep accepts for a second or more.
timespec sleepTimeFor(uint64_t microseconds);

// Sleeps the whole duration, going on after signals; false when the platform refused.
bool sleepFor(timespec duration);

// The caller holds the mutex. Answers true when the wait ended without a wake-up
// (the time ran out, or the platform refused the wait).
bool conditionWaitTimed(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t milliseconds);
bool conditionWait(pthread_cond_t* condition, pthread_mutex_t* mutex);
bool conditionBroadcast(pthread_cond_t* condition);
bool conditionSignal(pthread_cond_t* condition);

// A recursive mutex: the owning thread may take it again. Answers the
// platform's error code, 0 on success.
int createRecursiveMutex(pthread_mutex_t* mutex);
bool destroyMutex(pthread_mutex_t* mutex);
// Lock and unlock of an initialised mutex. The platform refuses them only for a
// broken or misused mutex; the process then stops rather than run unguarded.
void lockMutex(pthread_mutex_t* mutex);
void unlockMutex(pthread_mutex_t* mutex);
// True when the mutex was taken; false when another thread holds it.
bool tryLockMutex(pthread_mutex_t* mutex);

bool createCondition(pthread_cond_t* condition);
bool destroyCondition(pthread_cond_t* condition);

bool initThreadAttributes(pthread_attr_t* attributes);
bool setThreadStackSize(pthread_attr_t* attributes, size_t bytes);

} // namespace TVgc
