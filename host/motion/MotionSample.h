#pragma once

// One reading of the device's motion sensors: its time in seconds since the
// device started and, for an acceleration, x, y and z in units of the
// earth's gravity; for an attitude, roll, pitch and yaw in radians and the
// quaternion w, x, y, z.

namespace host {

struct MotionSample {
    enum Kind { kAcceleration, kAttitude };
    static constexpr int kKinds = 2;

    Kind kind = kAcceleration;
    double seconds = 0;
    double values[7] = {};
};

} // namespace host
