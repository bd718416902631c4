#pragma once

// The encoding and motion settings of a camera, with the ranges every
// setter keeps them in.

#include <cstdint>

namespace coreplayer {

struct CameraSettings {
    int32_t keyFrameInterval = 15;
    int32_t bandwidth = 16384;
    int32_t motionLevel = 50;
    int32_t motionTimeout = 2000;
    int32_t quality = 0;
    bool loopback = false;

    // Quality is kept in 0..100; a pair that asks for neither a bandwidth
    // nor a quality changes nothing.
    void setQuality(int32_t newBandwidth, int32_t newQuality);
    // Level in 0..100 (100: no motion detection); a timeout of -1 is the
    // default of two seconds, any other negative one is 0.
    void setMotionLevel(int32_t level, int32_t timeout);
    void setKeyFrameInterval(int32_t interval);
};

} // namespace coreplayer
