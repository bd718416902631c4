#pragma once

// The state of the player's frame timer and of its frame loop: the platform
// timer's interval and the starts it holds, the root movie's frame interval
// and rate, and whether the loop is paused or throttled. The operations that
// change it (startFrameTimer, pause, resume, throttle, unthrottle,
// setFrameRate) are the player's, in CorePlayerEvents.cpp.

#include <cstdint>

namespace coreplayer {

struct FrameTimerState {
    // The running platform timer's interval in milliseconds.
    int32_t frameInterval = 0;
    // The starts of the platform timer not yet stopped.
    int32_t timerRunning = 0;
    // The root movie's frame interval in milliseconds, and its frames per
    // second as the movie declared it or script set it.
    double movieFrameInterval = 0;
    double frameRate = 0;
    // A network transfer keeps the frames at least this short (ms); 0 none.
    int32_t transferInterval = 0;
    bool movieRunning = false;
    bool paused = false;
    bool throttled = false;

    // The rate follows: 1000 / ms, 0 without an interval.
    void setMovieFrameInterval(double ms)
    {
        movieFrameInterval = ms;
        frameRate = ms > 0 ? 1000.0 / ms : 0;
    }
};

} // namespace coreplayer
