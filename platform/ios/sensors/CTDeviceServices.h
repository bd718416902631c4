#pragma once

// The device services of the shell: every sensor is there, none may be
// asked for faster than 15 ms, and the sources drive the motion and
// location stand-ins. Only the accelerometer's source goes with its last
// object; the others stay for the life of the services.

#include <cstdint>
#include <functional>

#include "host/location/LocationProvider.h"
#include "host/motion/MotionProvider.h"
#include "player/core/sensors/DeviceServices.h"

namespace coreplayer {
class PlatformGlobals;
}

namespace vyr {

class CTDeviceServices final : public coreplayer::DeviceServices {
public:
    static constexpr double kMinimumSensorInterval = 15;

    CTDeviceServices(coreplayer::PlatformGlobals& globals, host::MotionProvider& motion,
                     host::LocationProvider& location);

    // As the motion sensors have it.
    bool isAccelerometerSupported() override { return hasAccelerometer(); }
    bool isGeolocationSupported() override { return true; }
    bool isDeviceRotationSupported() override { return true; }
    void releaseSource(coreplayer::SensorEventSource* source) override;
    int32_t locationAuthorization() override { return m_location.authorizationStatus(); }
    double minimumSensorInterval() const override { return kMinimumSensorInterval; }

    // The stage's orientation code of the first player (1 without one) and
    // the device's orientation; the shell tells where to read them.
    void setStageOrientationReader(std::function<int32_t()> reader) { m_stageOrientation = std::move(reader); }
    void setDeviceOrientationReader(std::function<int32_t()> reader) { m_deviceOrientation = std::move(reader); }

protected:
    coreplayer::SensorEventSource* createAccelerometerSource() override;
    coreplayer::SensorEventSource* createGeolocationSource() override;
    coreplayer::SensorEventSource* createDeviceRotationSource() override;

private:
    coreplayer::PlatformGlobals& m_globals;
    host::MotionProvider& m_motion;
    host::LocationProvider& m_location;
    std::function<int32_t()> m_stageOrientation = [] { return 1; };
    std::function<int32_t()> m_deviceOrientation = [] { return 1; };
};

} // namespace vyr
