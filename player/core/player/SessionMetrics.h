#pragma once

// The profiling totals of one movie session, behind its metrics line: when
// the session took its first sample and wrote its last line, the memory
// peak with the time of its last sample, and the milliseconds spent in the
// frame work and in rendering.

#include <cstdint>

namespace coreplayer {

struct SessionMetrics {
    bool sessionActive = false;
    int32_t metricsStartTime = 0;
    int32_t lastMetricsTime = 0;
    int32_t lastMemorySample = 0;
    uint64_t peakMemory = 0;
    int32_t scriptTimeTotal = 0;
    int32_t renderTimeTotal = 0;
};

} // namespace coreplayer
