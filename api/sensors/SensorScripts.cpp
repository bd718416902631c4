// The script halves of Accelerometer, DeviceRotation and Geolocation: plain
// EventDispatcher subclasses whose members are the natives of their sensor
// objects.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/sensors/AccelerometerObject.h"
#include "api/sensors/DeviceRotationObject.h"
#include "api/sensors/GeolocationObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Serves all three classes, since the muted state is worked out in SensorObject. A read may ask
// the device services for a source, but it adds no listing and starts no timer; a device without
// the sensor reads as muted.
bool sensorMuted(SensorObject* self, razuvez::MethodEnv*) { return self->muted(); }

// Bound for Accelerometer and DeviceRotation, which need no permission. A negative interval throws
// from the object before anything changes, so the old interval and a running timer stay as they
// were.
void sensorSetInterval(SensorObject* self, double interval, razuvez::MethodEnv*)
{
    self->setRequestedUpdateInterval(interval);
}

// The permission first: its error comes before the interval's.
void geolocationSetInterval(GeolocationObject* self, double interval, razuvez::MethodEnv* env)
{
    // For an interval of -1 without the permission, script gets error 3800, not 1508. As the check
    // throws before the object is touched, a refused call leaves the earlier interval in force.
    GeolocationObject::checkPermission(env);
    self->setRequestedUpdateInterval(interval);
}

// Makes no permission check, because this call is how script obtains the permission in the first
// place. It returns no result: the answer reaches script as an event from
// deliverPermissionResult().
void geolocationRequestPermission(GeolocationObject* self, razuvez::MethodEnv*) { self->requestPermission(); }

// Ties script ids to C++ in three lists: native members, initialisers, and classes with their
// instance factories. The self type of a bound function must suit the class of its id, so
// geolocationSetInterval, which takes a GeolocationObject, may stand only beside a Geolocation id.
// The initialisers are generic because the C++ constructors set up the native state. Each factory
// runs the sandbox check, so a refused construction throws before an object is allocated.
const ApiBindings kSensorBindings{
    {
        native<&AccelerometerObject::isSupported>(methods::zephyl_sensors_Accelerometer_static_isSupported_get),
        native<&sensorMuted>(methods::zephyl_sensors_Accelerometer_muted_get),
        native<&sensorSetInterval>(methods::zephyl_sensors_Accelerometer_setRequestedUpdateInterval),
        native<&DeviceRotationObject::isSupported>(methods::zephyl_sensors_DeviceRotation_static_isSupported_get),
        native<&sensorMuted>(methods::zephyl_sensors_DeviceRotation_muted_get),
        native<&sensorSetInterval>(methods::zephyl_sensors_DeviceRotation_setRequestedUpdateInterval),
        native<&GeolocationObject::isSupported>(methods::zephyl_sensors_Geolocation_static_isSupported_get),
        native<&GeolocationObject::permissionStatus>(methods::zephyl_sensors_Geolocation_static_permissionStatus_get),
        native<&sensorMuted>(methods::zephyl_sensors_Geolocation_muted_get),
        native<&geolocationSetInterval>(methods::zephyl_sensors_Geolocation_setRequestedUpdateInterval),
        native<&geolocationRequestPermission>(methods::zephyl_sensors_Geolocation_requestPermission),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_sensors_Accelerometer, classes::zephyl_sensors_DeviceRotation,
                                    classes::zephyl_sensors_Geolocation>>(methods::Sensors_as_init),
        compiled<&emptyClassInit>(methods::zephyl_sensors_Accelerometer_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_sensors_Accelerometer_iinit),
        compiled<&emptyClassInit>(methods::zephyl_sensors_DeviceRotation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_sensors_DeviceRotation_iinit),
        compiled<&emptyClassInit>(methods::zephyl_sensors_Geolocation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_sensors_Geolocation_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&AccelerometerObject::createInstance>,
                                       razuvez::ClassClosure, AccelerometerObject>(
            classes::zephyl_sensors_Accelerometer),
        razuvez::builtin::classBinding<&createClassWithInstances<&DeviceRotationObject::createInstance>,
                                       razuvez::ClassClosure, DeviceRotationObject>(
            classes::zephyl_sensors_DeviceRotation),
        razuvez::builtin::classBinding<&createClassWithInstances<&GeolocationObject::createInstance>,
                                       razuvez::ClassClosure, GeolocationObject>(classes::zephyl_sensors_Geolocation),
    }};

} // namespace

} // namespace coreplayer::api
