// The script halves of the classes that name string values: their classes,
// constants and empty constructors, and the dispatcher interface's script.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

constexpr TypeConstant kSoftKeyboardTriggers[] = {{"CONTENT_TRIGGERED", "contentTriggered"},
                                                  {"USER_TRIGGERED", "userTriggered"}};
constexpr TypeConstant kTouchEventIntents[] = {{"UNKNOWN"}, {"PEN"}, {"ERASER"}};
constexpr TypeConstant kGesturePhases[] = {{"BEGIN"}, {"UPDATE"}, {"END"}, {"ALL"}};
constexpr TypeConstant kThrottleTypes[] = {{"THROTTLE"}, {"PAUSE"}, {"RESUME"}};
constexpr TypeConstant kOrientations[] = {{"EULER_ANGLES"}, {"AXIS_ANGLE"}, {"QUATERNION"}};

constexpr EventShape kSoftKeyboardTrigger{classes::zephyl_events_SoftKeyboardTrigger, "", kSoftKeyboardTriggers};
constexpr EventShape kTouchEventIntent{classes::zephyl_events_TouchEventIntent, "", kTouchEventIntents};
constexpr EventShape kGesturePhase{classes::zephyl_events_GesturePhase, "", kGesturePhases};
constexpr EventShape kThrottleType{classes::zephyl_events_ThrottleType, "", kThrottleTypes};
constexpr EventShape kOrientation3D{classes::zephyl_geom_Orientation3D, "", kOrientations};

const ApiBindings kEnumerationBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_IEventDispatcher>>(methods::IEventDispatcher_as_init),
        compiled<&emptyClassInit>(methods::zephyl_events_IEventDispatcher_cinit),
        compiled<&classesScriptInit<classes::zephyl_events_SoftKeyboardTrigger>>(methods::SoftKeyboardTrigger_as_init),
        compiled<&shapedClassInit<kSoftKeyboardTrigger>>(methods::zephyl_events_SoftKeyboardTrigger_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_SoftKeyboardTrigger_iinit),
        compiled<&classesScriptInit<classes::zephyl_events_TouchEventIntent>>(methods::TouchEventIntent_as_init),
        compiled<&shapedClassInit<kTouchEventIntent>>(methods::zephyl_events_TouchEventIntent_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_TouchEventIntent_iinit),
        compiled<&classesScriptInit<classes::zephyl_events_GesturePhase>>(methods::GesturePhase_as_init),
        compiled<&shapedClassInit<kGesturePhase>>(methods::zephyl_events_GesturePhase_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_GesturePhase_iinit),
        compiled<&classesScriptInit<classes::zephyl_events_ThrottleType>>(methods::ThrottleType_as_init),
        compiled<&shapedClassInit<kThrottleType>>(methods::zephyl_events_ThrottleType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_ThrottleType_iinit),
        compiled<&classesScriptInit<classes::zephyl_geom_Orientation3D>>(methods::Orientation3D_as_init),
        compiled<&shapedClassInit<kOrientation3D>>(methods::zephyl_geom_Orientation3D_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_geom_Orientation3D_iinit),
    }};

} // namespace

} // namespace coreplayer::api
