#pragma once

// How a thread with a safepoint record blocks: while it waits for a lock or a
// condition it stands at a safepoint, so that it never holds up a safepoint task.

#include <pthread.h>

#include <cstdint>

namespace TVgc {

class RecursiveMonitor;

// Takes the mutex. When another thread holds it and the calling thread has a
// current safepoint record that is not at a safepoint, the thread waits for it
// at a safepoint.
void lockSafepointAware(pthread_mutex_t* mutex);

// Waits on the monitor's condition; the caller holds the monitor.
void safepointAwareWait(RecursiveMonitor& monitor);
// Waits on a condition with its mutex, held by the caller.
void safepointAwareConditionWait(pthread_cond_t* condition, pthread_mutex_t* mutex);
// The same for at most the given time; true when the time ran out.
bool safepointAwareConditionWaitFor(pthread_cond_t* condition, pthread_mutex_t* mutex, uint32_t milliseconds);

// Run (through callWithRegisterArea) by a thread that found a safepoint request
// in its interrupt word: it stands at its safepoint until the requester's task
// has ended. A thread without a current record returns at once.
void* safepointWaitCallback(void* stackPointer, void* argument, void* userData);

} // namespace TVgc
