#pragma once

// A thread that calls back at a fixed interval (the sampler's tick).

#include <cstdint>

namespace razuvez {

class TimerCallback {
public:
    // Runs on the timer's own thread.
    virtual void timerFired() = 0;

protected:
    ~TimerCallback() = default;
};

struct TimerRecord;

// Starts a thread that sleeps the interval and then calls the callback, for as
// long as the interval is not 0; an interval of 0 runs no callback. Answers null
// when no record or no thread could be had.
TimerRecord* startTimerThread(uint32_t intervalMicros, TimerCallback* callback);

// Ends the thread (after its current sleep and callback) and frees the record;
// null does nothing.
void stopTimerThread(TimerRecord* record);

} // namespace razuvez
