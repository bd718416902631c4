#pragma once

// The accelerometer's source of the shell. The motion sensors' samples
// reach the main thread and are written, negated and remapped to the
// stage's orientation, into the record inside the entry guard of the first
// listed object's player. Its rate is the source's interval; its
// orientation is read when it is made and on every rotation notice.

#include <cstdint>
#include <functional>

#include "platform/ios/sensors/MotionFeed.h"
#include "player/core/sensors/AccelerometerEventSource.h"

namespace coreplayer {
class PlatformGlobals;
}

namespace vyr {

class CTAccelerometerEventSource final : public coreplayer::AccelerometerEventSource, public MotionSampleSink {
public:
    // "default", "upsideDown", "rotatedRight", "rotatedLeft"; 0 for any other.
    using OrientationReader = std::function<int32_t()>;

    CTAccelerometerEventSource(coreplayer::DeviceServices& services, coreplayer::PlatformGlobals& globals,
                               host::MotionProvider& provider, OrientationReader orientation);
    ~CTAccelerometerEventSource() override;

    // Every listener type registers alike.
    void addSensorObject(coreplayer::SensorSubscriber* object, Registration registration) override;
    // The user's default, then the settings file's key, then the capability.
    bool isMuted() override;
    void start() override;
    void applyInterval() override;
    void stop() override;

    void deliverPlatformSample(const host::MotionSample& sample) override;

    int32_t orientation() const { return m_orientation; }
    // The platform's axes as the stage of the orientation shows them.
    static void remapAxes(int32_t orientation, const double (&platform)[3], double (&stage)[3]);

private:
    static void viewDidRotate(void* context, const void* object);
    void writeSample(const host::MotionSample& sample);

    coreplayer::PlatformGlobals& m_globals;
    OrientationReader m_readOrientation;
    int32_t m_orientation;
    MotionFeed m_feed;
    int32_t m_rotationObserver = 0;
};

} // namespace vyr
