// The script half of Stage and of FocusDirection, with the bindings of the
// stage's natives: the inherited members the stage refuses or guards with
// its owner check, and the checks of the values its methods take.

#include <cstring>
#include <tuple>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/FixedAnswer.h"
#include "api/display/StageObject.h"
#include "api/events/EventDispatcherObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Stage = StageObject;
using Container = DisplayObjectContainerObject;
using Display = DisplayObjectObject;
using Dispatcher = EventDispatcherObject;

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrStageRefuses = 2071;

// The inherited members the stage does not implement.
template <typename... Params>
Atom refusedOnStage(VmObject*, Params..., MethodEnv* env)
{
    env->toplevel()->throwIllegalOperationError(kErrStageRefuses);
}

template <typename... Values>
MethodEnv* lastArgument(Values... values)
{
    return std::get<sizeof...(Values) - 1>(std::tuple<Values...>(values...));
}

// An inherited member that runs only for code that may reach the stage's owner.
template <auto Inherited>
struct OwnerChecked;

template <typename R, typename Self, typename... Rest, R (*Inherited)(Self*, Rest...)>
struct OwnerChecked<Inherited> {
    static R run(VmObject* self, Rest... rest)
    {
        static_cast<Stage*>(self)->requireOwnerPermissions(lastArgument(rest...));
        return Inherited(static_cast<Self*>(self), rest...);
    }
};

bool isOneOf(String* value, std::initializer_list<const char*> names)
{
    if (!value)
        return false;
    const razuvez::StringUtf8View text(value);
    for (const char* name : names) {
        if (std::strcmp(name, text.c_str()) == 0)
            return true;
    }
    return false;
}

void requireOneOf(String* value, std::initializer_list<const char*> names, MethodEnv* env)
{
    if (!isOneOf(value, names))
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

Atom stageClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.initProperty(frame.publicName("kInvalidParamError"), self->toAtom(), razuvez::intAtom(kErrInvalidParameter));
    return razuvez::undefinedAtom;
}

Atom focusDirectionClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (const auto& [name, text] : {std::pair{"TOP", "top"}, {"BOTTOM", "bottom"}, {"NONE", "none"}})
        frame.initProperty(frame.publicName(name), self->toAtom(), frame.core()->internCString(text)->toAtom());
    return razuvez::undefinedAtom;
}

Atom assignFocus(VmObject* self, VmObject* object, String* direction, MethodEnv* env)
{
    requireOneOf(direction, {"top", "bottom", "none"}, env);
    Stage::assignFocusTo(static_cast<Stage*>(self), object, direction, env);
    return razuvez::undefinedAtom;
}

// "unknown" is what the device reports, never what a stage is set to.
Atom setOrientation(VmObject* self, String* orientation, MethodEnv* env)
{
    requireOneOf(orientation, {"default", "rotatedRight", "rotatedLeft", "upsideDown"}, env);
    Stage::setOrientationValue(static_cast<Stage*>(self), orientation, env);
    return razuvez::undefinedAtom;
}

Atom setAspectRatio(VmObject* self, String* ratio, MethodEnv* env)
{
    requireOneOf(ratio, {"portrait", "landscape", "any"}, env);
    Stage::setAspectRatioValue(static_cast<Stage*>(self), ratio, env);
    return razuvez::undefinedAtom;
}

Atom setAutoOrients(VmObject* self, bool on, MethodEnv* env)
{
    Stage::setAutoOrients(static_cast<Stage*>(self), on, env);
    return razuvez::undefinedAtom;
}

VmObject* nativeWindow(VmObject* self, MethodEnv* env)
{
    return Stage::getPrivateNativeWindow(static_cast<Stage*>(self), env);
}

String* colorCorrectionSupport(VmObject*, MethodEnv* env) { return env->core()->internCString("notSupported"); }

const ApiBindings kStageBindings{
    {
        native<&Stage::getFrameRate>(methods::zephyl_display_Stage_frameRate_get),
        native<&Stage::setFrameRate>(methods::zephyl_display_Stage_frameRate_set),
        native<&Stage::getQuality>(methods::zephyl_display_Stage_quality_get),
        native<&Stage::setQuality>(methods::zephyl_display_Stage_quality_set),
        native<&Stage::getScaleMode>(methods::zephyl_display_Stage_scaleMode_get),
        native<&Stage::setScaleMode>(methods::zephyl_display_Stage_scaleMode_set),
        native<&Stage::getAlign>(methods::zephyl_display_Stage_align_get),
        native<&Stage::setAlign>(methods::zephyl_display_Stage_align_set),
        native<&Stage::getStageWidth>(methods::zephyl_display_Stage_stageWidth_get),
        native<&Stage::setStageWidth>(methods::zephyl_display_Stage_stageWidth_set),
        native<&Stage::getStageHeight>(methods::zephyl_display_Stage_stageHeight_get),
        native<&Stage::setStageHeight>(methods::zephyl_display_Stage_stageHeight_set),
        native<&Stage::getColor>(methods::zephyl_display_Stage_color_get),
        native<&Stage::setColor>(methods::zephyl_display_Stage_color_set),
        native<&Stage::getStageFocusRect>(methods::zephyl_display_Stage_stageFocusRect_get),
        native<&Stage::setStageFocusRect>(methods::zephyl_display_Stage_stageFocusRect_set),
        native<&Stage::getShowDefaultContextMenu>(methods::zephyl_display_Stage_showDefaultContextMenu_get),
        native<&Stage::setShowDefaultContextMenu>(methods::zephyl_display_Stage_showDefaultContextMenu_set),
        native<&Stage::getDisplayState>(methods::zephyl_display_Stage_displayState_get),
        native<&Stage::setDisplayState>(methods::zephyl_display_Stage_displayState_set),
        native<&Stage::getFullScreenSourceRect>(methods::zephyl_display_Stage_fullScreenSourceRect_get),
        native<&Stage::setFullScreenSourceRect>(methods::zephyl_display_Stage_fullScreenSourceRect_set),
        native<&Stage::getFullScreenWidth>(methods::zephyl_display_Stage_fullScreenWidth_get),
        native<&Stage::getFullScreenHeight>(methods::zephyl_display_Stage_fullScreenHeight_get),
        native<&Stage::getAllowsFullScreen>(methods::zephyl_display_Stage_allowsFullScreen_get),
        native<&Stage::getAllowsFullScreen>(methods::zephyl_display_Stage_allowsFullScreenInteractive_get),
        native<&Stage::getWmodeGPU>(methods::zephyl_display_Stage_wmodeGPU_get),
        native<&Stage::getStageVideos>(methods::zephyl_display_Stage_stageVideos_get),
        native<&Stage::getSupportedOrientations>(methods::zephyl_display_Stage_supportedOrientations_get),
        native<&Stage::getPrivateNativeWindow>(methods::zephyl_display_Stage_private__nativeWindow_get),
        native<&Stage::getOrientation>(methods::zephyl_display_Stage_orientation_get),
        native<&Stage::getDeviceOrientation>(methods::zephyl_display_Stage_deviceOrientation_get),
        native<&Stage::getAutoOrients>(methods::zephyl_display_Stage_autoOrients_get),
        native<&Stage::setAutoOrients>(methods::zephyl_display_Stage_setAutoOrients),
        native<&Stage::setOrientationValue>(methods::zephyl_display_Stage_private__orientation_set),
        native<&Stage::setAspectRatioValue>(methods::zephyl_display_Stage_private__aspectRatio_set),
        native<&Stage::supportsOrientationChange>(methods::zephyl_display_Stage_static_supportsOrientationChange_get),
        native<&Stage::getSoftKeyboardRect>(methods::zephyl_display_Stage_softKeyboardRect_get),
        native<&Stage::getContentsScaleFactor>(methods::zephyl_display_Stage_contentsScaleFactor_get),
        native<&Stage::getBrowserZoomFactor>(methods::zephyl_display_Stage_browserZoomFactor_get),
        native<&Stage::getMouseLock>(methods::zephyl_display_Stage_mouseLock_get),
        native<&Stage::setMouseLock>(methods::zephyl_display_Stage_mouseLock_set),
        native<&Stage::getDisplayContextInfo>(methods::zephyl_display_Stage_displayContextInfo_get),
        native<&Stage::getFocus>(methods::zephyl_display_Stage_focus_get),
        native<&Stage::setFocus>(methods::zephyl_display_Stage_focus_set),
        native<&Stage::assignFocusTo>(methods::zephyl_display_Stage_private__assignFocus),
        native<&Stage::isFocusInaccessible>(methods::zephyl_display_Stage_isFocusInaccessible),
        native<&Stage::invalidate>(methods::zephyl_display_Stage_invalidate),
        native<&Stage::checkOwner>(methods::zephyl_display_Stage_requireOwnerPermissions),
        native<&Stage::removeChildAt>(methods::zephyl_display_Stage_removeChildAt),
        native<&Stage::swapChildrenAt>(methods::zephyl_display_Stage_swapChildrenAt),
    },
    {
        compiled<&stageClassInit>(methods::zephyl_display_Stage_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_Stage_iinit),
        compiled<&setAutoOrients>(methods::zephyl_display_Stage_autoOrients_set),
        compiled<&nativeWindow>(methods::zephyl_display_Stage_nativeWindow_get),
        compiled<&setOrientation>(methods::zephyl_display_Stage_setOrientation),
        compiled<&setAspectRatio>(methods::zephyl_display_Stage_setAspectRatio),
        compiled<&answersNull<>>(methods::zephyl_display_Stage_colorCorrection_get),
        compiled<&noEffect<String*>>(methods::zephyl_display_Stage_colorCorrection_set),
        compiled<&colorCorrectionSupport>(methods::zephyl_display_Stage_colorCorrectionSupport_get),
        compiled<&assignFocus>(methods::zephyl_display_Stage_assignFocus),
        compiled<&answersNull<>>(methods::zephyl_display_Stage_constructor_get),
        compiled<&noEffect<Atom>>(methods::zephyl_display_Stage_constructor_set),

        compiled<&refusedOnStage<String*>>(methods::zephyl_display_Stage_name_set),
        compiled<&refusedOnStage<VmObject*>>(methods::zephyl_display_Stage_mask_set),
        compiled<&refusedOnStage<bool>>(methods::zephyl_display_Stage_visible_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_x_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_y_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_z_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_scaleX_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_scaleY_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_scaleZ_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_rotation_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_rotationX_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_rotationY_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_rotationZ_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_alpha_set),
        compiled<&refusedOnStage<VmObject*>>(methods::zephyl_display_Stage_accessibilityProperties_set),
        compiled<&refusedOnStage<bool>>(methods::zephyl_display_Stage_tabEnabled_set),
        compiled<&refusedOnStage<int32_t>>(methods::zephyl_display_Stage_tabIndex_set),
        compiled<&refusedOnStage<Atom>>(methods::zephyl_display_Stage_focusRect_set),
        compiled<&refusedOnStage<bool>>(methods::zephyl_display_Stage_mouseEnabled_set),
        compiled<&refusedOnStage<Atom>>(methods::zephyl_display_Stage_accessibilityImplementation_set),
        compiled<&refusedOnStage<Atom>>(methods::zephyl_display_Stage_contextMenu_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_width_set),
        compiled<&refusedOnStage<double>>(methods::zephyl_display_Stage_height_set),
        compiled<&refusedOnStage<>>(methods::zephyl_display_Stage_textSnapshot_get),

        compiled<&OwnerChecked<&Display::getNumber<CorePlayer::kPropertyWidth>>::run>(
            methods::zephyl_display_Stage_width_get),
        compiled<&OwnerChecked<&Display::getNumber<CorePlayer::kPropertyHeight>>::run>(
            methods::zephyl_display_Stage_height_get),
        compiled<&OwnerChecked<&Container::numChildren>::run>(methods::zephyl_display_Stage_numChildren_get),
        compiled<&OwnerChecked<&Container::getMouseChildren>::run>(methods::zephyl_display_Stage_mouseChildren_get),
        compiled<&OwnerChecked<&Container::setMouseChildren>::run>(methods::zephyl_display_Stage_mouseChildren_set),
        compiled<&OwnerChecked<&Container::getTabChildren>::run>(methods::zephyl_display_Stage_tabChildren_get),
        compiled<&OwnerChecked<&Container::setTabChildren>::run>(methods::zephyl_display_Stage_tabChildren_set),
        compiled<&OwnerChecked<&Container::addChild>::run>(methods::zephyl_display_Stage_addChild),
        compiled<&OwnerChecked<&Container::addChildAt>::run>(methods::zephyl_display_Stage_addChildAt),
        compiled<&OwnerChecked<&Container::setChildIndex>::run>(methods::zephyl_display_Stage_setChildIndex),
        compiled<&OwnerChecked<&Dispatcher::addEventListener>::run>(methods::zephyl_display_Stage_addEventListener),
        compiled<&OwnerChecked<&Dispatcher::dispatchEvent>::run>(methods::zephyl_display_Stage_dispatchEvent),
        compiled<&OwnerChecked<&Dispatcher::hasEventListener>::run>(methods::zephyl_display_Stage_hasEventListener),
        compiled<&OwnerChecked<&Dispatcher::willTrigger>::run>(methods::zephyl_display_Stage_willTrigger),

        compiled<&classesScriptInit<classes::zephyl_display_FocusDirection>>(methods::FocusDirection_as_init),
        compiled<&focusDirectionClassInit>(methods::zephyl_display_FocusDirection_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_FocusDirection_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&StageObject::createInstance>, razuvez::ClassClosure,
                                       StageObject>(classes::zephyl_display_Stage),
    }};

} // namespace

} // namespace coreplayer::api
