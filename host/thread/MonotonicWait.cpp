#include "host/thread/MonotonicWait.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

} // namespace

void initMonotonicCondition(pthread_cond_t* condition)
{
    pthread_condattr_t attributes;
    int error = pthread_condattr_init(&attributes);
    if (error == 0) {
        error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        if (error == 0)
            error = pthread_cond_init(condition, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    if (error != 0) {
        std::fprintf(stderr, "pthread_cond_init: %s\n", std::strerror(error));
        std::abort();
    }
}

timespec monotonicDeadlineAfter(uint32_t milliseconds)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        std::perror("clock_gettime(CLOCK_MONOTONIC)");
        std::abort();
    }
    const int64_t nanos = int64_t(now.tv_nsec) + int64_t(milliseconds % 1000) * 1000000;
    return timespec{now.tv_sec + time_t(milliseconds / 1000) + time_t(nanos / kNanosPerSecond),
                    long(nanos % kNanosPerSecond)};
}

} // namespace host
