// The script halves of the permission states and of the push
// notifications' classes: their classes, the states' and styles' names,
// and constructors that run their bases'; the notifier's natives and the
// class bindings that give notifiers and their options native parts.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/RemoteNotifierClass.h"
#include "api/system/RemoteNotifierObject.h"
#include "api/system/RemoteNotifierSubscribeOptionsObject.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Options = RemoteNotifierSubscribeOptionsObject;

// The permission manager answers the same three texts.
constexpr TypeConstant kPermissionStates[] = {{"UNKNOWN"}, {"GRANTED"}, {"DENIED"}};
// The array is passed to constantsClassInit below together with its std::size, so an entry added
// here is counted without another edit. The same holds for the permission states above.
constexpr TypeConstant kNotificationStyles[] = {{"ALERT"}, {"SOUND"}, {"BADGE"}};

// Three lists: natives, compiled script functions, and classes with native parts. In the second
// list each of the four classes has a script initialiser, a class initialiser and an instance
// initialiser; the two classes of names fill their constants in the class initialiser, while the
// other two have an empty one. Only the notifier and its options appear in the third list. The
// notifier names a class type of its own, RemoteNotifierClass, next to its instance type; the
// options keep the plain ClassClosure and supply just a createInstance function.
const ApiBindings kNotificationBindings{
    {
        native<&RemoteNotifierClass::supportedNotificationStyles>(
            methods::zephyl_notifications_RemoteNotifier_static_supportedNotificationStyles_get),
        native<&RemoteNotifierObject::subscribe>(methods::zephyl_notifications_RemoteNotifier_subscribe),
        native<&RemoteNotifierObject::unsubscribe>(methods::zephyl_notifications_RemoteNotifier_unsubscribe),
        native<&Options::getNotificationStyles>(
            methods::zephyl_notifications_RemoteNotifierSubscribeOptions_notificationStyles_get),
        native<&Options::setNotificationStyles>(
            methods::zephyl_notifications_RemoteNotifierSubscribeOptions_notificationStyles_set),
    },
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
    },
    {
        razuvez::builtin::classBinding<&RemoteNotifierClass::createClass, RemoteNotifierClass, RemoteNotifierObject>(
            classes::zephyl_notifications_RemoteNotifier),
        razuvez::builtin::classBinding<&createClassWithInstances<&Options::createInstance>, razuvez::ClassClosure,
                                       Options>(classes::zephyl_notifications_RemoteNotifierSubscribeOptions),
    }};

} // namespace

} // namespace coreplayer::api
