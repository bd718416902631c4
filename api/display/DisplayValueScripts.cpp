// The script halves of the classes naming the stage's settings and a
// movie's versions, of Scene and FrameLabel, and of the interface of what
// can be drawn into a bitmap. A Scene keeps its three values in its own
// slots, as given; a FrameLabel keeps its name and frame natively.

#include <cstdint>
#include <iterator>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/FrameLabelObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Each constant is its own number: Prefix followed by every value from First to Last.
template <const char* Prefix, int32_t First, int32_t Last>
Atom numberedConstantsClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Both ends are included, so First 1 and Last 12 define twelve constants, while a First above
    // Last would define none.
    for (int32_t value = First; value <= Last; ++value) {
        // std::to_string gives a std::string, so the plus joins text and does not move the Prefix
        // pointer. With the prefix "SCRIPT" and the range 2 to 3, the passes make SCRIPT2 with the
        // value 2 and SCRIPT3 with the value 3.
        const std::string name = Prefix + std::to_string(value);
        // Here self is the class object, so the constants become static members. They are
        // initialised and not assigned, as constants refuse ordinary writes. The local name lives
        // until the end of the pass, which covers both calls that use its characters.
        frame.initProperty(frame.publicName(name.c_str()), self->toAtom(), razuvez::intAtom(value));
    }
    return razuvez::undefinedAtom;
}

// In each row the constant's name comes first and the string script receives second. A corner's
// value puts the vertical letter before the horizontal one, so TOP_LEFT is "TL" and not "LT". The
// bindings pass std::size of the array, so a new row needs no count changed elsewhere.
constexpr TypeConstant kAlignments[] = {{"TOP", "T"},          {"LEFT", "L"},          {"BOTTOM", "B"},
                                        {"RIGHT", "R"},        {"TOP_LEFT", "TL"},     {"TOP_RIGHT", "TR"},
                                        {"BOTTOM_LEFT", "BL"}, {"BOTTOM_RIGHT", "BR"}};
constexpr TypeConstant kScaleModes[] = {
    {"SHOW_ALL", "showAll"}, {"EXACT_FIT", "exactFit"}, {"NO_BORDER", "noBorder"}, {"NO_SCALE", "noScale"}};
// The values cannot be worked out from the names: the HIGH_ prefix is dropped for the sampled
// settings, so HIGH_8X8_LINEAR is "8x8linear", while HIGH itself stays "high". Script compares
// these strings exactly, case included.
constexpr TypeConstant kQualities[] = {{"LOW", "low"},
                                       {"MEDIUM", "medium"},
                                       {"HIGH", "high"},
                                       {"BEST", "best"},
                                       {"HIGH_8X8", "8x8"},
                                       {"HIGH_8X8_LINEAR", "8x8linear"},
                                       {"HIGH_16X16", "16x16"},
                                       {"HIGH_16X16_LINEAR", "16x16linear"}};
constexpr TypeConstant kOrientations[] = {{"DEFAULT", "default"},
                                          {"ROTATED_RIGHT", "rotatedRight"},
                                          {"ROTATED_LEFT", "rotatedLeft"},
                                          {"UPSIDE_DOWN", "upsideDown"},
                                          {"UNKNOWN", "unknown"}};
constexpr TypeConstant kAspectRatios[] = {{"PORTRAIT", "portrait"}, {"LANDSCAPE", "landscape"}, {"ANY", "any"}};
constexpr TypeConstant kDisplayStates[] = {
    {"FULL_SCREEN", "fullScreen"}, {"FULL_SCREEN_INTERACTIVE", "fullScreenInteractive"}, {"NORMAL", "normal"}};
constexpr TypeConstant kColorCorrections[] = {{"DEFAULT", "default"}, {"ON", "on"}, {"OFF", "off"}};
// Unlike kColorCorrections, which names a setting, these rows name what is supported together with
// its default, so the two tables share no value.
constexpr TypeConstant kColorCorrectionSupports[] = {
    {"UNSUPPORTED", "unsupported"}, {"DEFAULT_ON", "defaultOn"}, {"DEFAULT_OFF", "defaultOff"}};
// The prefixes are named arrays because a template argument of type const char* may not point at a
// string literal. An array with static storage is allowed.
constexpr char kSwfVersionPrefix[] = "ZEPHYL";
constexpr char kScriptVersionPrefix[] = "SCRIPT";

// Scene derives from Object, which has no slots: its own come first, in
// the order it declares them.
enum SceneSlot : uint32_t { kSceneName, kSceneLabels, kSceneFrameCount };

// The parameters arrive as machine values, already converted to the declared types. They must keep
// the order and types of the script constructor: name, labels, frame count.
Atom sceneInstanceInit(VmObject* self, String* name, VmObject* labels, int32_t numFrames, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Slots hold atoms, so each machine value is wrapped again before it is stored. These three
    // writes and the SceneSlot order must agree with the class's declaration, or a getter would
    // read another field's value.
    self->writeSlot(kSceneName, valueAtom(frame, name));
    // The labels object itself is stored, so later changes made to it through another reference
    // show in the Scene as well.
    self->writeSlot(kSceneLabels, valueAtom(frame, labels));
    // A count of 24 becomes an integer atom in slot 2, and sceneField with kSceneFrameCount and
    // int32_t unwraps it to 24 again.
    self->writeSlot(kSceneFrameCount, valueAtom(frame, numFrames));
    return razuvez::undefinedAtom;
}

// One getter body serves the three Scene properties. T must be the type sceneInstanceInit wrapped
// for that slot, and the compiler cannot check the pairing: kSceneName goes with String*,
// kSceneLabels with VmObject* and kSceneFrameCount with int32_t.
template <uint32_t Slot, typename T>
T sceneField(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return machineValue<T>(frame, self->readSlot(Slot));
}

Atom frameLabelInstanceInit(VmObject* self, String* name, int32_t labelFrame, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    // The native constructor is called directly, though it is also bound as the class's private
    // ctor method. It sets only the name and the frame. A label script makes with new therefore
    // keeps scene offset 0 and no owner node, whereas FrameLabelObject::construct fills in both
    // once this has returned.
    FrameLabelObject::ctor(static_cast<FrameLabelObject*>(self), name, labelFrame, env);
    return razuvez::undefinedAtom;
}


// Each class of constants takes three compiled entries: the script that creates the class, the
// class initialiser that fills in its constants, and a constructor that only calls its base. The
// version ranges are set here, 1 to 12 and 2 to 3, so extending one means changing its last
// number. FrameLabel alone has a class binding, because its fields are native, while a Scene keeps
// its values in ordinary slots. IBitmapDrawable has no instance constructor, since an interface is
// never instantiated.
const ApiBindings kDisplayValueBindings{
    {
        native<&FrameLabelObject::ctor>(methods::zephyl_display_FrameLabel_private_ctor),
        native<&FrameLabelObject::getName>(methods::zephyl_display_FrameLabel_name_get),
        native<&FrameLabelObject::getFrame>(methods::zephyl_display_FrameLabel_frame_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_StageAlign>>(methods::StageAlign_as_init),
        compiled<&constantsClassInit<kAlignments, std::size(kAlignments)>>(methods::zephyl_display_StageAlign_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageAlign_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_StageScaleMode>>(methods::StageScaleMode_as_init),
        compiled<&constantsClassInit<kScaleModes, std::size(kScaleModes)>>(
            methods::zephyl_display_StageScaleMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageScaleMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_StageQuality>>(methods::StageQuality_as_init),
        compiled<&constantsClassInit<kQualities, std::size(kQualities)>>(methods::zephyl_display_StageQuality_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageQuality_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_StageOrientation>>(methods::StageOrientation_as_init),
        compiled<&constantsClassInit<kOrientations, std::size(kOrientations)>>(
            methods::zephyl_display_StageOrientation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageOrientation_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_StageAspectRatio>>(methods::StageAspectRatio_as_init),
        compiled<&constantsClassInit<kAspectRatios, std::size(kAspectRatios)>>(
            methods::zephyl_display_StageAspectRatio_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageAspectRatio_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_StageDisplayState>>(methods::StageDisplayState_as_init),
        compiled<&constantsClassInit<kDisplayStates, std::size(kDisplayStates)>>(
            methods::zephyl_display_StageDisplayState_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_StageDisplayState_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ColorCorrection>>(methods::ColorCorrection_as_init),
        compiled<&constantsClassInit<kColorCorrections, std::size(kColorCorrections)>>(
            methods::zephyl_display_ColorCorrection_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ColorCorrection_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ColorCorrectionSupport>>(
            methods::ColorCorrectionSupport_as_init),
        compiled<&constantsClassInit<kColorCorrectionSupports, std::size(kColorCorrectionSupports)>>(
            methods::zephyl_display_ColorCorrectionSupport_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ColorCorrectionSupport_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_SWFVersion>>(methods::SWFVersion_as_init),
        compiled<&numberedConstantsClassInit<kSwfVersionPrefix, 1, 12>>(methods::zephyl_display_SWFVersion_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_SWFVersion_iinit),
        compiled<&classesScriptInit<classes::zephyl_display_ScriptVersion>>(methods::ScriptVersion_as_init),
        compiled<&numberedConstantsClassInit<kScriptVersionPrefix, 2, 3>>(methods::zephyl_display_ScriptVersion_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_ScriptVersion_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_Scene>>(methods::Scene_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_Scene_cinit),
        compiled<&sceneInstanceInit>(methods::zephyl_display_Scene_iinit),
        compiled<&sceneField<kSceneName, String*>>(methods::zephyl_display_Scene_name_get),
        compiled<&sceneField<kSceneLabels, VmObject*>>(methods::zephyl_display_Scene_labels_get),
        compiled<&sceneField<kSceneFrameCount, int32_t>>(methods::zephyl_display_Scene_numFrames_get),

        compiled<&classesScriptInit<classes::zephyl_display_FrameLabel>>(methods::FrameLabel_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_FrameLabel_cinit),
        compiled<&frameLabelInstanceInit>(methods::zephyl_display_FrameLabel_iinit),

        compiled<&classesScriptInit<classes::zephyl_display_IBitmapDrawable>>(methods::IBitmapDrawable_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_IBitmapDrawable_cinit),
    },
    {
        classBinding<&createClassWithInstances<&FrameLabelObject::createInstance>, razuvez::ClassClosure,
                     FrameLabelObject>(classes::zephyl_display_FrameLabel),
    }};

} // namespace

} // namespace coreplayer::api
