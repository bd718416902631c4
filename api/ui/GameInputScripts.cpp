// The script halves of GameInput, GameInputDevice and GameInputControl:
// their classes, GameInputDevice's buffer limit, constructors that run
// their bases' (a GameInput instance then listens for the devices), and
// the bindings of their natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/ui/GameInputClass.h"
#include "api/ui/GameInputControlObject.h"
#include "api/ui/GameInputDeviceObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

Atom gameInputInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    GameInputClass::of(env->toplevel())->addListener(self);
    return razuvez::undefinedAtom;
}

Atom gameInputDeviceClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("MAX_BUFFER_SIZE"), self->toAtom(),
                       razuvez::intAtom(GameInputDeviceObject::kMaxBufferSize));
    return razuvez::undefinedAtom;
}

using Device = GameInputDeviceObject;
using Control = GameInputControlObject;

const ApiBindings kGameInputBindings{
    {
        native<&GameInputClass::numDevices>(methods::zephyl_ui_GameInput_static_numDevices_get),
        native<&GameInputClass::isSupported>(methods::zephyl_ui_GameInput_static_isSupported_get),
        native<&GameInputClass::getDeviceAt>(methods::zephyl_ui_GameInput_static_getDeviceAt),
        native<&Device::numControls>(methods::zephyl_ui_GameInputDevice_numControls_get),
        native<&Device::sampleInterval>(methods::zephyl_ui_GameInputDevice_sampleInterval_get),
        native<&Device::setSampleInterval>(methods::zephyl_ui_GameInputDevice_sampleInterval_set),
        native<&Device::enabled>(methods::zephyl_ui_GameInputDevice_enabled_get),
        native<&Device::setEnabled>(methods::zephyl_ui_GameInputDevice_enabled_set),
        native<&Device::id>(methods::zephyl_ui_GameInputDevice_id_get),
        native<&Device::name>(methods::zephyl_ui_GameInputDevice_name_get),
        native<&Device::getControlAt>(methods::zephyl_ui_GameInputDevice_getControlAt),
        native<&Device::startCachingSamples>(methods::zephyl_ui_GameInputDevice_startCachingSamples),
        native<&Device::stopCachingSamples>(methods::zephyl_ui_GameInputDevice_stopCachingSamples),
        native<&Device::getCachedSamples>(methods::zephyl_ui_GameInputDevice_getCachedSamples),
        native<&Control::value>(methods::zephyl_ui_GameInputControl_value_get),
        native<&Control::minValue>(methods::zephyl_ui_GameInputControl_minValue_get),
        native<&Control::maxValue>(methods::zephyl_ui_GameInputControl_maxValue_get),
        native<&Control::device>(methods::zephyl_ui_GameInputControl_device_get),
        native<&Control::id>(methods::zephyl_ui_GameInputControl_id_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_ui_GameInput>>(methods::GameInput_as_init),
        compiled<&emptyClassInit>(methods::zephyl_ui_GameInput_cinit),
        compiled<&gameInputInstanceInit>(methods::zephyl_ui_GameInput_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_GameInputDevice>>(methods::GameInputDevice_as_init),
        compiled<&gameInputDeviceClassInit>(methods::zephyl_ui_GameInputDevice_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_GameInputDevice_iinit),
        compiled<&classesScriptInit<classes::zephyl_ui_GameInputControl>>(methods::GameInputControl_as_init),
        compiled<&emptyClassInit>(methods::zephyl_ui_GameInputControl_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_GameInputControl_iinit),
    },
    {
        razuvez::builtin::classBinding<&GameInputClass::createClass, GameInputClass, EventDispatcherObject>(
            classes::zephyl_ui_GameInput),
        razuvez::builtin::classBinding<&createClassWithInstances<&Device::createInstance>, razuvez::ClassClosure,
                                       Device>(classes::zephyl_ui_GameInputDevice),
        razuvez::builtin::classBinding<&createClassWithInstances<&Control::createInstance>, razuvez::ClassClosure,
                                       Control>(classes::zephyl_ui_GameInputControl),
    }};

} // namespace

} // namespace coreplayer::api
