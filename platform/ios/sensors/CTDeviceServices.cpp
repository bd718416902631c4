/*
 * Makes the sensor sources over the host's motion and location providers and decides which of them
 * may be released. The orientation readers are reached through this object, so it must outlive the
 * sources it makes.
 */
#include "platform/ios/sensors/CTDeviceServices.h"

#include "platform/ios/sensors/CTAccelerometerEventSource.h"
#include "platform/ios/sensors/CTDeviceRotationEventSource.h"
#include "platform/ios/sensors/CTGeolocationEventSource.h"

namespace vyr {

CTDeviceServices::CTDeviceServices(coreplayer::PlatformGlobals& globals, host::MotionProvider& motion,
                                   host::LocationProvider& location)
    : m_globals(globals), m_motion(motion), m_location(location)
{
    // The motion provider is asked once, here; a later change in what it has is not noticed.
    setCapabilities(motion.hasAccelerometer(), true, motion.hasAttitude());
}

void CTDeviceServices::releaseSource(coreplayer::SensorEventSource* source)
{
    // A source that is not the cached accelerometer's is left running and is not passed to the
    // base class.
    if (source == cachedAccelerometerSource())
        DeviceServices::releaseSource(source);
}

coreplayer::SensorEventSource* CTDeviceServices::createAccelerometerSource()
{
    // Read through the services, so that a reader set later counts.
    return new CTAccelerometerEventSource(*this, m_globals, m_motion, [this] { return m_stageOrientation(); });
}

coreplayer::SensorEventSource* CTDeviceServices::createGeolocationSource()
{
    return new CTGeolocationEventSource(*this, m_location);
}

coreplayer::SensorEventSource* CTDeviceServices::createDeviceRotationSource()
{
    // Until the shell sets a reader this gives 1, which attitudeValues treats as upright.
    return new CTDeviceRotationEventSource(*this, m_motion, [this] { return m_deviceOrientation(); });
}

} // namespace vyr
