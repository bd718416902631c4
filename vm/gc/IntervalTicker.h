#pragma once

// A small thread that raises a flag at a fixed interval; the sampler uses one
// to mark that a sample is due.

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace TVgc {

class IntervalTicker {
public:
    // Starts a thread that sleeps the interval and then stores 1 in the flag,
    // until stopped. Null when no thread could be started.
    static IntervalTicker* start(uint32_t milliseconds, std::atomic<int32_t>* flag);

    // Ends the thread (after its current sleep) and frees the ticker.
    void stop();

private:
    IntervalTicker(uint64_t intervalMicros, std::atomic<int32_t>* flag);
    static void* run(void* argument);
    void release();

    uint64_t m_intervalMicros;
    pthread_t m_thread{};
    // Cleared by the stopping thread while the ticker's thread reads it.
    std::atomic<std::atomic<int32_t>*> m_flag;
};

} // namespace TVgc
