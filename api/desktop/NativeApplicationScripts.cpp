// The script halves of NativeApplication, SystemIdleMode,
// InvokeEventReason, NotificationType and Updater: their classes, the
// constants' names, and the application object's natives.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/desktop/NativeApplicationObject.h"
#include "api/display/FixedAnswer.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using App = NativeApplicationObject;
using razuvez::VmObject;

constexpr TypeConstant kIdleModes[] = {{"NORMAL", "normal"}, {"KEEP_AWAKE", "keepAwake"}};
constexpr TypeConstant kInvokeReasons[] = {
    {"LOGIN", "login"}, {"NOTIFICATION", "notification"}, {"OPEN_URL", "openUrl"}, {"STANDARD", "standard"}};
constexpr TypeConstant kNotificationTypes[] = {{"INFORMATIONAL", "informational"}, {"CRITICAL", "critical"}};

const ApiBindings kNativeApplicationBindings{
    {
        native<&App::nativeApplication>(methods::zephyl_desktop_NativeApplication_static_nativeApplication_get),
        native<&App::supportsNothing>(methods::zephyl_desktop_NativeApplication_static_supportsMenu_get),
        native<&App::supportsNothing>(methods::zephyl_desktop_NativeApplication_static_supportsDockIcon_get),
        native<&App::supportsNothing>(methods::zephyl_desktop_NativeApplication_static_supportsSystemTrayIcon_get),
        native<&App::runtimeVersion>(methods::zephyl_desktop_NativeApplication_runtimeVersion_get),
        native<&App::runtimePatchLevel>(methods::zephyl_desktop_NativeApplication_runtimePatchLevel_get),
        native<&App::applicationID>(methods::zephyl_desktop_NativeApplication_applicationID_get),
        native<&App::publisherID>(methods::zephyl_desktop_NativeApplication_publisherID_get),
        native<&App::systemIdleMode>(methods::zephyl_desktop_NativeApplication_systemIdleMode_get),
        native<&App::setSystemIdleMode>(methods::zephyl_desktop_NativeApplication_systemIdleMode_set),
        native<&App::autoExit>(methods::zephyl_desktop_NativeApplication_autoExit_get),
        native<&App::setAutoExit>(methods::zephyl_desktop_NativeApplication_autoExit_set),
        native<&App::isCompiledAOT>(methods::zephyl_desktop_NativeApplication_isCompiledAOT_get),
        native<&App::exit>(methods::zephyl_desktop_NativeApplication_exit),
        native<&App::timeSinceLastUserInput>(methods::zephyl_desktop_NativeApplication_timeSinceLastUserInput_get),
        native<&App::menu>(methods::zephyl_desktop_NativeApplication_menu_get),
        native<&App::setMenu>(methods::zephyl_desktop_NativeApplication_menu_set),
        native<&App::startAtLogin>(methods::zephyl_desktop_NativeApplication_startAtLogin_get),
        native<&App::setStartAtLogin>(methods::zephyl_desktop_NativeApplication_startAtLogin_set),
        native<&App::supportsDefaultApplication>(
            methods::zephyl_desktop_NativeApplication_static_supportsDefaultApplication_get),
        native<&App::supportsStartAtLogin>(methods::zephyl_desktop_NativeApplication_static_supportsStartAtLogin_get),
        native<&App::executeInBackground>(methods::zephyl_desktop_NativeApplication_executeInBackground_get),
        native<&App::setExecuteInBackground>(methods::zephyl_desktop_NativeApplication_executeInBackground_set),
        native<&App::idleThreshold>(methods::zephyl_desktop_NativeApplication_idleThreshold_get),
        native<&App::setIdleThreshold>(methods::zephyl_desktop_NativeApplication_idleThreshold_set),
        native<&App::activeWindow>(methods::zephyl_desktop_NativeApplication_activeWindow_get),
        native<&App::openedWindows>(methods::zephyl_desktop_NativeApplication_openedWindows_get),
        native<&App::applicationDescriptor>(methods::zephyl_desktop_NativeApplication_applicationDescriptor_get),
        native<&App::icon>(methods::zephyl_desktop_NativeApplication_icon_get),
        native<&App::editCommand<App::kCopyKey>>(methods::zephyl_desktop_NativeApplication_copy),
        native<&App::editCommand<App::kCutKey>>(methods::zephyl_desktop_NativeApplication_cut),
        native<&App::editCommand<App::kPasteKey>>(methods::zephyl_desktop_NativeApplication_paste),
        native<&App::editCommand<App::kDeleteKey>>(methods::zephyl_desktop_NativeApplication_clear),
        native<&App::editCommand<App::kSelectAllKey>>(methods::zephyl_desktop_NativeApplication_selectAll),
        native<&App::performKeyEquivalent>(methods::zephyl_desktop_NativeApplication_private_performKeyEquivalent),
        native<&App::menuPerformKeyEquivalent>(
            methods::zephyl_desktop_NativeApplication_private__menuPerformKeyEquivalent),
        native<&App::updaterIsSupported>(methods::zephyl_desktop_Updater_static_isSupported_get),
        native<&App::update>(methods::zephyl_desktop_Updater_update),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_NativeApplication>>(methods::NativeApplication_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_NativeApplication_cinit),
        compiled<&App::instanceInit>(methods::zephyl_desktop_NativeApplication_iinit),
        // The window chosen would only be activated: nothing on this platform.
        compiled<&noEffect<VmObject*>>(methods::zephyl_desktop_NativeApplication_activate),
        compiled<&App::addEventListener>(methods::zephyl_desktop_NativeApplication_addEventListener),
        compiled<&App::removeEventListener>(methods::zephyl_desktop_NativeApplication_removeEventListener),
        compiled<&App::dispatchEvent>(methods::zephyl_desktop_NativeApplication_dispatchEvent),
        compiled<&App::knownExtensionName>(methods::zephyl_desktop_NativeApplication_getKnownExtensionName),
        compiled<&App::knownExtensionContentType>(methods::zephyl_desktop_NativeApplication_getKnownExtensionContentType),
        compiled<&App::knownExtensionIcons>(methods::zephyl_desktop_NativeApplication_getKnownExtensionIcons),
        compiled<&App::defaultApplication>(methods::zephyl_desktop_NativeApplication_getDefaultApplication),
        compiled<&App::isSetAsDefaultApplication>(methods::zephyl_desktop_NativeApplication_isSetAsDefaultApplication),
        compiled<&App::setAsDefaultApplication>(methods::zephyl_desktop_NativeApplication_setAsDefaultApplication),
        compiled<&App::removeAsDefaultApplication>(methods::zephyl_desktop_NativeApplication_removeAsDefaultApplication),
        compiled<&App::onNetworkChange>(methods::zephyl_desktop_NativeApplication_private_onNetworkChange),
        compiled<&App::onNetworkChangeTimer>(methods::zephyl_desktop_NativeApplication_private_onNetworkChangeTimer),
        compiled<&App::onCheckForPresenceChange>(
            methods::zephyl_desktop_NativeApplication_private_onCheckForPresenceChange),
        compiled<&App::onReplayTimer>(methods::zephyl_desktop_NativeApplication_private_onReplayTimer),
        compiled<&App::onKeyDownCapture>(methods::zephyl_desktop_NativeApplication_private__onKeyDownCapture),
        compiled<&App::onKeyDownBubble>(methods::zephyl_desktop_NativeApplication_private__onKeyDownBubble),
        compiled<&classesScriptInit<classes::zephyl_desktop_SystemIdleMode>>(methods::SystemIdleMode_as_init),
        compiled<&constantsClassInit<kIdleModes, std::size(kIdleModes)>>(methods::zephyl_desktop_SystemIdleMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_SystemIdleMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_desktop_InvokeEventReason>>(methods::InvokeEventReason_as_init),
        compiled<&constantsClassInit<kInvokeReasons, std::size(kInvokeReasons)>>(
            methods::zephyl_desktop_InvokeEventReason_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_InvokeEventReason_iinit),
        compiled<&classesScriptInit<classes::zephyl_desktop_NotificationType>>(methods::NotificationType_as_init),
        compiled<&constantsClassInit<kNotificationTypes, std::size(kNotificationTypes)>>(
            methods::zephyl_desktop_NotificationType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_NotificationType_iinit),
        compiled<&classesScriptInit<classes::zephyl_desktop_Updater>>(methods::Updater_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_Updater_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_desktop_Updater_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&App::createInstance>, razuvez::ClassClosure, App>(
            classes::zephyl_desktop_NativeApplication),
    }};

} // namespace

} // namespace coreplayer::api
