// The script halves of the sensor and stage orientation events: their
// classes, type constants, constructors, copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Shared by the three sensor shapes below; the orientation event has constants of its own.
constexpr TypeConstant kUpdate[] = {{"UPDATE"}};

// The timestamp comes first among the values and last among the fields.
constexpr uint8_t kAccelerometerSlots[] = {3, 0, 1, 2};
// The copy's values are listed in constructor order, which undoes the slot map. With timestamp 5
// and accelerations 1, 2, 3 the slots hold 1, 2, 3, 5; the clone reads 5, 1, 2, 3 and the map puts
// them back as 1, 2, 3, 5. Listing the slots as 0 to 3 would give the copy an acceleration for its
// timestamp.
constexpr CloneValue kAccelerometerClone[] = {ownSlot(3), ownSlot(0), ownSlot(1), ownSlot(2)};
// Property names in the order of the text form, which is free to differ from the slot order. The
// lists in this file leave out eventPhase, which those of the status events include.
constexpr const char* kAccelerometerPrinted[] = {"type",          "bubbles",       "cancelable",   "timestamp",
                                                 "accelerationX", "accelerationY", "accelerationZ"};
constexpr EventShape kAccelerometer{classes::zephyl_events_AccelerometerEvent, "AccelerometerEvent", kUpdate, 4, 0,
                                    kAccelerometerSlots, kAccelerometerClone, kAccelerometerPrinted};

// Entry i is the slot that takes the constructor's value i. The timestamp, value 0, goes to slot
// 3, the three angles move to slots 0 to 2, and the quaternion is number 4 on both sides.
constexpr uint8_t kDeviceRotationSlots[] = {3, 0, 1, 2, 4};
// This list has to repeat the slot map above entry for entry; a change to one without the other
// would mix up the fields of a copy.
constexpr CloneValue kDeviceRotationClone[] = {ownSlot(3), ownSlot(0), ownSlot(1), ownSlot(2), ownSlot(4)};
constexpr const char* kDeviceRotationPrinted[] = {"type",  "bubbles", "cancelable", "timestamp",
                                                  "roll",  "pitch",   "yaw",        "quaternion"};
constexpr EventShape kDeviceRotation{classes::zephyl_events_DeviceRotationEvent, "DeviceRotationEvent", kUpdate, 5, 0,
                                     kDeviceRotationSlots, kDeviceRotationClone, kDeviceRotationPrinted};

// Values and fields run in the same order here, so the list simply counts up from 0 to 7.
constexpr CloneValue kGeolocationClone[] = {ownSlot(0), ownSlot(1), ownSlot(2), ownSlot(3),
                                            ownSlot(4), ownSlot(5), ownSlot(6), ownSlot(7)};
constexpr const char* kGeolocationPrinted[] = {"type",     "bubbles",   "cancelable",         "latitude",
                                               "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy",
                                               "speed",    "heading",   "timestamp"};
// The empty braces stand where the two shapes above have a slot map: without one the values fill
// the slots in the order they are passed.
constexpr EventShape kGeolocation{classes::zephyl_events_GeolocationEvent, "GeolocationEvent", kUpdate, 8, 0, {},
                                  kGeolocationClone, kGeolocationPrinted};

constexpr TypeConstant kOrientationTypes[] = {{"ORIENTATION_CHANGING"}, {"ORIENTATION_CHANGE"}};
// Slots 0 and 1 are also the indexes given to the beforeOrientation and afterOrientation getters
// in the bindings, so a new order has to be made in both places.
constexpr CloneValue kOrientationClone[] = {ownSlot(0), ownSlot(1)};
constexpr const char* kOrientationPrinted[] = {"type", "bubbles", "cancelable", "beforeOrientation",
                                               "afterOrientation"};
constexpr EventShape kOrientation{classes::zephyl_events_StageOrientationEvent, "StageOrientationEvent",
                                  kOrientationTypes, 2, 0, {}, kOrientationClone, kOrientationPrinted};

// Each class gets its own instances of the shared functions, chosen by the shape given as template
// argument. The types after the shape in shapedInstanceInit are those of the constructor's values
// in passing order, not in slot order: for DeviceRotationEvent four doubles and then the
// quaternion object. Their number has to agree with the shape's count and its clone list.
// StageOrientationEvent alone binds getters as well, because its two fields are read through
// methods.
const ApiBindings kSensorEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_AccelerometerEvent>>(methods::AccelerometerEvent_as_init),
        compiled<&shapedClassInit<kAccelerometer>>(methods::zephyl_events_AccelerometerEvent_cinit),
        compiled<&shapedInstanceInit<kAccelerometer, double, double, double, double>>(
            methods::zephyl_events_AccelerometerEvent_iinit),
        compiled<&shapedClone<kAccelerometer>>(methods::zephyl_events_AccelerometerEvent_clone),
        compiled<&shapedToString<kAccelerometer>>(methods::zephyl_events_AccelerometerEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_DeviceRotationEvent>>(methods::DeviceRotationEvent_as_init),
        compiled<&shapedClassInit<kDeviceRotation>>(methods::zephyl_events_DeviceRotationEvent_cinit),
        compiled<&shapedInstanceInit<kDeviceRotation, double, double, double, double, VmObject*>>(
            methods::zephyl_events_DeviceRotationEvent_iinit),
        compiled<&shapedClone<kDeviceRotation>>(methods::zephyl_events_DeviceRotationEvent_clone),
        compiled<&shapedToString<kDeviceRotation>>(methods::zephyl_events_DeviceRotationEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_GeolocationEvent>>(methods::GeolocationEvent_as_init),
        compiled<&shapedClassInit<kGeolocation>>(methods::zephyl_events_GeolocationEvent_cinit),
        compiled<&shapedInstanceInit<kGeolocation, double, double, double, double, double, double, double, double>>(
            methods::zephyl_events_GeolocationEvent_iinit),
        compiled<&shapedClone<kGeolocation>>(methods::zephyl_events_GeolocationEvent_clone),
        compiled<&shapedToString<kGeolocation>>(methods::zephyl_events_GeolocationEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_StageOrientationEvent>>(
            methods::StageOrientationEvent_as_init),
        compiled<&shapedClassInit<kOrientation>>(methods::zephyl_events_StageOrientationEvent_cinit),
        compiled<&shapedInstanceInit<kOrientation, String*, String*>>(
            methods::zephyl_events_StageOrientationEvent_iinit),
        compiled<&shapedField<kOrientation, 0, String*>>(
            methods::zephyl_events_StageOrientationEvent_beforeOrientation_get),
        compiled<&shapedField<kOrientation, 1, String*>>(
            methods::zephyl_events_StageOrientationEvent_afterOrientation_get),
        compiled<&shapedClone<kOrientation>>(methods::zephyl_events_StageOrientationEvent_clone),
        compiled<&shapedToString<kOrientation>>(methods::zephyl_events_StageOrientationEvent_toString),
    }};

} // namespace

} // namespace coreplayer::api
