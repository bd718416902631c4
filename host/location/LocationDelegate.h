#pragma once

// What the location service tells its delegate, on the main thread.

#include <cstdint>

namespace host {

// A position: time in seconds since 1 January 2001, degrees, metres, metres
// per second.
struct LocationFix {
    double seconds = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double verticalAccuracy = 0;
    double speed = 0;
};

class LocationDelegate {
public:
    virtual void didChangeAuthorization(int32_t status) = 0;
    virtual void didUpdateLocation(const LocationFix& fix) = 0;
    // Time as a fix's; the heading in degrees from true north.
    virtual void didUpdateHeading(double seconds, double trueHeading) = 0;
    // 1 when the user denied location access.
    virtual void didFail(int32_t code) = 0;

protected:
    ~LocationDelegate() = default;
};

} // namespace host
