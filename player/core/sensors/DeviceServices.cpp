/*
 * Keeps one slot per sensor kind and fills it on demand: a getter tries the virtual factory first,
 * then a plain source if the capability flag is set. A source whose last object leaves comes back
 * through releaseSource, which may delete it, so a source pointer must not be used after a
 * removal.
 */
#include "player/core/sensors/DeviceServices.h"

#include "player/core/sensors/AccelerometerEventSource.h"
#include "player/core/sensors/DeviceRotationEventSource.h"
#include "player/core/sensors/GeolocationEventSource.h"
#include "player/core/sensors/SensorSubscriber.h"

namespace coreplayer {

namespace {

DeviceServices* g_current = nullptr;

} // namespace

DeviceServices& DeviceServices::current()
{
    static DeviceServices withoutSensors;
    return g_current ? *g_current : withoutSensors;
}

void DeviceServices::setCurrent(DeviceServices* services) { g_current = services; }

DeviceServices::~DeviceServices()
{
    delete m_accelerometerSource;
    delete m_geolocationSource;
    delete m_deviceRotationSource;
}

void DeviceServices::releaseSource(SensorEventSource* source)
{
    // The slot is emptied before the delete, so the next getter call makes a new source instead of
    // returning a dead one. A source found in no slot is left alone.
    for (SensorEventSource** cached : {&m_accelerometerSource, &m_geolocationSource, &m_deviceRotationSource}) {
        if (*cached == source) {
            *cached = nullptr;
            delete source;
            return;
        }
    }
}

SensorEventSource* DeviceServices::getAccelerometerSource()
{
    if (!m_accelerometerSource)
        m_accelerometerSource = createAccelerometerSource();
    // The flag counts only while the slot is empty: a capability withdrawn later leaves the cached
    // source in place, and that source then reports itself muted.
    if (!m_accelerometerSource && m_hasAccelerometer)
        m_accelerometerSource = new AccelerometerEventSource(*this);
    return m_accelerometerSource;
}

SensorEventSource* DeviceServices::getGeolocationSource()
{
    if (!m_geolocationSource)
        m_geolocationSource = createGeolocationSource();
    if (!m_geolocationSource && m_hasGeolocation)
        m_geolocationSource = new GeolocationEventSource(*this);
    return m_geolocationSource;
}

SensorEventSource* DeviceServices::getDeviceRotationSource()
{
    if (!m_deviceRotationSource)
        m_deviceRotationSource = createDeviceRotationSource();
    if (!m_deviceRotationSource && m_hasDeviceRotation)
        m_deviceRotationSource = new DeviceRotationEventSource(*this);
    return m_deviceRotationSource;
}

void DeviceServices::forgetPlayer(const CorePlayer* player)
{
    // Read afresh each time: a removal may release the accelerometer's.
    forgetPlayerIn(m_accelerometerSource, player);
    forgetPlayerIn(m_geolocationSource, player);
    forgetPlayerIn(m_deviceRotationSource, player);
}

void DeviceServices::forgetPlayerIn(SensorEventSource* source, const CorePlayer* player)
{
    if (!source)
        return;
    // Backwards, the source possibly deleted by the last removal, which
    // only happens when the list empties and so ends the walk.
    for (uint32_t i = source->objects().count(); i-- > 0;) {
        SensorSubscriber* object = source->objects().at(i);
        if (object->sensorPlayer() != player)
            continue;
        object->sourceForgotten();
        // Read before the removal, since the source may not exist after it. With two objects of
        // the player, the first pass sees 2 and goes on, the second sees 1 and returns without
        // touching the source.
        const bool last = source->objects().count() == 1;
        source->removeSensorObject(object);
        if (last)
            return;
    }
}

void DeviceServices::setCapabilities(bool accelerometer, bool geolocation, bool deviceRotation)
{
    m_hasAccelerometer = accelerometer;
    m_hasGeolocation = geolocation;
    m_hasDeviceRotation = deviceRotation;
}

} // namespace coreplayer
