// The script half of Capabilities, a class of static getters over the
// older engine's capabilities object, and of TouchscreenType.

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/CapabilitiesClass.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using C = CapabilitiesClass;

// The values must stay equal to the texts of CapabilitiesClass::touchscreenTypeName, since script
// compares what the touchscreenType getter returns with these constants. If "stylus" were changed
// here alone, a stylus device would match none of them. A new kind needs a row here and a case
// there. The row count is taken with std::size in the bindings below, so it follows the table by
// itself.
constexpr TypeConstant kTouchscreenTypes[] = {
    {"FINGER", "finger"},
    {"STYLUS", "stylus"},
    {"NONE", "none"},
};

// The first list ties native getters to their method indices, the second the compiled
// initialisers. The quoted key is a template argument, so each getter is a function of its own:
// flag<"hasAudio"> calls readFlag with "hasAudio". The key must be the exact name of the variable
// in the older engine's object, and the wrapper must suit its kind. The compiler checks neither: a
// misspelled key, or a number bound through flag, builds and then reads as false, null or 0.
// Getters that need more than one plain value, such as languages, are bound to functions of their
// own.
const ApiBindings kCapabilitiesBindings{
    {
        native<&C::flag<"isEmbeddedInPlexora">>(methods::zephyl_system_Capabilities_static_isEmbeddedInPlexora_get),
        native<&C::flag<"hasEmbeddedVideo">>(methods::zephyl_system_Capabilities_static_hasEmbeddedVideo_get),
        native<&C::flag<"hasAudio">>(methods::zephyl_system_Capabilities_static_hasAudio_get),
        native<&C::flag<"avHardwareDisable">>(methods::zephyl_system_Capabilities_static_avHardwareDisable_get),
        native<&C::flag<"hasAccessibility">>(methods::zephyl_system_Capabilities_static_hasAccessibility_get),
        native<&C::flag<"hasAudioEncoder">>(methods::zephyl_system_Capabilities_static_hasAudioEncoder_get),
        native<&C::flag<"hasMP3">>(methods::zephyl_system_Capabilities_static_hasMP3_get),
        native<&C::flag<"hasScreenBroadcast">>(methods::zephyl_system_Capabilities_static_hasScreenBroadcast_get),
        native<&C::flag<"hasScreenPlayback">>(methods::zephyl_system_Capabilities_static_hasScreenPlayback_get),
        native<&C::flag<"hasStreamingAudio">>(methods::zephyl_system_Capabilities_static_hasStreamingAudio_get),
        native<&C::flag<"hasStreamingVideo">>(methods::zephyl_system_Capabilities_static_hasStreamingVideo_get),
        native<&C::flag<"hasVideoEncoder">>(methods::zephyl_system_Capabilities_static_hasVideoEncoder_get),
        native<&C::flag<"isDebugger">>(methods::zephyl_system_Capabilities_static_isDebugger_get),
        native<&C::flag<"localFileReadDisable">>(methods::zephyl_system_Capabilities_static_localFileReadDisable_get),
        native<&C::text<"language">>(methods::zephyl_system_Capabilities_static_language_get),
        native<&C::languages>(methods::zephyl_system_Capabilities_static_languages_get),
        native<&C::text<"manufacturer">>(methods::zephyl_system_Capabilities_static_manufacturer_get),
        native<&C::text<"os">>(methods::zephyl_system_Capabilities_static_os_get),
        native<&C::text<"cpuArchitecture">>(methods::zephyl_system_Capabilities_static_cpuArchitecture_get),
        native<&C::flag<"supports32BitProcesses">>(
            methods::zephyl_system_Capabilities_static_supports32BitProcesses_get),
        native<&C::flag<"supports64BitProcesses">>(
            methods::zephyl_system_Capabilities_static_supports64BitProcesses_get),
        native<&C::text<"playerType">>(methods::zephyl_system_Capabilities_static_playerType_get),
        native<&C::text<"version">>(methods::zephyl_system_Capabilities_static_version_get),
        native<&C::text<"screenColor">>(methods::zephyl_system_Capabilities_static_screenColor_get),
        native<&C::number<"pixelAspectRatio">>(methods::zephyl_system_Capabilities_static_pixelAspectRatio_get),
        native<&C::number<"screenDPI">>(methods::zephyl_system_Capabilities_static_screenDPI_get),
        native<&C::number<"screenResolutionX">>(methods::zephyl_system_Capabilities_static_screenResolutionX_get),
        native<&C::number<"screenResolutionY">>(methods::zephyl_system_Capabilities_static_screenResolutionY_get),
        native<&C::flag<"hasIME">>(methods::zephyl_system_Capabilities_static_hasIME_get),
        native<&C::flag<"hasTLS">>(methods::zephyl_system_Capabilities_static_hasTLS_get),
        native<&C::text<"maxLevelIDC">>(methods::zephyl_system_Capabilities_static_maxLevelIDC_get),
        native<&C::flag<"hasPrinting">>(methods::zephyl_system_Capabilities_static_hasPrinting_get),
        native<&C::text<"serverString">>(methods::zephyl_system_Capabilities_static_serverString_get),
        native<&C::touchscreenType>(methods::zephyl_system_Capabilities_static_touchscreenType_get),
        native<&C::internalNumber>(methods::zephyl_system_Capabilities_static__internal_get),
        native<&C::hasMultiChannelAudio>(methods::zephyl_system_Capabilities_static_hasMultiChannelAudio),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_Capabilities>>(methods::Capabilities_as_init),
        compiled<&emptyClassInit>(methods::zephyl_system_Capabilities_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_Capabilities_iinit),
        compiled<&classesScriptInit<classes::zephyl_system_TouchscreenType>>(methods::TouchscreenType_as_init),
        compiled<&constantsClassInit<kTouchscreenTypes, std::size(kTouchscreenTypes)>>(
            methods::zephyl_system_TouchscreenType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_TouchscreenType_iinit),
    }};

} // namespace

} // namespace coreplayer::api
