#pragma once

// The device rotation's source of the shell: attitude samples of the motion
// sensors, carried to the main thread like the accelerometer's, written as
// roll, yaw and pitch in degrees and the attitude quaternion, its x and y
// turned with the device's orientation.

#include <cstdint>
#include <functional>

#include "platform/ios/sensors/MotionFeed.h"
#include "player/core/sensors/DeviceRotationEventSource.h"

namespace vyr {

class CTDeviceRotationEventSource final : public coreplayer::DeviceRotationEventSource, public MotionSampleSink {
public:
    // The device's orientation: 2 upside down, 3 landscape left, 4
    // landscape right, anything else upright.
    using OrientationReader = std::function<int32_t()>;

    CTDeviceRotationEventSource(coreplayer::DeviceServices& services, host::MotionProvider& provider,
                                OrientationReader deviceOrientation);
    ~CTDeviceRotationEventSource() override;

    // The user's default, then the capability.
    bool isMuted() override;
    void start() override;
    void applyInterval() override;
    void stop() override;

    void deliverPlatformSample(const host::MotionSample& sample) override;

    // Roll, yaw and pitch in degrees, then w, x, y, z, from the attitude
    // quaternion (w, x, y, z) of a device in the orientation.
    static void attitudeValues(int32_t deviceOrientation, const double (&quaternion)[4], double (&values)[7]);

private:
    OrientationReader m_deviceOrientation;
    MotionFeed m_feed;
};

} // namespace vyr
