#pragma once

// The clocks of the GL comparison programs, and a side's pass timed with GL's
// queue drained inside or after the measured part.

#include <chrono>
#include <ctime>

#include "host/eagl/GlApi.h"

namespace bench {

inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// In wall time, the queue drained inside: the work is not done until GL has it.
template <typename Pass>
double drainedPassSeconds(const host::GlApi& gl, Pass pass)
{
    const double start = wallSeconds();
    pass();
    gl.glFinish();
    return wallSeconds() - start;
}

// In the process's time, the queue drained after: what the calls cost the caller.
template <typename Pass>
double callerPassSeconds(const host::GlApi& gl, Pass pass)
{
    const double start = processSeconds();
    pass();
    const double seconds = processSeconds() - start;
    gl.glFinish();
    return seconds;
}

} // namespace bench
