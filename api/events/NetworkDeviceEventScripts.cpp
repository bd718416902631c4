// The script halves of the socket, name lookup, process, native window,
// game input, notification and permission events: their classes, type
// constants, constructors, copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kDatagramTypes[] = {{"DATA"}};
constexpr CloneValue kDatagramClone[] = {ownSlot(0), ownSlot(1), ownSlot(2), ownSlot(3), ownSlot(4)};
constexpr const char* kDatagramPrinted[] = {"type",    "bubbles",    "cancelable", "srcAddress",
                                            "srcPort", "dstAddress", "dstPort",    "data"};
constexpr const char* kDatagramSetters[] = {"srcAddress", "srcPort", "dstAddress", "dstPort", "data"};
constexpr uint8_t kDatagramTexts[] = {0, 2};
constexpr EventShape kDatagram{classes::zephyl_events_DatagramSocketDataEvent,
                               "DatagramSocketDataEvent",
                               kDatagramTypes,
                               5,
                               0,
                               {},
                               kDatagramClone,
                               kDatagramPrinted,
                               kDatagramSetters,
                               kDatagramTexts};

constexpr TypeConstant kServerSocketTypes[] = {{"CONNECT"}};
constexpr const char* kServerSocketPrinted[] = {"type", "bubbles", "cancelable", "socket"};
constexpr const char* kServerSocketSetters[] = {"socket"};
constexpr EventShape kServerSocket{classes::zephyl_events_ServerSocketConnectEvent,
                                   "ServerSocketConnectEvent",
                                   kServerSocketTypes,
                                   1,
                                   0,
                                   {},
                                   kOneSlot,
                                   kServerSocketPrinted,
                                   kServerSocketSetters};

constexpr TypeConstant kResolverTypes[] = {{"LOOKUP"}};
constexpr const char* kResolverPrinted[] = {"type", "bubbles", "cancelable", "host", "resourceRecords"};
constexpr const char* kResolverSetters[] = {"host", "resourceRecords"};
constexpr uint8_t kResolverTexts[] = {0};
constexpr EventShape kResolver{classes::zephyl_events_DNSResolverEvent,
                               "DNSResolverEvent",
                               kResolverTypes,
                               2,
                               0,
                               {},
                               kTwoSlots,
                               kResolverPrinted,
                               kResolverSetters,
                               kResolverTexts};

constexpr TypeConstant kProcessExitTypes[] = {{"EXIT"}};
constexpr const char* kProcessExitPrinted[] = {"type", "bubbles", "cancelable", "exitCode"};
constexpr const char* kProcessExitSetters[] = {"exitCode"};
constexpr EventShape kProcessExit{classes::zephyl_events_NativeProcessExitEvent,
                                  "NativeProcessExitEvent",
                                  kProcessExitTypes,
                                  1,
                                  0,
                                  {},
                                  kOneSlot,
                                  kProcessExitPrinted,
                                  kProcessExitSetters};

constexpr TypeConstant kBoundsTypes[] = {{"MOVING"}, {"MOVE"}, {"RESIZING"}, {"RESIZE"}};
constexpr const char* kBoundsPrinted[] = {"type", "bubbles", "cancelable", "beforeBounds", "afterBounds"};
constexpr EventShape kBounds{classes::zephyl_events_NativeWindowBoundsEvent, "NativeWindowBoundsEvent", kBoundsTypes,
                             2, 0, {}, kTwoSlots, kBoundsPrinted};

constexpr TypeConstant kDisplayStateTypes[] = {{"DISPLAY_STATE_CHANGING"}, {"DISPLAY_STATE_CHANGE"}};
constexpr const char* kDisplayStatePrinted[] = {"type",       "bubbles",            "cancelable",
                                                "beforeDisplayState", "afterDisplayState"};
constexpr EventShape kDisplayState{classes::zephyl_events_NativeWindowDisplayStateEvent,
                                   "NativeWindowDisplayStateEvent", kDisplayStateTypes, 2, 0, {}, kTwoSlots,
                                   kDisplayStatePrinted};

constexpr TypeConstant kGameInputTypes[] = {{"DEVICE_ADDED"}, {"DEVICE_REMOVED"}, {"DEVICE_UNUSABLE"}};
// This class and the next copy and print as an Event.
constexpr EventShape kGameInput{classes::zephyl_events_GameInputEvent, "GameInputEvent", kGameInputTypes, 1, 0};

constexpr TypeConstant kNotificationTypes[] = {{"NOTIFICATION"}, {"TOKEN"}};
constexpr EventShape kNotification{classes::zephyl_events_RemoteNotificationEvent, "RemoteNotificationEvent",
                                   kNotificationTypes, 2, 0};

constexpr TypeConstant kPermissionTypes[] = {{"PERMISSION_STATUS"}};
constexpr const char* kPermissionPrinted[] = {"type", "bubbles", "cancelable", "status"};
constexpr EventShape kPermission{classes::zephyl_events_PermissionEvent, "PermissionEvent", kPermissionTypes, 1, 0, {},
                                 kOneSlot, kPermissionPrinted};

const ApiBindings kNetworkDeviceEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_DatagramSocketDataEvent>>(
            methods::DatagramSocketDataEvent_as_init),
        compiled<&shapedClassInit<kDatagram>>(methods::zephyl_events_DatagramSocketDataEvent_cinit),
        compiled<&settersInstanceInit<kDatagram, String*, int32_t, String*, int32_t, VmObject*>>(
            methods::zephyl_events_DatagramSocketDataEvent_iinit),
        compiled<&shapedField<kDatagram, 0, String*>>(methods::zephyl_events_DatagramSocketDataEvent_srcAddress_get),
        compiled<&shapedSetField<kDatagram, 0, String*>>(methods::zephyl_events_DatagramSocketDataEvent_srcAddress_set),
        compiled<&shapedField<kDatagram, 1, int32_t>>(methods::zephyl_events_DatagramSocketDataEvent_srcPort_get),
        compiled<&shapedSetField<kDatagram, 1, int32_t>>(methods::zephyl_events_DatagramSocketDataEvent_srcPort_set),
        compiled<&shapedField<kDatagram, 2, String*>>(methods::zephyl_events_DatagramSocketDataEvent_dstAddress_get),
        compiled<&shapedSetField<kDatagram, 2, String*>>(methods::zephyl_events_DatagramSocketDataEvent_dstAddress_set),
        compiled<&shapedField<kDatagram, 3, int32_t>>(methods::zephyl_events_DatagramSocketDataEvent_dstPort_get),
        compiled<&shapedSetField<kDatagram, 3, int32_t>>(methods::zephyl_events_DatagramSocketDataEvent_dstPort_set),
        compiled<&shapedField<kDatagram, 4, VmObject*>>(methods::zephyl_events_DatagramSocketDataEvent_data_get),
        compiled<&shapedSetField<kDatagram, 4, VmObject*>>(methods::zephyl_events_DatagramSocketDataEvent_data_set),
        compiled<&shapedClone<kDatagram>>(methods::zephyl_events_DatagramSocketDataEvent_clone),
        compiled<&shapedToString<kDatagram>>(methods::zephyl_events_DatagramSocketDataEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_ServerSocketConnectEvent>>(
            methods::ServerSocketConnectEvent_as_init),
        compiled<&shapedClassInit<kServerSocket>>(methods::zephyl_events_ServerSocketConnectEvent_cinit),
        compiled<&settersInstanceInit<kServerSocket, Atom>>(methods::zephyl_events_ServerSocketConnectEvent_iinit),
        compiled<&shapedField<kServerSocket, 0, Atom>>(methods::zephyl_events_ServerSocketConnectEvent_socket_get),
        compiled<&shapedSetField<kServerSocket, 0, Atom>>(methods::zephyl_events_ServerSocketConnectEvent_socket_set),
        compiled<&shapedClone<kServerSocket>>(methods::zephyl_events_ServerSocketConnectEvent_clone),
        compiled<&shapedToString<kServerSocket>>(methods::zephyl_events_ServerSocketConnectEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_DNSResolverEvent>>(methods::DNSResolverEvent_as_init),
        compiled<&shapedClassInit<kResolver>>(methods::zephyl_events_DNSResolverEvent_cinit),
        compiled<&settersInstanceInit<kResolver, String*, VmObject*>>(methods::zephyl_events_DNSResolverEvent_iinit),
        compiled<&shapedField<kResolver, 0, String*>>(methods::zephyl_events_DNSResolverEvent_host_get),
        compiled<&shapedSetField<kResolver, 0, String*>>(methods::zephyl_events_DNSResolverEvent_host_set),
        compiled<&shapedField<kResolver, 1, VmObject*>>(methods::zephyl_events_DNSResolverEvent_resourceRecords_get),
        compiled<&shapedSetField<kResolver, 1, VmObject*>>(methods::zephyl_events_DNSResolverEvent_resourceRecords_set),
        compiled<&shapedClone<kResolver>>(methods::zephyl_events_DNSResolverEvent_clone),
        compiled<&shapedToString<kResolver>>(methods::zephyl_events_DNSResolverEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NativeProcessExitEvent>>(
            methods::NativeProcessExitEvent_as_init),
        compiled<&shapedClassInit<kProcessExit>>(methods::zephyl_events_NativeProcessExitEvent_cinit),
        compiled<&settersInstanceInit<kProcessExit, double>>(methods::zephyl_events_NativeProcessExitEvent_iinit),
        compiled<&shapedField<kProcessExit, 0, double>>(methods::zephyl_events_NativeProcessExitEvent_exitCode_get),
        compiled<&shapedSetField<kProcessExit, 0, double>>(methods::zephyl_events_NativeProcessExitEvent_exitCode_set),
        compiled<&shapedClone<kProcessExit>>(methods::zephyl_events_NativeProcessExitEvent_clone),
        compiled<&shapedToString<kProcessExit>>(methods::zephyl_events_NativeProcessExitEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NativeWindowBoundsEvent>>(
            methods::NativeWindowBoundsEvent_as_init),
        compiled<&shapedClassInit<kBounds>>(methods::zephyl_events_NativeWindowBoundsEvent_cinit),
        compiled<&shapedInstanceInit<kBounds, VmObject*, VmObject*>>(
            methods::zephyl_events_NativeWindowBoundsEvent_iinit),
        compiled<&shapedField<kBounds, 0, VmObject*>>(methods::zephyl_events_NativeWindowBoundsEvent_beforeBounds_get),
        compiled<&shapedField<kBounds, 1, VmObject*>>(methods::zephyl_events_NativeWindowBoundsEvent_afterBounds_get),
        compiled<&shapedClone<kBounds>>(methods::zephyl_events_NativeWindowBoundsEvent_clone),
        compiled<&shapedToString<kBounds>>(methods::zephyl_events_NativeWindowBoundsEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_NativeWindowDisplayStateEvent>>(
            methods::NativeWindowDisplayStateEvent_as_init),
        compiled<&shapedClassInit<kDisplayState>>(methods::zephyl_events_NativeWindowDisplayStateEvent_cinit),
        compiled<&shapedInstanceInit<kDisplayState, String*, String*>>(
            methods::zephyl_events_NativeWindowDisplayStateEvent_iinit),
        compiled<&shapedField<kDisplayState, 0, String*>>(
            methods::zephyl_events_NativeWindowDisplayStateEvent_beforeDisplayState_get),
        compiled<&shapedField<kDisplayState, 1, String*>>(
            methods::zephyl_events_NativeWindowDisplayStateEvent_afterDisplayState_get),
        compiled<&shapedClone<kDisplayState>>(methods::zephyl_events_NativeWindowDisplayStateEvent_clone),
        compiled<&shapedToString<kDisplayState>>(methods::zephyl_events_NativeWindowDisplayStateEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_GameInputEvent>>(methods::GameInputEvent_as_init),
        compiled<&shapedClassInit<kGameInput>>(methods::zephyl_events_GameInputEvent_cinit),
        compiled<&shapedInstanceInit<kGameInput, Atom>>(methods::zephyl_events_GameInputEvent_iinit),
        compiled<&shapedField<kGameInput, 0, Atom>>(methods::zephyl_events_GameInputEvent_device_get),

        compiled<&classesScriptInit<classes::zephyl_events_RemoteNotificationEvent>>(
            methods::RemoteNotificationEvent_as_init),
        compiled<&shapedClassInit<kNotification>>(methods::zephyl_events_RemoteNotificationEvent_cinit),
        compiled<&shapedInstanceInit<kNotification, Atom, String*>>(
            methods::zephyl_events_RemoteNotificationEvent_iinit),
        compiled<&shapedField<kNotification, 0, Atom>>(methods::zephyl_events_RemoteNotificationEvent_data_get),
        compiled<&shapedField<kNotification, 1, String*>>(methods::zephyl_events_RemoteNotificationEvent_tokenId_get),

        compiled<&classesScriptInit<classes::zephyl_events_PermissionEvent>>(methods::PermissionEvent_as_init),
        compiled<&shapedClassInit<kPermission>>(methods::zephyl_events_PermissionEvent_cinit),
        compiled<&shapedInstanceInit<kPermission, String*>>(methods::zephyl_events_PermissionEvent_iinit),
        compiled<&shapedField<kPermission, 0, String*>>(methods::zephyl_events_PermissionEvent_status_get),
        compiled<&shapedClone<kPermission>>(methods::zephyl_events_PermissionEvent_clone),
        compiled<&shapedToString<kPermission>>(methods::zephyl_events_PermissionEvent_toString),
    }};

} // namespace

} // namespace coreplayer::api
