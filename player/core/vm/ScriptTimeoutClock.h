#pragma once

// The deadline of the running script, shared by the player's thread (which
// arms, pauses and disarms it) and the watchdog thread (which asks whether it
// has passed). Times are milliseconds of the player's timer, which wraps below
// 2^31: every comparison is a signed difference, so a wrap between arming and
// the check neither fires early nor leaves the limit asleep.

#include <cstdint>

#include "vm/gc/TMutex.h"

namespace coreplayer {

class ScriptTimeoutClock {
public:
    // All the clock holds, so that a run of its own (code the debugger runs
    // while the script is stopped) gives the stopped run back as it was.
    struct State {
        int32_t deadline = 0;
        int32_t pauseStart = 0;
        bool armed = false;
        bool paused = false;
    };

    // The deadline is limitMs after now; a paused clock runs again.
    void arm(int32_t now, int32_t limitMs);
    void disarm();
    // Armed, running, and now is past the deadline.
    bool hasExpired(int32_t now);

    // Nested pauses are one pause; resuming moves the deadline by the pause.
    void pause(int32_t now);
    void resume(int32_t now);

    bool isArmed();
    bool isPaused();
    int32_t deadline();
    State state();
    void restore(const State& state);

private:
    static bool isAfter(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)) > 0; }

    TVgc::TMutex m_lock;
    int32_t m_deadline = 0;
    int32_t m_pauseStart = 0;
    bool m_armed = false;
    bool m_paused = false;
};

} // namespace coreplayer
