// The event classes, the enumerations beside them and the dispatcher of
// uncaught errors as script sees them: each class's base, finality, type
// constants in slot order, and what its constructor makes of its
// arguments and defaults; the classes of later API versions hidden from
// earlier content, and the argument count a constructor demands.

#include <sstream>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/vm/PlayerVmCore.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Domain.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

constexpr uint32_t kObjectBase = ~0u;

struct ClassRow {
    uint32_t classId;
    uint32_t baseId;
    bool final;
    // NAME=value, in slot order.
    std::string constants;
    // Constructor arguments (see ClassApiTest::argument); "-" constructs nothing.
    std::vector<std::string> arguments;
    // name=value of properties read after construction.
    std::string properties;
};

using namespace classes;

const ClassRow kClasses[] = {
    {zephyl_events_SoftKeyboardTrigger, kObjectBase, false,
     "CONTENT_TRIGGERED=contentTriggered USER_TRIGGERED=userTriggered", {}, ""},
    {zephyl_events_TouchEventIntent, kObjectBase, true, "UNKNOWN=unknown PEN=pen ERASER=eraser", {}, ""},
    {zephyl_events_GesturePhase, kObjectBase, true, "BEGIN=begin UPDATE=update END=end ALL=all", {}, ""},
    {zephyl_events_ThrottleType, kObjectBase, true, "THROTTLE=throttle PAUSE=pause RESUME=resume", {}, ""},
    {zephyl_geom_Orientation3D, kObjectBase, true, "EULER_ANGLES=eulerAngles AXIS_ANGLE=axisAngle QUATERNION=quaternion",
     {}, ""},
    {zephyl_events_UncaughtErrorEvents, zephyl_events_EventDispatcher, false, "", {}, ""},
    {zephyl_events_KeyboardEvent, zephyl_events_Event, false, "KEY_DOWN=keyDown KEY_UP=keyUp", {"s:t"},
     "bubbles=true cancelable=false charCode=0 keyCode=0 keyLocation=0 ctrlKey=false altKey=false shiftKey=false "
     "controlKey=false commandKey=false"},
    {zephyl_events_KeyboardEvent, zephyl_events_Event, false, "KEY_DOWN=keyDown KEY_UP=keyUp",
     {"s:t", "b:0", "b:1", "i:65", "i:66", "i:2", "b:1", "b:0", "b:1", "b:0", "b:1"},
     "bubbles=false cancelable=true charCode=65 keyCode=66 keyLocation=2 ctrlKey=true altKey=false shiftKey=true "
     "controlKey=false commandKey=true"},
    {zephyl_events_SoftKeyboardEvent, zephyl_events_Event, false,
     "SOFT_KEYBOARD_ACTIVATE=softKeyboardActivate SOFT_KEYBOARD_DEACTIVATE=softKeyboardDeactivate "
     "SOFT_KEYBOARD_ACTIVATING=softKeyboardActivating",
     {"s:t", "b:1", "b:0", "null", "s:userTriggered"}, "bubbles=true relatedObject=null triggerType=userTriggered"},
    {zephyl_events_IMEEvent, zephyl_events_TextEvent, false,
     "IME_COMPOSITION=imeComposition IME_START_COMPOSITION=imeStartComposition", {"s:t"},
     "bubbles=false text= imeClient=null"},
    {zephyl_events_ContextMenuEvent, zephyl_events_Event, false, "MENU_ITEM_SELECT=menuItemSelect MENU_SELECT=menuSelect",
     {"s:t"}, "mouseTarget=null contextMenuOwner=null isMouseTargetInaccessible=false"},
    {zephyl_events_ActivityEvent, zephyl_events_Event, false, "ACTIVITY=activity", {"s:t", "b:0", "b:0", "b:1"},
     "activating=true"},
    {zephyl_events_FullScreenEvent, zephyl_events_ActivityEvent, false,
     "FULL_SCREEN=fullScreen FULL_SCREEN_INTERACTIVE_ACCEPTED=fullScreenInteractiveAccepted",
     {"s:t", "b:0", "b:0", "b:1", "b:1"}, "fullScreen=true interactive=true activating=false"},
    {zephyl_events_HTTPStatusEvent, zephyl_events_Event, false,
     "HTTP_STATUS=httpStatus HTTP_RESPONSE_STATUS=httpResponseStatus", {"s:t"},
     "status=0 redirected=false responseURL=null responseHeaders="},
    {zephyl_events_HTTPStatusEvent, zephyl_events_Event, false,
     "HTTP_STATUS=httpStatus HTTP_RESPONSE_STATUS=httpResponseStatus", {"s:t", "b:0", "b:0", "i:404", "b:1"},
     "status=404 redirected=true"},
    {zephyl_events_SyncEvent, zephyl_events_Event, false, "SYNC=sync", {"s:t"}, "changeList=null"},
    {zephyl_events_NetDataEvent, zephyl_events_Event, false, "MEDIA_TYPE_DATA=mediaTypeData", {"s:t"},
     "timestamp=0 info=null"},
    {zephyl_events_NetMonitorEvent, zephyl_events_Event, false, "NET_STREAM_CREATE=netStreamCreate", {"s:t"},
     "netStream=null"},
    {zephyl_events_NetFilterEvent, zephyl_events_Event, false, "", {"s:t"}, "header=null data=null"},
    {zephyl_events_ProgressEvent, zephyl_events_Event, false,
     "PROGRESS=progress SOCKET_DATA=socketData STANDARD_OUTPUT_DATA=standardOutputData "
     "STANDARD_ERROR_DATA=standardErrorData STANDARD_INPUT_PROGRESS=standardInputProgress",
     {"s:t", "b:0", "b:0", "n:3", "n:9"}, "bytesLoaded=3 bytesTotal=9"},
    {zephyl_events_OutputProgressEvent, zephyl_events_Event, false, "OUTPUT_PROGRESS=outputProgress", {"s:t"},
     "bytesPending=0 bytesTotal=0"},
    {zephyl_events_DataEvent, zephyl_events_TextEvent, false, "DATA=data UPLOAD_COMPLETE_DATA=uploadCompleteData",
     {"s:t", "b:0", "b:0", "s:abc"}, "data=abc text=abc"},
    {zephyl_events_AsyncErrorEvent, zephyl_events_ErrorEvent, false, "ASYNC_ERROR=asyncError", {"s:t"},
     "text= error=null errorID=0"},
    {zephyl_events_UncaughtErrorEvent, zephyl_events_ErrorEvent, false, "UNCAUGHT_ERROR=uncaughtError", {},
     "type=uncaughtError bubbles=true cancelable=true error=null text= errorID=0"},
    {zephyl_events_SQLErrorEvent, zephyl_events_ErrorEvent, false, "ERROR=error", {"s:t"},
     "error=null text= errorID=0"},
    {zephyl_events_AccelerometerEvent, zephyl_events_Event, false, "UPDATE=update",
     {"s:update", "b:0", "b:0", "n:5", "n:1", "n:2", "n:3"},
     "timestamp=5 accelerationX=1 accelerationY=2 accelerationZ=3"},
    {zephyl_events_DeviceRotationEvent, zephyl_events_Event, false, "UPDATE=update",
     {"s:update", "b:0", "b:0", "n:5", "n:1", "n:2", "n:3"}, "timestamp=5 roll=1 pitch=2 yaw=3 quaternion=null"},
    {zephyl_events_GeolocationEvent, zephyl_events_Event, false, "UPDATE=update",
     {"s:update", "b:0", "b:0", "n:1", "n:2", "n:3", "n:4", "n:5", "n:6", "n:7", "n:8"},
     "latitude=1 longitude=2 altitude=3 horizontalAccuracy=4 verticalAccuracy=5 speed=6 heading=7 timestamp=8"},
    {zephyl_events_StageOrientationEvent, zephyl_events_Event, false,
     "ORIENTATION_CHANGING=orientationChanging ORIENTATION_CHANGE=orientationChange", {"s:t"},
     "beforeOrientation=null afterOrientation=null"},
    {zephyl_events_InvokeEvent, zephyl_events_Event, false, "INVOKE=invoke", {"s:invoke"},
     "currentDirectory=null arguments=null reason=standard"},
    {zephyl_events_BrowserInvokeEvent, zephyl_events_Event, false, "BROWSER_INVOKE=browserInvoke",
     {"s:t", "b:0", "b:0", "null", "s:remote", "s:example.org", "b:1", "b:0"},
     "arguments=null sandboxType=remote securityDomain=example.org isHTTPS=true isUserEvent=false"},
    {zephyl_events_FileListEvent, zephyl_events_Event, false,
     "DIRECTORY_LISTING=directoryListing SELECT_MULTIPLE=selectMultiple", {"s:t"}, "files=null"},
    {zephyl_events_StorageVolumeChangeEvent, zephyl_events_Event, false,
     "STORAGE_VOLUME_MOUNT=storageVolumeMount STORAGE_VOLUME_UNMOUNT=storageVolumeUnmount", {"s:t"},
     "rootDirectory=null storageVolume=null"},
    {zephyl_events_LocationChangeEvent, zephyl_events_Event, false,
     "LOCATION_CHANGE=locationChange LOCATION_CHANGING=locationChanging", {"s:t"}, "location=null"},
    {zephyl_events_HTMLUncaughtScriptExceptionEvent, zephyl_events_Event, false,
     "UNCAUGHT_SCRIPT_EXCEPTION=uncaughtScriptException", {"i:5"},
     "type=uncaughtScriptException bubbles=false cancelable=true exceptionValue=5 stackTrace=null"},
    {zephyl_events_ScreenMouseEvent, zephyl_events_MouseEvent, false,
     "CLICK=click MOUSE_DOWN=mouseDown MOUSE_UP=mouseUp RIGHT_CLICK=rightClick RIGHT_MOUSE_DOWN=rightMouseDown "
     "RIGHT_MOUSE_UP=rightMouseUp",
     {"s:click", "b:0", "b:0", "n:3", "n:4", "b:1", "b:0", "b:0", "b:1", "b:0", "b:1"},
     "bubbles=false screenX=3 screenY=4 localX=0 localY=0 ctrlKey=true buttonDown=true controlKey=true "
     "relatedObject=null"},
    {zephyl_events_NativeDragEvent, zephyl_events_MouseEvent, false,
     "NATIVE_DRAG_ENTER=nativeDragEnter NATIVE_DRAG_OVER=nativeDragOver NATIVE_DRAG_DROP=nativeDragDrop "
     "NATIVE_DRAG_EXIT=nativeDragExit NATIVE_DRAG_START=nativeDragStart NATIVE_DRAG_UPDATE=nativeDragUpdate "
     "NATIVE_DRAG_COMPLETE=nativeDragComplete",
     {"s:nativeDragDrop"}, "bubbles=false cancelable=true buttonDown=false clipboard=null dropAction=null"},
    {zephyl_events_NativeDragEvent, zephyl_events_MouseEvent, false,
     "NATIVE_DRAG_ENTER=nativeDragEnter NATIVE_DRAG_OVER=nativeDragOver NATIVE_DRAG_DROP=nativeDragDrop "
     "NATIVE_DRAG_EXIT=nativeDragExit NATIVE_DRAG_START=nativeDragStart NATIVE_DRAG_UPDATE=nativeDragUpdate "
     "NATIVE_DRAG_COMPLETE=nativeDragComplete",
     {"s:nativeDragOver"}, "buttonDown=true ctrlKey=false"},
    {zephyl_events_SQLEvent, zephyl_events_Event, false,
     "ANALYZE=analyze ATTACH=attach BEGIN=begin CANCEL=cancel COMPACT=compact CLOSE=close COMMIT=commit "
     "DEANALYZE=deanalyze DETACH=detach OPEN=open REENCRYPT=reencrypt ROLLBACK=rollback RESULT=result "
     "RELEASE_SAVEPOINT=releaseSavepoint ROLLBACK_TO_SAVEPOINT=rollbackToSavepoint SCHEMA=schema "
     "SET_SAVEPOINT=setSavepoint",
     {"s:t"}, "bubbles=false"},
    {zephyl_events_SQLUpdateEvent, zephyl_events_Event, false, "UPDATE=update INSERT=insert DELETE=delete", {"s:t"},
     "table=null rowID=0"},
    {zephyl_events_SampleDataEvent, zephyl_events_Event, false, "SAMPLE_DATA=sampleData", {"s:t"},
     "position=0 data=null"},
    {zephyl_events_ShaderEvent, zephyl_events_Event, false, "COMPLETE=complete", {"s:t"},
     "bitmapData=null byteArray=null vector=null"},
    {zephyl_events_MediaEvent, zephyl_events_Event, false, "COMPLETE=complete SELECT=select", {"s:t"}, "data=null"},
    {zephyl_events_AudioOutputChangeEvent, zephyl_events_Event, false, "AUDIO_OUTPUT_CHANGE=audioOutputChange",
     {"s:t"}, "reason=null"},
    {zephyl_events_StageVideoEvent, zephyl_events_Event, false,
     "RENDER_STATE=renderState RENDER_STATUS_UNAVAILABLE=unavailable RENDER_STATUS_SOFTWARE=software "
     "RENDER_STATUS_ACCELERATED=accelerated",
     {"s:t"}, "status=null colorSpace=null codecInfo=null"},
    {zephyl_events_StageVideoAvailabilityEvent, zephyl_events_Event, false,
     "STAGE_VIDEO_AVAILABILITY=stageVideoAvailability", {"s:t"}, "availability=null reason=null driver=null"},
    {zephyl_events_VideoEvent, zephyl_events_Event, false,
     "RENDER_STATE=renderState RENDER_STATUS_UNAVAILABLE=unavailable RENDER_STATUS_SOFTWARE=software "
     "RENDER_STATUS_ACCELERATED=accelerated",
     {"s:t"}, "status=null codecInfo=null"},
    {zephyl_events_VideoTextureEvent, zephyl_events_Event, false, "RENDER_STATE=renderState", {"s:t"},
     "status=null colorSpace=null codecInfo=null"},
    {zephyl_events_DatagramSocketDataEvent, zephyl_events_Event, false, "DATA=data", {"s:t"},
     "srcAddress= srcPort=0 dstAddress= dstPort=0 data=null"},
    {zephyl_events_ServerSocketConnectEvent, zephyl_events_Event, false, "CONNECT=connect", {"s:t"}, "socket=null"},
    {zephyl_events_DNSResolverEvent, zephyl_events_Event, false, "LOOKUP=lookup", {"s:t"},
     "host= resourceRecords=null"},
    {zephyl_events_NativeProcessExitEvent, zephyl_events_Event, false, "EXIT=exit", {"s:t"}, "exitCode=NaN"},
    {zephyl_events_NativeWindowBoundsEvent, zephyl_events_Event, false,
     "MOVING=moving MOVE=move RESIZING=resizing RESIZE=resize", {"s:t"}, "beforeBounds=null afterBounds=null"},
    {zephyl_events_NativeWindowDisplayStateEvent, zephyl_events_Event, false,
     "DISPLAY_STATE_CHANGING=displayStateChanging DISPLAY_STATE_CHANGE=displayStateChange", {"s:t"},
     "bubbles=true beforeDisplayState= afterDisplayState="},
    {zephyl_events_GameInputEvent, zephyl_events_Event, true,
     "DEVICE_ADDED=deviceAdded DEVICE_REMOVED=deviceRemoved DEVICE_UNUSABLE=deviceUnusable", {"s:t"}, "device=null"},
    {zephyl_events_RemoteNotificationEvent, zephyl_events_Event, true, "NOTIFICATION=notification TOKEN=token",
     {"s:t"}, "data=null tokenId=null"},
    {zephyl_events_PermissionEvent, zephyl_events_Event, true, "PERMISSION_STATUS=permissionStatus",
     {"s:permissionStatus"}, "status=denied"},
};

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class EventClassApiTest : public ApiCallFixture {
protected:
    razuvez::ClassClosure* apiClassOf(uint32_t classId)
    {
        return static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId));
    }

    // The name copied into the string table: get() keeps the text it is given.
    std::string read(razuvez::Atom object, const std::string& name)
    {
        return text(toplevel->getPublicProperty(object, core->internUtf8(name.data(), int32_t(name.size()))));
    }

    // "s:text", "n:1.5", "i:3", "b:1", "null".
    razuvez::Atom argument(const std::string& spec)
    {
        if (spec == "null")
            return razuvez::nullObjectAtom;
        const std::string value = spec.substr(2);
        switch (spec[0]) {
        case 's':
            return core->internUtf8(value.data(), int32_t(value.size()))->toAtom();
        case 'n':
            return core->atomFromDouble(std::stod(value));
        case 'i':
            return razuvez::intAtom(std::stoi(value));
        case 'b':
            return value == "1" ? razuvez::trueAtom : razuvez::falseAtom;
        default:
            return razuvez::nullObjectAtom;
        }
    }

    RaisedError construct(uint32_t classId, const std::vector<std::string>& arguments, razuvez::Atom* made)
    {
        razuvez::Atom argv[16] = {apiClassOf(classId)->toAtom()};
        int32_t argc = 0;
        for (const std::string& spec : arguments)
            argv[++argc] = argument(spec);
        return raised([&] { *made = apiClassOf(classId)->construct(argc, argv); });
    }

    // Whether content of the API version (660 + index) finds the class's name.
    bool visibleTo(const char* package, const char* name, int32_t apiIndex)
    {
        razuvez::Namespace* ns = core->getVersionedNamespace(
            core->internNamespace(core->newNamespace(core->internCString(package), razuvez::Namespace::kPublic, 0)),
            apiIndex);
        return core->apiDomain()->namedScripts()->get(core->internCString(name), ns) != 0;
    }
};

TEST_F(EventClassApiTest, EveryClassHasItsBaseFinalityConstantsAndConstructorDefaults)
{
    for (const ClassRow& row : kClasses) {
        razuvez::ClassClosure* classObject = apiClassOf(row.classId);
        ASSERT_NE(classObject, nullptr) << row.classId;
        const std::string name = text(classObject->toAtom());
        razuvez::Traits* traits = classObject->instanceTraits();
        razuvez::Traits* base = row.baseId == kObjectBase
                                    ? static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId))->instanceTraits()
                                    : apiClassOf(row.baseId)->instanceTraits();
        EXPECT_EQ(traits->base(), base) << name;
        EXPECT_EQ(traits->isFinal(), row.final) << name;

        std::string constants;
        const std::vector<std::string> expected = words(row.constants);
        for (uint32_t slot = 0; slot < expected.size(); ++slot) {
            const std::string constant = expected[slot].substr(0, expected[slot].find('='));
            const razuvez::Atom value = classObject->readSlot(slot);
            EXPECT_TRUE(razuvez::isStringAtom(value)) << name << " " << constant;
            constants += (slot ? " " : "") + constant + "=" + read(classObject->toAtom(), constant);
            EXPECT_EQ(text(value), read(classObject->toAtom(), constant)) << name << " slot " << slot;
        }
        EXPECT_EQ(constants, row.constants) << name;

        razuvez::Atom made = razuvez::undefinedAtom;
        const RaisedError error = construct(row.classId, row.arguments, &made);
        ASSERT_FALSE(error.raised) << name << ": " << error.text;
        EXPECT_TRUE(classObject->isInstance(made)) << name;
        std::string properties;
        for (const std::string& property : words(row.properties)) {
            const std::string key = property.substr(0, property.find('='));
            properties += (properties.empty() ? "" : " ") + key + "=" + read(made, key);
        }
        EXPECT_EQ(properties, row.properties) << name;
    }
}

TEST_F(EventClassApiTest, ConstructorsWithoutDefaultsDemandEveryArgument)
{
    const struct {
        uint32_t classId;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {zephyl_events_BrowserInvokeEvent, {"s:browserInvoke"},
         "ArgumentError: Error #1063"},
        {zephyl_events_SoftKeyboardEvent, {"s:t", "b:0", "b:0", "null"},
         "ArgumentError: Error #1063"},
        {zephyl_events_HTMLUncaughtScriptExceptionEvent, {},
         "ArgumentError: Error #1063"},
    };
    for (const auto& c : cases) {
        razuvez::Atom made = razuvez::undefinedAtom;
        const RaisedError error = construct(c.classId, c.arguments, &made);
        EXPECT_TRUE(error.raised);
        EXPECT_EQ(error.text, c.expected);
    }
}

TEST_F(EventClassApiTest, ClassesOfLaterVersionsAreHiddenFromEarlierContent)
{
    const struct {
        const char* package;
        const char* name;
        int32_t firstIndex;
    } cases[] = {
        {"zephyl.events", "GesturePhase", 7},     {"zephyl.events", "ThrottleType", 16},
        {"zephyl.geom", "Orientation3D", 2},      {"zephyl.events", "UncaughtErrorEvent", 7},
        {"zephyl.events", "SQLErrorEvent", 1},    {"zephyl.events", "TouchEventIntent", 0},
        {"zephyl.events", "IEventDispatcher", 0},  {"zephyl.events", "TouchEvent", 7},
        {"zephyl.events", "TransformGestureEvent", 7}, {"zephyl.events", "ThrottleEvent", 16},
    };
    for (const auto& c : cases) {
        if (c.firstIndex > 0)
            EXPECT_FALSE(visibleTo(c.package, c.name, c.firstIndex - 1)) << c.name;
        EXPECT_TRUE(visibleTo(c.package, c.name, c.firstIndex)) << c.name;
    }
}

TEST_F(EventClassApiTest, AnEnumerationInstanceHasNoPropertyOfItsOwn)
{
    for (uint32_t classId : {zephyl_events_SoftKeyboardTrigger, zephyl_events_TouchEventIntent,
                             zephyl_events_GesturePhase, zephyl_events_ThrottleType, zephyl_geom_Orientation3D}) {
        razuvez::Atom made = razuvez::undefinedAtom;
        ASSERT_FALSE(construct(classId, {}, &made).raised);
        razuvez::VmObject* instance = razuvez::atomObject(made);
        EXPECT_EQ(instance->nextIndex(0), 0) << classId;
        for (const char* name : {"UNKNOWN", "BEGIN", "THROTTLE", "QUATERNION", "USER_TRIGGERED"})
            EXPECT_EQ(text(call(made, "hasOwnProperty", {core->internCString(name)->toAtom()})), "false");
    }
}

TEST_F(EventClassApiTest, EventDispatcherImplementsTheDispatcherInterface)
{
    razuvez::Traits* dispatcher = apiClassOf(zephyl_events_EventDispatcher)->instanceTraits();
    razuvez::Traits* face = apiClassOf(zephyl_events_IEventDispatcher)->instanceTraits();
    EXPECT_TRUE(face->isInterface());
    EXPECT_TRUE(dispatcher->isSubtypeOf(face));
    EXPECT_TRUE(apiClassOf(zephyl_events_UncaughtErrorEvents)->instanceTraits()->isSubtypeOf(face));
}

} // namespace
} // namespace coreplayer::api
