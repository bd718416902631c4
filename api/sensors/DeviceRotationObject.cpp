/*
 * Feeds device rotation data to script: SensorObject polls and rebases a sample, and deliverSample
 * here turns it into an "update" event carrying a quaternion array and three angles. Samples whose
 * quaternion marks an unmeasured attitude are dropped before anything is allocated. The remaining
 * functions tell the base class which source to poll and which status codes to send.
 */
#include "api/sensors/DeviceRotationObject.h"

#include "api/events/EventRaising.h"
#include "api/sensors/SensorInstances.h"
#include "player/core/sensors/SensorEventInfo.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kUpdateType = 194;

// The platform gives these for an attitude it could not measure.
bool isUnmeasuredAttitude(const double (&quaternion)[4])
{
    bool allZero = true;
    for (double component : quaternion) {
        // The comparison is exact: (1, 0, 0, 0) counts as unmeasured at its first component, while
        // (0.9999, 0.01, 0, 0) runs through the loop and counts as measured.
        if (component == 1 || component == -1)
            return true;
        allZero = allZero && component == 0;
    }
    return allZero;
}

} // namespace

razuvez::VmObject* DeviceRotationObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createSensorInstance<DeviceRotationObject>(classObject);
}

bool DeviceRotationObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return DeviceServices::current().isDeviceRotationSupported();
}

void DeviceRotationObject::deliverSample(const SensorEventInfo& sample)
{
    const double quaternion[4] = {sample.value(SensorEventInfo::kRotW), sample.value(SensorEventInfo::kRotX),
                                  sample.value(SensorEventInfo::kRotY), sample.value(SensorEventInfo::kRotZ)};
    // A dropped sample is not retried: poll() has already recorded its time, and if it was the
    // first, the time base is set from it.
    if (isUnmeasuredAttitude(quaternion))
        return;
    razuvez::VmCore* core = vmCore();
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel())->newArray(4);
    // Script sees the order W, X, Y, Z, W at index 0.
    for (uint32_t i = 0; i < 4; ++i)
        array->setIndexed(i, core->atomFromDouble(quaternion[i]));
    EventRaising::dispatchDeviceRotationEvent(this, constantString(kUpdateType), false, false, array,
                                              sample.value(SensorEventInfo::kRotRoll),
                                              sample.value(SensorEventInfo::kRotPitch),
                                              sample.value(SensorEventInfo::kRotYaw), sample.timestamp());
}

SensorEventSource* DeviceRotationObject::createPlatformSource()
{
    return DeviceServices::current().getDeviceRotationSource();
}

const char* DeviceRotationObject::statusText(bool muted) const
{
    return muted ? "DeviceRotation.Muted" : "DeviceRotation.Unmuted";
}

} // namespace coreplayer::api
