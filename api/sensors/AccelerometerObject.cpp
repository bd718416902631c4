/*
 * Feeds accelerometer data to script: SensorObject polls and rebases a sample, then calls
 * deliverSample here, which raises the "update" event with the three axis values. The rest gives
 * the base class what differs by sensor, namely the source to poll and the status codes. Nothing
 * here keeps state, since listener counts, timer and time base live in the base.
 */
#include "api/sensors/AccelerometerObject.h"

#include "api/events/EventRaising.h"
#include "api/sensors/SensorInstances.h"
#include "player/core/sensors/SensorEventInfo.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kUpdateType = 194;

} // namespace

razuvez::VmObject* AccelerometerObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createSensorInstance<AccelerometerObject>(classObject);
}

bool AccelerometerObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return DeviceServices::current().isAccelerometerSupported();
}

void AccelerometerObject::deliverSample(const SensorEventInfo& sample)
{
    // The time stamp is already on this object's getTimer base, so it is passed on unchanged.
    EventRaising::dispatchAccelerometerEvent(this, constantString(kUpdateType), false, false,
                                             sample.value(SensorEventInfo::kAccelX),
                                             sample.value(SensorEventInfo::kAccelY),
                                             sample.value(SensorEventInfo::kAccelZ), sample.timestamp());
}

SensorEventSource* AccelerometerObject::createPlatformSource()
{
    return DeviceServices::current().getAccelerometerSource();
}

const char* AccelerometerObject::statusText(bool muted) const
{
    return muted ? "Accelerometer.Muted" : "Accelerometer.Unmuted";
}

} // namespace coreplayer::api
