#pragma once

#include <cstdint>

namespace host {

// A time as the media framework counts it: value / timescale seconds; an
// invalid time (timescale 0) compares below every valid one.
struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 0;

    static MediaTime make(int64_t value, int32_t timescale) { return MediaTime{value, timescale}; }
    // Microseconds of a time in seconds, held within what the count can
    // hold; no number is an invalid time.
    static MediaTime fromSeconds(double seconds);
    bool valid() const { return timescale > 0; }
    double seconds() const { return valid() ? double(value) / timescale : 0; }
    // -1, 0 or 1 as a lies before, at or after b.
    static int32_t compare(const MediaTime& a, const MediaTime& b);
};

} // namespace host
