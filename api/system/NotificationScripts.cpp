// The script halves of the permission states and of the push
// notifications' classes: their classes, the states' and styles' names,
// and constructors that run their bases'.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

// The permission manager answers the same three texts.
constexpr TypeConstant kPermissionStates[] = {{"UNKNOWN"}, {"GRANTED"}, {"DENIED"}};
constexpr TypeConstant kNotificationStyles[] = {{"ALERT"}, {"SOUND"}, {"BADGE"}};

const ApiBindings kNotificationBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_permissions_PermissionStatus>>(methods::PermissionStatus_as_init),
        compiled<&constantsClassInit<kPermissionStates, std::size(kPermissionStates)>>(
            methods::zephyl_permissions_PermissionStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_permissions_PermissionStatus_iinit),
        compiled<&classesScriptInit<classes::zephyl_notifications_NotificationStyle>>(
            methods::NotificationStyle_as_init),
        compiled<&constantsClassInit<kNotificationStyles, std::size(kNotificationStyles)>>(
            methods::zephyl_notifications_NotificationStyle_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_notifications_NotificationStyle_iinit),
        compiled<&classesScriptInit<classes::zephyl_notifications_RemoteNotifierSubscribeOptions>>(
            methods::RemoteNotifierSubscribeOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_notifications_RemoteNotifierSubscribeOptions_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_notifications_RemoteNotifierSubscribeOptions_iinit),
        compiled<&classesScriptInit<classes::zephyl_notifications_RemoteNotifier>>(methods::RemoteNotifier_as_init),
        compiled<&emptyClassInit>(methods::zephyl_notifications_RemoteNotifier_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_notifications_RemoteNotifier_iinit),
    }};

} // namespace

} // namespace coreplayer::api
