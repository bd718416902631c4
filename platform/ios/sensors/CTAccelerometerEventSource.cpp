/*
 * Feeds accelerometer samples into the sensor record, turned to match the stage. start begins the
 * feed and listens for rotation notices; stop ends both. Each sample arrives on the main thread
 * through deliverPlatformSample, which enters the first player and has writeSample remap the axes
 * with the cached orientation. The running state of the feed also tells whether the rotation
 * observer is registered, so the two must change together.
 */
#include "platform/ios/sensors/CTAccelerometerEventSource.h"

#include "host/foundation/NotificationCenter.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/stage/CTUtilities.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/sensors/SensorEventInfo.h"

namespace vyr {

using coreplayer::SensorEventInfo;

// The initialisers call m_readOrientation for m_orientation, so the reader must stay declared
// before it in the class.
CTAccelerometerEventSource::CTAccelerometerEventSource(coreplayer::DeviceServices& services,
                                                       coreplayer::PlatformGlobals& globals,
                                                       host::MotionProvider& provider, OrientationReader orientation)
    : AccelerometerEventSource(services),
      m_globals(globals),
      m_readOrientation(std::move(orientation)),
      m_orientation(m_readOrientation()),
      m_feed(provider, host::MotionSample::kAcceleration)
{
}

CTAccelerometerEventSource::~CTAccelerometerEventSource() { stop(); }

void CTAccelerometerEventSource::addSensorObject(coreplayer::SensorSubscriber* object, Registration)
{
    // The caller's registration is dropped and kCounted is passed on in its place.
    SensorEventSource::addSensorObject(object, Registration::kCounted);
}

bool CTAccelerometerEventSource::isMuted()
{
    if (CTPlayerConfiguration::isAccelerometerMuted())
        return true;
    // The setting decides only when it was given: 0 unmutes and any other given value mutes,
    // without asking the platform.
    const uint8_t setting = m_globals.settings.muteAccelerometer;
    if (setting != coreplayer::SettingsRecord::kAccelerometerNotGiven)
        return setting != 0;
    return isMutedByPlatform();
}

void CTAccelerometerEventSource::start()
{
    // A second start would register another observer and lose the first one's number, which stop
    // needs.
    if (m_feed.running())
        return;
    // No rotation notice is heard while the source is stopped, so a turn made meanwhile is picked
    // up here.
    m_orientation = m_readOrientation();
    m_rotationObserver = host::NotificationCenter::current().addObserver(CTUtilities::kViewDidRotateNotification,
                                                                         &viewDidRotate, this);
    m_feed.start(this, interval());
}

void CTAccelerometerEventSource::applyInterval() { m_feed.setInterval(interval()); }

void CTAccelerometerEventSource::stop()
{
    if (!m_feed.running())
        return;
    m_feed.stop();
    // The observer holds a bare pointer to this source; left registered, it would be called after
    // the source is destroyed.
    host::NotificationCenter::current().removeObserver(m_rotationObserver);
    m_rotationObserver = 0;
}

void CTAccelerometerEventSource::viewDidRotate(void* context, const void*)
{
    auto* source = static_cast<CTAccelerometerEventSource*>(context);
    source->m_orientation = source->m_readOrientation();
}

void CTAccelerometerEventSource::deliverPlatformSample(const host::MotionSample& sample)
{
    // Samples may still come when no object is listed, and then there is no first player to enter.
    if (objects().count() == 0)
        return;
    auto write = [this, &sample] { writeSample(sample); };
    runInFirstPlayer(write);
}

void CTAccelerometerEventSource::writeSample(const host::MotionSample& sample)
{
    SensorEventInfo* record = sampleInfo();
    double stage[3];
    remapAxes(m_orientation, {sample.values[0], sample.values[1], sample.values[2]}, stage);
    record->setTimestamp(sample.seconds * 1000);
    record->setValue(SensorEventInfo::kAccelX, stage[0]);
    record->setValue(SensorEventInfo::kAccelY, stage[1]);
    record->setValue(SensorEventInfo::kAccelZ, stage[2]);
}

void CTAccelerometerEventSource::remapAxes(int32_t orientation, const double (&platform)[3], double (&stage)[3])
{
    const double ax = platform[0];
    const double ay = platform[1];
    const double az = platform[2];
    // Orientations 3 and 4 swap x and y, with opposite signs. For platform axes (0.1, 0.2, -1),
    // orientation 3 gives (0.2, -0.1, 1), 4 gives (-0.2, 0.1, 1), and any other code but 2 gives
    // (-0.1, -0.2, 1).
    switch (orientation) {
    case 2:
        stage[0] = ax;
        stage[1] = ay;
        break;
    case 3:
        stage[0] = ay;
        stage[1] = -ax;
        break;
    case 4:
        stage[0] = -ay;
        stage[1] = ax;
        break;
    default:
        stage[0] = -ax;
        stage[1] = -ay;
        break;
    }
    stage[2] = -az;
}

} // namespace vyr
