// The script halves of the test-automation classes beside Configuration.
// Nothing on this platform captures the stage or plays synthetic input:
// the actions and the capture event hold their values, the capture's
// natives keep nothing and the generator drops what it is given.

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/display/FixedAnswer.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// _type.
constexpr EventShape kAction{classes::zephyl_automation_AutomationAction, "AutomationAction", {}, 1};

constexpr TypeConstant kMouseActions[] = {{"MOUSE_DOWN"},        {"MOUSE_MOVE"},      {"MOUSE_UP"},
                                          {"MOUSE_WHEEL"},       {"MIDDLE_MOUSE_DOWN"}, {"MIDDLE_MOUSE_UP"},
                                          {"RIGHT_MOUSE_DOWN"},  {"RIGHT_MOUSE_UP"}};
// _stageX, _stageY, _delta.
constexpr EventShape kMouseAction{classes::zephyl_automation_MouseAutomationAction, "MouseAutomationAction",
                                  kMouseActions, 3};

constexpr TypeConstant kKeyboardActions[] = {{"KEY_DOWN"}, {"KEY_UP"}};
// _keyCode.
constexpr EventShape kKeyboardAction{classes::zephyl_automation_KeyboardAutomationAction,
                                     "KeyboardAutomationAction", kKeyboardActions, 1};

constexpr TypeConstant kCaptureEvents[] = {{"CAPTURE"}};
constexpr const char* kCapturePrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "url", "checksum"};
// A clone keeps url and checksum; its pts is the constructor's default, 0.
constexpr CloneValue kCaptureClone[] = {ownSlot(0), ownSlot(1)};
// m_url, m_checksum, m_pts.
constexpr EventShape kCaptureEvent{classes::zephyl_automation_StageCaptureEvent,
                                   "StageCaptureEvent",
                                   kCaptureEvents,
                                   3,
                                   0,
                                   {},
                                   kCaptureClone,
                                   kCapturePrinted};

constexpr TypeConstant kCaptureKinds[] = {{"CURRENT", "current"}, {"NEXT", "next"},     {"MULTIPLE", "multiple"},
                                          {"RASTER", "raster"},   {"STAGE", "stage"}, {"SCREEN", "screen"}};

Atom actionInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(firstOwnSlot(frame, kAction), frame.core()->internLatin1("")->toAtom());
    return razuvez::undefinedAtom;
}

// The base constructor, then the type through the base class's setter.
void constructAction(razuvez::CompiledFrame& frame, VmObject* self, String* type)
{
    constructSuper(frame.env(), self->toAtom(), {});
    frame.setProperty(frame.publicName("type"), self->toAtom(), valueAtom(frame, type));
}

Atom mouseActionInit(VmObject* self, String* type, double stageX, double stageY, int32_t delta,
                     razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructAction(frame, self, type);
    const uint32_t first = firstOwnSlot(frame, kMouseAction);
    self->writeSlot(first, valueAtom(frame, stageX));
    self->writeSlot(first + 1, valueAtom(frame, stageY));
    self->writeSlot(first + 2, valueAtom(frame, delta));
    return razuvez::undefinedAtom;
}

Atom keyboardActionInit(VmObject* self, String* type, uint32_t keyCode, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructAction(frame, self, type);
    self->writeSlot(firstOwnSlot(frame, kKeyboardAction), valueAtom(frame, keyCode));
    return razuvez::undefinedAtom;
}

// The generator's natives drop the actions; one action goes the same way.
Atom generateAction(VmObject* self, VmObject* action, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom one = action ? action->toAtom() : razuvez::nullObjectAtom;
    frame.callProperty(frame.publicName("generateActions"), self->toAtom(),
                       razuvez::aotNewArray(frame.link(), 1, &one)->toAtom());
    return razuvez::undefinedAtom;
}

const ApiBindings kAutomationActionBindings{
    {
        native<&noEffect<String*>>(methods::zephyl_automation_StageCapture_capture),
        native<&noEffect<>>(methods::zephyl_automation_StageCapture_cancel),
        native<&noEffect<String*>>(methods::zephyl_automation_StageCapture_fileNameBase_set),
        native<&fixedAnswer<String*, nullptr>>(methods::zephyl_automation_StageCapture_fileNameBase_get),
        native<&noEffect<VmObject*>>(methods::zephyl_automation_StageCapture_clipRect_set),
        native<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_automation_StageCapture_clipRect_get),
        native<&noEffect<String*>>(methods::zephyl_automation_StageCapture_captureSource_set),
        native<&fixedAnswer<String*, nullptr>>(methods::zephyl_automation_StageCapture_captureSource_get),
        native<&noEffect<double>>(methods::zephyl_automation_StageCapture_capturePTS_set),
        native<&fixedAnswer<double, 0>>(methods::zephyl_automation_StageCapture_capturePTS_get),
        native<&fixedAnswer<VmObject*, nullptr>>(methods::zephyl_automation_StageCapture_captureBitmapData),
        native<&noEffect<razuvez::ArrayObject*>>(methods::zephyl_automation_ActionGenerator_generateActions),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_automation_AutomationAction>>(methods::AutomationAction_as_init),
        compiled<&emptyClassInit>(methods::zephyl_automation_AutomationAction_cinit),
        compiled<&actionInit>(methods::zephyl_automation_AutomationAction_iinit),
        compiled<&shapedField<kAction, 0, String*>>(methods::zephyl_automation_AutomationAction_type_get),
        compiled<&shapedSetField<kAction, 0, String*>>(methods::zephyl_automation_AutomationAction_type_set),

        compiled<&classesScriptInit<classes::zephyl_automation_MouseAutomationAction>>(
            methods::MouseAutomationAction_as_init),
        compiled<&shapedClassInit<kMouseAction>>(methods::zephyl_automation_MouseAutomationAction_cinit),
        compiled<&mouseActionInit>(methods::zephyl_automation_MouseAutomationAction_iinit),
        compiled<&shapedField<kMouseAction, 0, double>>(methods::zephyl_automation_MouseAutomationAction_stageX_get),
        compiled<&shapedSetField<kMouseAction, 0, double>>(
            methods::zephyl_automation_MouseAutomationAction_stageX_set),
        compiled<&shapedField<kMouseAction, 1, double>>(methods::zephyl_automation_MouseAutomationAction_stageY_get),
        compiled<&shapedSetField<kMouseAction, 1, double>>(
            methods::zephyl_automation_MouseAutomationAction_stageY_set),
        compiled<&shapedField<kMouseAction, 2, int32_t>>(methods::zephyl_automation_MouseAutomationAction_delta_get),
        compiled<&shapedSetField<kMouseAction, 2, int32_t>>(
            methods::zephyl_automation_MouseAutomationAction_delta_set),

        compiled<&classesScriptInit<classes::zephyl_automation_KeyboardAutomationAction>>(
            methods::KeyboardAutomationAction_as_init),
        compiled<&shapedClassInit<kKeyboardAction>>(methods::zephyl_automation_KeyboardAutomationAction_cinit),
        compiled<&keyboardActionInit>(methods::zephyl_automation_KeyboardAutomationAction_iinit),
        compiled<&shapedField<kKeyboardAction, 0, uint32_t>>(
            methods::zephyl_automation_KeyboardAutomationAction_keyCode_get),
        compiled<&shapedSetField<kKeyboardAction, 0, uint32_t>>(
            methods::zephyl_automation_KeyboardAutomationAction_keyCode_set),

        compiled<&classesScriptInit<classes::zephyl_automation_StageCaptureEvent>>(
            methods::StageCaptureEvent_as_init),
        compiled<&shapedClassInit<kCaptureEvent>>(methods::zephyl_automation_StageCaptureEvent_cinit),
        compiled<&shapedInstanceInit<kCaptureEvent, String*, uint32_t, double>>(
            methods::zephyl_automation_StageCaptureEvent_iinit),
        compiled<&shapedField<kCaptureEvent, 0, String*>>(methods::zephyl_automation_StageCaptureEvent_url_get),
        compiled<&shapedField<kCaptureEvent, 1, uint32_t>>(methods::zephyl_automation_StageCaptureEvent_checksum_get),
        compiled<&shapedField<kCaptureEvent, 2, double>>(methods::zephyl_automation_StageCaptureEvent_pts_get),
        compiled<&shapedClone<kCaptureEvent>>(methods::zephyl_automation_StageCaptureEvent_clone),
        compiled<&shapedToString<kCaptureEvent>>(methods::zephyl_automation_StageCaptureEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_automation_StageCapture>>(methods::StageCapture_as_init),
        compiled<&constantsClassInit<kCaptureKinds, std::size(kCaptureKinds)>>(
            methods::zephyl_automation_StageCapture_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_automation_StageCapture_iinit),

        compiled<&classesScriptInit<classes::zephyl_automation_ActionGenerator>>(methods::ActionGenerator_as_init),
        compiled<&emptyClassInit>(methods::zephyl_automation_ActionGenerator_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_automation_ActionGenerator_iinit),
        compiled<&generateAction>(methods::zephyl_automation_ActionGenerator_generateAction),
    },
    {}};

} // namespace

} // namespace coreplayer::api
