/*
 * Ties the platform's sensor to the list of objects: the first counted one starts it, the last to
 * leave stops it and hands the source back. A later addition leaves the interval alone until the
 * next recomputation.
 */
#include "player/core/sensors/SensorEventSource.h"

#include <algorithm>

#include "player/core/sensors/DeviceServices.h"
#include "player/core/sensors/SensorSubscriber.h"

namespace coreplayer {

SensorEventSource::SensorEventSource(DeviceServices& services, int32_t valueCount)
    : m_services(services), m_info(std::make_unique<SensorEventInfo>(valueCount))
{
}

SensorEventSource::~SensorEventSource() = default;

void SensorEventSource::addSensorObject(SensorSubscriber* object, Registration registration)
{
    m_objects.add(object);
    // Started by the first counted object, whether or not objects that
    // only listen for the permission came before it.
    if (registration == Registration::kCounted && !m_started) {
        m_started = true;
        // Precedes start, which can then read the interval asked for instead of the idle one.
        recomputeInterval();
        start();
    }
}

void SensorEventSource::removeSensorObject(SensorSubscriber* object)
{
    if (!m_objects.remove(object))
        return;
    recomputeInterval();
    if (m_objects.count() != 0)
        return;
    // Also reached when only permission listeners were listed, so stop may run without a start
    // before it.
    m_started = false;
    stop();
    // Must stay last, as this source may be deleted inside the call.
    m_services.releaseSource(this);
}

void SensorEventSource::recomputeInterval()
{
    // Requests of 100 and 20 give 20; an empty list keeps the idle day.
    double interval = kIdleInterval;
    for (uint32_t i = 0; i < m_objects.count(); ++i)
        interval = std::min(interval, m_objects.at(i)->requestedInterval());
    m_interval = interval;
    applyInterval();
}

CorePlayer* SensorEventSource::firstPlayer() const
{
    return m_objects.count() ? m_objects.at(0)->sensorPlayer() : nullptr;
}

} // namespace coreplayer
