// The initialisers of the game's scripts: each defines its classes, in
// their order, on its global object and does nothing else.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"

namespace vyr::game {

namespace {

using coreplayer::api::classesScriptInit;
using razuvez::builtin::compiled;
namespace classes = block::classes;
namespace methods = block::methods;

// Each entry ties a script's initialiser index to an instantiation of classesScriptInit whose
// template arguments name the classes that script defines. Most scripts have one class;
// EndArrayPlugin's has two, and ArrayTweenInfo follows the plugin because the arguments give the
// order of definition. Constructing this object only registers the pairs; bindGameScripts() puts
// them in the block later. It checks for an index out of range or bound to two codes, not whether
// class and index belong together, so swapping the classes of Linear and Sine would go unnoticed
// there. Keep both halves of a line in step when adding one.
const GameBindings kTweenScripts{
    {compiled<&classesScriptInit<classes::com_glidekit_easing_Linear>>(methods::Linear_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_easing_Sine>>(methods::Sine_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_easing_Back>>(methods::Back_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_TweenPlugin>>(methods::TweenPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_easing_Circ>>(methods::Circ_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_easing_Cubic>>(methods::Cubic_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_core_TweenCore>>(methods::TweenCore_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_core_PropTween>>(methods::PropTween_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_OverwriteManager>>(methods::OverwriteManager_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_events_TweenEvent>>(methods::TweenEvent_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_VolumePlugin>>(methods::VolumePlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_TransformMatrixPlugin>>(
        methods::TransformMatrixPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_EndArrayPlugin, classes::ArrayTweenInfo>>(
        methods::EndArrayPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_ShortRotationPlugin>>(
        methods::ShortRotationPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_FramePlugin>>(methods::FramePlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_AutoAlphaPlugin>>(methods::AutoAlphaPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_TintPlugin>>(methods::TintPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_HexColorsPlugin>>(methods::HexColorsPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_BezierPlugin>>(methods::BezierPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_RoundPropsPlugin>>(methods::RoundPropsPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_VisiblePlugin>>(methods::VisiblePlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_FilterPlugin>>(methods::FilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_BasicTween>>(methods::BasicTween_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_core_SimpleTimeline>>(methods::SimpleTimeline_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_FrameLabelPlugin>>(
        methods::FrameLabelPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_ColorTransformPlugin>>(
        methods::ColorTransformPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_RemoveTintPlugin>>(
        methods::RemoveTintPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_BezierThroughPlugin>>(
        methods::BezierThroughPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_GlowFilterPlugin>>(
        methods::GlowFilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_ColorMatrixFilterPlugin>>(
        methods::ColorMatrixFilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_BlurFilterPlugin>>(
        methods::BlurFilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_DropShadowFilterPlugin>>(
        methods::DropShadowFilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_plugins_BevelFilterPlugin>>(
        methods::BevelFilterPlugin_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_FullTween>>(methods::FullTween_as_init)},
    {compiled<&classesScriptInit<classes::com_glidekit_BasicTimeline>>(methods::BasicTimeline_as_init)},
};

} // namespace

} // namespace vyr::game
