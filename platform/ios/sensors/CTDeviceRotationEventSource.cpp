/*
 * Turns attitude samples into the seven rotation values of the sensor record. start, applyInterval
 * and stop pass straight to the motion feed, which ignores a repeated start or stop. A sample
 * comes back on the main thread, where it is converted and written inside the first player's
 * guard. Unlike the accelerometer's source, this one keeps no orientation but reads it for each
 * sample, so it needs no rotation observer.
 */
#include "platform/ios/sensors/CTDeviceRotationEventSource.h"

#include <cmath>

#include "platform/ios/player/CTPlayerConfiguration.h"

namespace vyr {

using coreplayer::SensorEventInfo;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

CTDeviceRotationEventSource::CTDeviceRotationEventSource(coreplayer::DeviceServices& services,
                                                         host::MotionProvider& provider,
                                                         OrientationReader deviceOrientation)
    : DeviceRotationEventSource(services),
      m_deviceOrientation(std::move(deviceOrientation)),
      m_feed(provider, host::MotionSample::kAttitude)
{
}

CTDeviceRotationEventSource::~CTDeviceRotationEventSource() { stop(); }

bool CTDeviceRotationEventSource::isMuted()
{
    // Either one mutes; the platform is asked only when the user's default does not mute.
    return CTPlayerConfiguration::isDeviceRotationMuted() || isMutedByPlatform();
}

void CTDeviceRotationEventSource::start() { m_feed.start(this, interval()); }

void CTDeviceRotationEventSource::applyInterval() { m_feed.setInterval(interval()); }

void CTDeviceRotationEventSource::stop() { m_feed.stop(); }

void CTDeviceRotationEventSource::deliverPlatformSample(const host::MotionSample& sample)
{
    if (objects().count() == 0)
        return;
    auto write = [this, &sample] {
        double values[7];
        // The attitude sits in sample values 3 to 6, in the order w, x, y, z.
        attitudeValues(m_deviceOrientation(), {sample.values[3], sample.values[4], sample.values[5], sample.values[6]},
                       values);
        SensorEventInfo* record = sampleInfo();
        record->setTimestamp(sample.seconds * 1000);
        // Relies on the record's seven fields being consecutive from kRotRoll, in the order
        // attitudeValues writes.
        for (int32_t i = 0; i < 7; ++i)
            record->setValue(SensorEventInfo::kRotRoll + i, values[i]);
    };
    runInFirstPlayer(write);
}

void CTDeviceRotationEventSource::attitudeValues(int32_t deviceOrientation, const double (&quaternion)[4],
                                                 double (&values)[7])
{
    const double w = quaternion[0];
    const double z = quaternion[3];
    double x = quaternion[1];
    double y = quaternion[2];
    // Only x and y change; w and z pass through. With x 0.1 and y 0.2, orientation 3 gives x -0.2
    // and y 0.1, while 4 gives x 0.2 and y -0.1.
    switch (deviceOrientation) {
    case 2:
        x = -quaternion[1];
        y = -quaternion[2];
        break;
    case 3:
        x = -quaternion[2];
        y = quaternion[1];
        break;
    case 4:
        x = quaternion[2];
        y = -quaternion[1];
        break;
    default:
        break;
    }
    // The formulas expect a unit quaternion. Upright, (0.866, 0, 0.5, 0) gives asin(0.866), a roll
    // of about 60 degrees, with yaw and pitch 0; orientation 2 negates y and the roll becomes -60.
    // asin keeps roll within 90 degrees either way, while atan2 lets yaw and pitch reach 180.
    values[0] = std::asin(2 * (y * w - x * z)) * kDegreesPerRadian;
    values[1] = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)) * kDegreesPerRadian;
    values[2] = std::atan2(2 * (x * w + y * z), 1 - 2 * (x * x + y * y)) * kDegreesPerRadian;
    values[3] = w;
    values[4] = x;
    values[5] = y;
    values[6] = z;
}

} // namespace vyr
