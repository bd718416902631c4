/*
 * Feeds position data to script and handles the location permission. Samples take the path from
 * SensorObject's polling to deliverSample, while a permission request goes to the source and its
 * answer returns through deliverPermissionResult as an event. The flag m_permissionRequested is
 * true between those two steps.
 */
#include "api/sensors/GeolocationObject.h"

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/sensors/SensorInstances.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/core/sensors/SensorEventInfo.h"
#include "player/core/sensors/SensorEventSource.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// The player's constant strings.
constexpr int32_t kUpdateType = 194;
constexpr int32_t kPermissionStatusType = 560;

} // namespace

razuvez::VmObject* GeolocationObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createSensorInstance<GeolocationObject>(classObject);
}

bool GeolocationObject::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv*)
{
    return DeviceServices::current().isGeolocationSupported();
}

razuvez::String* GeolocationObject::permissionStatus(razuvez::ClassClosure* classObject, razuvez::MethodEnv*)
{
    PlayerVmCore* core = PlayerToplevel::from(classObject->toplevel())->playerCore();
    return core->constantString(PermissionManager::stringOf(PermissionManager::locationStatus(*core->player())));
}

void GeolocationObject::checkPermission(razuvez::MethodEnv* env)
{
    // Only kGranted passes, so a permission not yet decided is refused just like a denied one.
    if (PermissionManager::locationStatus(*sensorPlayerOf(env->toplevel())) == PermissionManager::Status::kGranted)
        return;
    razuvez::VmCore* core = env->core();
    core->throwErrorWithClass(PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_errors_PermissionError),
                              kErrPermissionRequired, core->newStringFromUtf8CString("Geolocation"));
}

void GeolocationObject::requestPermission()
{
    // Set before the source is asked, so an answer delivered during that call can clear it; set
    // afterwards, it would stay true with no request open.
    m_permissionRequested = true;
    if (SensorEventSource* source = createPlatformSource())
        source->requestPermission();
}

void GeolocationObject::deliverPermissionResult(bool granted)
{
    // Cleared before the event goes out, so a listener that asks again sets the flag anew and
    // keeps it set.
    m_permissionRequested = false;
    EventRaising::dispatchPermissionEvent(this, constantString(kPermissionStatusType), false, false,
                                          constantString(granted ? PermissionManager::kGrantedString : PermissionManager::kDeniedString));
}

void GeolocationObject::deliverSample(const SensorEventInfo& sample)
{
    // The event's values, its time stamp last.
    double values[8];
    // Reads seven consecutive value indices starting at kGeoLatitude, so the order of those
    // constants fixes the order of the event's values; slot 7 takes the time stamp.
    for (int32_t i = 0; i < 7; ++i)
        values[i] = sample.value(SensorEventInfo::kGeoLatitude + i);
    values[7] = sample.timestamp();
    EventRaising::dispatchGeolocationEvent(this, constantString(kUpdateType), false, false, values);
}

SensorEventSource* GeolocationObject::createPlatformSource()
{
    return DeviceServices::current().getGeolocationSource();
}

const char* GeolocationObject::statusText(bool muted) const
{
    return muted ? "Geolocation.Muted" : "Geolocation.Unmuted";
}

} // namespace coreplayer::api
