// The script halves of the pointer, sensor, invocation, media and device
// events as script sees them: what a constructor stores, what toString
// prints, and what a clone carries, one table per family.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/BuiltinIndices.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A constructor argument as script would write it.
struct Value {
    // Selects which other member counts: kText reads text, kBoolean and kNumber read number, and
    // kNull reads neither.
    enum Kind { kText, kBoolean, kNumber, kNull } kind;
    // Holds the pointer without copying the characters, so the string must outlive the Value. The
    // tables pass string literals, which last for the whole run.
    const char* text = nullptr;
    // Also carries a boolean, as 1 or 0. atomOf turns it back into a boolean atom by comparing it
    // with zero.
    double number = 0;
};

// These short helpers let a table row read like the argument list of a script constructor call.
// Each sets the member that its kind reads and leaves the others harmless.
Value s(const char* text) { return {Value::kText, text}; }
Value b(bool on) { return {Value::kBoolean, nullptr, on ? 1.0 : 0.0}; }
Value n(double number) { return {Value::kNumber, nullptr, number}; }
// An explicit null argument, which is not the same as leaving the argument out. It fills a place
// so that later arguments can be given, as in the press-and-tap row, where the phase is null and
// the coordinates follow it.
const Value null{Value::kNull};

// One row of a table, run by check. The rows are aggregates filled by position, so a new member in
// the middle would shift the values of every row. The two property lists have defaults, which lets
// a row stop after clonePrinted.
struct HalfCase {
    // Added to the message of each failed expectation. All rows of a table fail from the same
    // source lines in check, so the label is what tells them apart.
    const char* label;
    uint32_t classId;
    // Trailing arguments that are left out fall to the constructor's own defaults, which is what
    // the rows with just a type are testing.
    std::vector<Value> arguments;
    // toString of the event, then of its clone ("" when it prints the same).
    std::string printed;
    // An equal print does not prove that the clone kept everything. Several classes print just the
    // fields of a plain event, so a value lost in cloning shows up through cloneProperties and not
    // here.
    std::string clonePrinted;
    // Properties read by name, as "name=value", of the event and its clone.
    std::vector<std::string> properties = {};
    // Kept apart from properties because a clone need not carry the same values, or even be of the
    // same class. A row that leaves this empty says nothing about the properties of the clone
    // beyond what toString prints.
    std::vector<std::string> cloneProperties = {};
};

// Runs table rows through script-level calls: check builds the event with construct, compares its
// text through printedOf and its values through expectProperties, then repeats both comparisons on
// the result of the script method clone.
class EventScriptHalvesApiTest : public ApiCallFixture {
protected:
    // Turns a table value into the atom that the constructor receives. Numbers go through
    // atomFromDouble, so NaN and fractions such as 0.5 reach the event as they are.
    Atom atomOf(const Value& value)
    {
        switch (value.kind) {
        case Value::kText:
            return core->internCString(value.text)->toAtom();
        case Value::kBoolean:
            return razuvez::booleanAtom(value.number != 0);
        case Value::kNumber:
            return core->atomFromDouble(value.number);
        // Leaves the switch for the shared return below, which yields the null atom. That return
        // also gives the function a result on every path.
        case Value::kNull:
            break;
        }
        return razuvez::nullObjectAtom;
    }

    // Calls a class's constructor with the argument layout the VM expects: slot 0 holds the class
    // itself and the arguments start at slot 1. For {s("click")} argv holds the class and "click",
    // and argc is 1.
    Atom construct(uint32_t classId, const std::vector<Value>& arguments)
    {
        razuvez::VmObject* eventClass = toplevel->apiClass(classId);
        // Room for the class and up to 23 arguments. The longest row, the screen event with its
        // values, uses 11. Enlarge this array before adding a row that needs more.
        Atom argv[24] = {eventClass->toAtom()};
        // Counts the arguments without the class in slot 0. The increment in the loop comes before
        // the store, so the first argument lands in slot 1 and argc ends as the number of
        // arguments.
        int32_t argc = 0;
        for (const Value& value : arguments)
            argv[++argc] = atomOf(value);
        return hold(razuvez::atomObject(eventClass->construct(argc, argv)))->toAtom();
    }

    std::string printedOf(Atom event) { return text(call(event, "toString", {})); }

    // Reads each listed property by name and compares it as text. The test is therefore blind to
    // type: "data=7" would match the number 7 as well as the string "7", and "reason=null" matches
    // null or the word.
    void expectProperties(Atom event, const std::vector<std::string>& properties, const std::string& label)
    {
        for (const std::string& property : properties) {
            // Splits at the first equals sign, so the value may contain further ones. An entry
            // without any sign becomes the name as a whole, and its comparison then fails, because
            // the rebuilt text is longer than the entry.
            const std::string name = property.substr(0, property.find('='));
            // The name is put back in front of the value that was read, so a failure message shows
            // which property differed as well as what it held.
            EXPECT_EQ(name + "=" + text(get(event, name.c_str())), property) << label;
        }
    }

    // Checks one row from construction to clone. The expectations do not stop the test, so a
    // failing row still lets the rows after it run.
    void check(const HalfCase& halfCase)
    {
        // All script calls of the row sit inside raised, so an error thrown by the constructor,
        // toString, a getter or clone is reported for this row by the expectation at the end. The
        // steps after the throw are skipped.
        const RaisedError error = raised([&] {
            const Atom event = construct(halfCase.classId, halfCase.arguments);
            EXPECT_EQ(printedOf(event), halfCase.printed) << halfCase.label;
            expectProperties(event, halfCase.properties, halfCase.label);
            const Atom copy = hold(razuvez::atomObject(call(event, "clone", {})))->toAtom();
            // An empty clonePrinted falls back to the text expected of the original.
            EXPECT_EQ(printedOf(copy), halfCase.clonePrinted.empty() ? halfCase.printed : halfCase.clonePrinted)
                << halfCase.label << " (clone)";
            expectProperties(copy, halfCase.cloneProperties, halfCase.label + std::string(" (clone)"));
        });
        // Without this expectation a row whose constructor throws would pass, since none of the
        // comparisons above would have run.
        EXPECT_FALSE(error.raised) << halfCase.label << ": " << error.text;
    }
};

// The stage coordinates are derived from the local ones, and both must be numbers for either to be
// one. The second row gives localX=3 and leaves localY at NaN, so stageX is NaN too, although its
// own local coordinate is known.
TEST_F(EventScriptHalvesApiTest, MouseEvents)
{
    const HalfCase cases[] = {
        {"a mouse event of its type alone", classes::zephyl_events_MouseEvent, {s("click")},
         "[MouseEvent type=\"click\" bubbles=true cancelable=false eventPhase=2 localX=NaN localY=NaN stageX=NaN "
         "stageY=NaN relatedObject=null ctrlKey=false altKey=false shiftKey=false buttonDown=false delta=0 "
         "commandKey=false controlKey=false clickCount=0]",
         ""},
        {"one NaN coordinate leaves both stage coordinates NaN", classes::zephyl_events_MouseEvent,
         {s("mouseDown"), b(false), b(true), n(3)},
         "[MouseEvent type=\"mouseDown\" bubbles=false cancelable=true eventPhase=2 localX=3 localY=NaN stageX=NaN "
         "stageY=NaN relatedObject=null ctrlKey=false altKey=false shiftKey=false buttonDown=false delta=0 "
         "commandKey=false controlKey=false clickCount=0]",
         ""},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Stands outside the tables because a row has no step between construction and cloning, and this
// flag has to be set on the finished event.
TEST_F(EventScriptHalvesApiTest, AMouseEventsCloneDoesNotCarryAWithheldRelatedObject)
{
    const RaisedError error = raised([&] {
        const Atom event = construct(classes::zephyl_events_MouseEvent, {s("rollOver")});
        // Set to true so that the false read from the copy below means something: a clone that
        // carried the flag over would read true.
        toplevel->setPublicProperty(event, core->internCString("isRelatedObjectInaccessible"), razuvez::trueAtom);
        const Atom copy = call(event, "clone", {});
        EXPECT_EQ(text(get(copy, "isRelatedObjectInaccessible")), "false");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

// The defaults differ by family and are easy to mix up: a touch starts with NaN for its local
// point and sizes, a gesture with 0 for its local point, and a transform with 1 for its scales.
TEST_F(EventScriptHalvesApiTest, TouchAndGestureEvents)
{
    // The touch row gives each number a different value so that swapped arguments show: 1 and 2
    // are the local point, 4 and 5 the sizes, 0.5 the pressure. Both local coordinates are numbers
    // there, so the stage point is 0, 0. In the press-and-tap row tapLocalX is NaN and tapLocalY
    // is 4, which makes both tap stage coordinates NaN, while the event's own stageX is still 0.
    const HalfCase cases[] = {
        {"a touch of its type alone", classes::zephyl_events_TouchEvent, {s("touchTap")},
         "[TouchEvent type=\"touchTap\" bubbles=true cancelable=false eventPhase=2 touchPointID=0 "
         "isPrimaryTouchPoint=false localX=NaN localY=NaN stageX=NaN stageY=NaN sizeX=NaN sizeY=NaN pressure=NaN "
         "relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false "
         "timestamp=NaN touchIntent=\"unknown\" isTouchPointCanceled=false]",
         ""},
        {"a touch's sizes in their own places", classes::zephyl_events_TouchEvent,
         {s("touchMove"), b(false), b(true), n(3), b(true), n(1), n(2), n(4), n(5), n(0.5)},
         "[TouchEvent type=\"touchMove\" bubbles=false cancelable=true eventPhase=2 touchPointID=3 "
         "isPrimaryTouchPoint=true localX=1 localY=2 stageX=0 stageY=0 sizeX=4 sizeY=5 pressure=0.5 "
         "relatedObject=null ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false "
         "timestamp=NaN touchIntent=\"unknown\" isTouchPointCanceled=false]",
         ""},
        {"a gesture's local point is 0, not NaN", classes::zephyl_events_GestureEvent, {s("gestureTwoFingerTap")},
         "[GestureEvent type=\"gestureTwoFingerTap\" bubbles=true cancelable=false phase=null localX=0 localY=0 "
         "stageX=0 stageY=0 ctrlKey=false altKey=false shiftKey=false commandKey=false controlKey=false]",
         ""},
        {"a transform's scales default to 1", classes::zephyl_events_TransformGestureEvent,
         {s("gestureZoom"), b(true), b(false), s("begin")},
         "[TransformGestureEvent type=\"gestureZoom\" bubbles=true cancelable=false phase=\"begin\" localX=0 "
         "localY=0 stageX=0 stageY=0 scaleX=1 scaleY=1 rotation=0 offsetX=0 offsetY=0 ctrlKey=false altKey=false "
         "shiftKey=false commandKey=false controlKey=false velocity=0]",
         ""},
        {"a NaN tap has no tap stage point", classes::zephyl_events_PressAndTapGestureEvent,
         {s("gesturePressAndTap"), b(true), b(false), null, n(1), n(2), n(NAN), n(4)},
         "[PressAndTapGestureEvent type=\"gesturePressAndTap\" bubbles=true cancelable=false phase=null localX=1 "
         "localY=2 tapLocalX=NaN tapLocalY=4 ctrlKey=false altKey=false shiftKey=false commandKey=false "
         "controlKey=false]",
         "",
         {"tapStageX=NaN", "tapStageY=NaN", "stageX=0"}},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

TEST_F(EventScriptHalvesApiTest, DesktopMouseEvents)
{
    // The text that follows the type in all three drag rows. It starts with a space because each
    // row ends its own part at the closing quote of the type.
    const std::string drag = " bubbles=false cancelable=true localX=NaN localY=NaN stageX=NaN stageY=NaN "
                             "relatedObject=null clipboard=null allowedActions=null dropAction=null controlKey=false "
                             "altKey=false shiftKey=false commandKey=false]";
    // The drag rows pass nothing but a type, so the differing buttonDown values come from the type
    // alone: false for nativeDragDrop and nativeDragComplete, true for nativeDragOver. toString
    // prints no buttonDown for a drag, and no local point for a screen event, so those are read by
    // name.
    const HalfCase cases[] = {
        {"a screen event's local point is (0, 0)", classes::zephyl_events_ScreenMouseEvent, {s("click")},
         "[ScreenMouseEvent type=\"click\" bubbles=false cancelable=false screenX=NaN screenY=NaN ctrlKey=false "
         "altKey=false shiftKey=false buttonDown=false commandKey=false controlKey=false]",
         "",
         {"localX=0", "localY=0"}},
        {"a screen event's values", classes::zephyl_events_ScreenMouseEvent,
         {s("rightClick"), b(true), b(false), n(4), n(5), b(true), b(false), b(true), b(true), b(false), b(true)},
         "[ScreenMouseEvent type=\"rightClick\" bubbles=true cancelable=false screenX=4 screenY=5 ctrlKey=true "
         "altKey=false shiftKey=true buttonDown=true commandKey=false controlKey=true]",
         ""},
        {"a drop", classes::zephyl_events_NativeDragEvent, {s("nativeDragDrop")},
         "[NativeDragEvent type=\"nativeDragDrop\"" + drag, "", {"buttonDown=false", "ctrlKey=false"},
         {"buttonDown=false"}},
        {"a drag's end", classes::zephyl_events_NativeDragEvent, {s("nativeDragComplete")},
         "[NativeDragEvent type=\"nativeDragComplete\"" + drag, "", {"buttonDown=false"}, {"buttonDown=false"}},
        {"a drag going on", classes::zephyl_events_NativeDragEvent, {s("nativeDragOver")},
         "[NativeDragEvent type=\"nativeDragOver\"" + drag, "", {"buttonDown=true"}, {"buttonDown=true"}},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Pins the place of the timestamp, which is the fourth argument and precedes the readings.
TEST_F(EventScriptHalvesApiTest, SensorEvents)
{
    // With 5, 1, 2, 3 passed, the timestamp is 5 and the readings are 1, 2 and 3. A clone that
    // passed the timestamp last would hand over 1, 2, 3, 5 and print timestamp=1 and
    // accelerationX=2, so the comparison of the clone's text catches it. The location row shows
    // that its numbers default to 0, unlike the NaN of a mouse event.
    const HalfCase cases[] = {
        {"the rotation's timestamp comes first", classes::zephyl_events_DeviceRotationEvent,
         {s("update"), b(false), b(false), n(5), n(1), n(2), n(3)},
         "[DeviceRotationEvent type=\"update\" bubbles=false cancelable=false timestamp=5 roll=1 pitch=2 yaw=3 "
         "quaternion=null]",
         "",
         {"timestamp=5", "roll=1", "pitch=2", "yaw=3"}},
        {"the acceleration's too", classes::zephyl_events_AccelerometerEvent,
         {s("update"), b(false), b(false), n(5), n(1), n(2), n(3)},
         "[AccelerometerEvent type=\"update\" bubbles=false cancelable=false timestamp=5 accelerationX=1 "
         "accelerationY=2 accelerationZ=3]",
         ""},
        {"a location of its type alone", classes::zephyl_events_GeolocationEvent, {s("update")},
         "[GeolocationEvent type=\"update\" bubbles=false cancelable=false latitude=0 longitude=0 altitude=0 "
         "horizontalAccuracy=0 verticalAccuracy=0 speed=0 heading=0 timestamp=0]",
         ""},
        {"an orientation change", classes::zephyl_events_StageOrientationEvent,
         {s("orientationChange"), b(false), b(false), s("default"), s("rotatedLeft")},
         "[StageOrientationEvent type=\"orientationChange\" bubbles=false cancelable=false "
         "beforeOrientation=\"default\" afterOrientation=\"rotatedLeft\"]",
         ""},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Mixes classes that have a toString text of their own with classes that print as a plain event.
TEST_F(EventScriptHalvesApiTest, InvocationFileStorageAndWebEvents)
{
    // The file list and the invocation print nothing of their own, so files and reason are read by
    // name, and from the original alone. The storage volume's text leaves out eventPhase, while
    // the location change's text includes it.
    const HalfCase cases[] = {
        {"a file list copies as a plain event", classes::zephyl_events_FileListEvent, {s("selectMultiple")},
         "[Event type=\"selectMultiple\" bubbles=false cancelable=false eventPhase=2]", "", {"files=null"}},
        {"an invocation prints as an event", classes::zephyl_events_InvokeEvent, {s("invoke")},
         "[Event type=\"invoke\" bubbles=false cancelable=false eventPhase=2]", "", {"reason=standard"}},
        {"a storage volume prints no phase", classes::zephyl_events_StorageVolumeChangeEvent,
         {s("storageVolumeMount")},
         "[StorageVolumeChangeEvent type=\"storageVolumeMount\" bubbles=false cancelable=false rootDirectory=null "
         "storageVolume=null]",
         ""},
        {"a location change", classes::zephyl_events_LocationChangeEvent,
         {s("locationChanging"), b(false), b(false), s("http://a/")},
         "[LocationChangeEvent type=\"locationChanging\" bubbles=false cancelable=false eventPhase=2 "
         "location=\"http://a/\"]",
         ""},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Most of these classes print as a plain event, so the property lists carry the real checks of
// what their constructors store.
TEST_F(EventScriptHalvesApiTest, DatabaseTimerMediaAndVideoEvents)
{
    // The first row change lists its properties for the clone too, since the printed text would be
    // the same if the clone had lost them. Its NaN row number must stay NaN through both
    // constructor and clone, whereas a row number that is left out is 0.
    const HalfCase cases[] = {
        {"a database result prints as an event", classes::zephyl_events_SQLEvent, {s("result")},
         "[Event type=\"result\" bubbles=false cancelable=false eventPhase=2]", ""},
        {"a row change keeps its values in its copy", classes::zephyl_events_SQLUpdateEvent,
         {s("update"), b(false), b(false), s("t"), n(NAN)},
         "[Event type=\"update\" bubbles=false cancelable=false eventPhase=2]", "", {"table=t", "rowID=NaN"},
         {"table=t", "rowID=NaN"}},
        {"a row change of its type alone", classes::zephyl_events_SQLUpdateEvent, {s("insert")},
         "[Event type=\"insert\" bubbles=false cancelable=false eventPhase=2]", "", {"table=null", "rowID=0"}},
        {"sample data", classes::zephyl_events_SampleDataEvent, {s("sampleData"), b(false), b(false), n(2)},
         "[SampleDataEvent type=\"sampleData\" bubbles=false cancelable=false eventPhase=2 position=2 data=null]", ""},
        {"a shader's completion", classes::zephyl_events_ShaderEvent, {s("complete")},
         "[ShaderEvent type=\"complete\" bubbles=false cancelable=false eventPhase=2 bitmapData=null byteArray=null "
         "vector=null]",
         ""},
        {"a media event prints no phase", classes::zephyl_events_MediaEvent, {s("select")},
         "[MediaEvent type=\"select\" bubbles=false cancelable=false data=null]", ""},
        {"an audio output change", classes::zephyl_events_AudioOutputChangeEvent,
         {s("audioOutputChange"), b(false), b(false), s("deviceChange")},
         "[Event type=\"audioOutputChange\" bubbles=false cancelable=false eventPhase=2]", "",
         {"reason=deviceChange"}},
        {"a stage video's copy is a plain event", classes::zephyl_events_StageVideoEvent,
         {s("renderState"), b(false), b(false), s("software"), s("BT.709")},
         "[Event type=\"renderState\" bubbles=false cancelable=false eventPhase=2]", "",
         {"status=software", "colorSpace=BT.709", "codecInfo=null"}},
        {"stage video availability", classes::zephyl_events_StageVideoAvailabilityEvent,
         {s("stageVideoAvailability"), b(false), b(false), s("available")},
         "[Event type=\"stageVideoAvailability\" bubbles=false cancelable=false eventPhase=2]", "",
         {"availability=available", "reason=null", "driver=null"}},
        {"a video event", classes::zephyl_events_VideoEvent, {s("renderState")},
         "[Event type=\"renderState\" bubbles=false cancelable=false eventPhase=2]", "",
         {"status=null", "codecInfo=null"}},
        {"a video texture event", classes::zephyl_events_VideoTextureEvent, {s("renderState")},
         "[Event type=\"renderState\" bubbles=false cancelable=false eventPhase=2]", "",
         {"status=null", "colorSpace=null", "codecInfo=null"}},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Shows which defaults each class uses for what it was not given: addresses, host and display
// states are empty strings and not null, an exit code is NaN, and a permission's status is
// "denied".
TEST_F(EventScriptHalvesApiTest, NetworkWindowProcessAndDeviceEvents)
{
    // The display state row is the one in this table that expects bubbles=true from the type
    // alone. The notification passes a number as its data, which is stored without being turned
    // into an object.
    const HalfCase cases[] = {
        {"a datagram of its type alone", classes::zephyl_events_DatagramSocketDataEvent, {s("data")},
         "[DatagramSocketDataEvent type=\"data\" bubbles=false cancelable=false srcAddress=\"\" srcPort=0 "
         "dstAddress=\"\" dstPort=0 data=null]",
         ""},
        {"an accepted connection", classes::zephyl_events_ServerSocketConnectEvent, {s("connect")},
         "[ServerSocketConnectEvent type=\"connect\" bubbles=false cancelable=false socket=null]", ""},
        {"a name look-up", classes::zephyl_events_DNSResolverEvent, {s("lookup")},
         "[DNSResolverEvent type=\"lookup\" bubbles=false cancelable=false host=\"\" resourceRecords=null]", ""},
        {"a process's exit", classes::zephyl_events_NativeProcessExitEvent, {s("exit")},
         "[NativeProcessExitEvent type=\"exit\" bubbles=false cancelable=false exitCode=NaN]", ""},
        {"a window's bounds", classes::zephyl_events_NativeWindowBoundsEvent, {s("move")},
         "[NativeWindowBoundsEvent type=\"move\" bubbles=false cancelable=false beforeBounds=null afterBounds=null]",
         ""},
        {"a window's display state bubbles", classes::zephyl_events_NativeWindowDisplayStateEvent,
         {s("displayStateChange")},
         "[NativeWindowDisplayStateEvent type=\"displayStateChange\" bubbles=true cancelable=false "
         "beforeDisplayState=\"\" afterDisplayState=\"\"]",
         ""},
        {"a game device prints and copies as an event", classes::zephyl_events_GameInputEvent, {s("deviceAdded")},
         "[Event type=\"deviceAdded\" bubbles=false cancelable=false eventPhase=2]", "", {"device=null"}},
        {"a notification prints and copies as an event", classes::zephyl_events_RemoteNotificationEvent,
         {s("token"), b(false), b(false), n(7), s("abc")},
         "[Event type=\"token\" bubbles=false cancelable=false eventPhase=2]", "", {"data=7", "tokenId=abc"}},
        {"a permission is denied unless told", classes::zephyl_events_PermissionEvent, {s("permissionStatus")},
         "[PermissionEvent type=\"permissionStatus\" bubbles=false cancelable=false status=\"denied\"]", "",
         {"status=denied"}},
    };
    for (const HalfCase& halfCase : cases)
        check(halfCase);
}

// Here the values are assigned after construction, and the byte array is compared as an atom, so
// it must be the same object and not one with equal contents.
TEST_F(EventScriptHalvesApiTest, SampleDataAssignedReachesLaterReadersAndIsSharedWithACopy)
{
    const RaisedError error = raised([&] {
        const Atom event = construct(classes::zephyl_events_SampleDataEvent, {s("sampleData")});
        // A ByteArray is looked up with builtinClass and an index from the builtin list, the
        // events with apiClass and an index from the API list. An index has to go with its own
        // lookup.
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        // One slot is enough, since a constructor call without arguments still needs the class in
        // slot 0.
        Atom argv[1] = {bytesClass->toAtom()};
        const Atom bytes = hold(razuvez::atomObject(bytesClass->construct(0, argv)))->toAtom();
        toplevel->setPublicProperty(event, core->internCString("data"), bytes);
        toplevel->setPublicProperty(event, core->internCString("position"), core->atomFromDouble(4096));
        EXPECT_EQ(get(event, "data"), bytes);
        const Atom copy = call(event, "clone", {});
        // The clone hands on the reference, so a later change to the bytes through either event
        // would be seen through both.
        EXPECT_EQ(get(copy, "data"), bytes);
        // The position was assigned and not passed to the constructor, so this shows that clone
        // takes the current value and not the one the event was built with.
        EXPECT_EQ(text(get(copy, "position")), "4096");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

// Builds its argument lists by hand, because a table Value has no kind for an object such as a
// rectangle.
TEST_F(EventScriptHalvesApiTest, AWindowBoundsEventsCopySharesItsRectangles)
{
    const RaisedError error = raised([&] {
        razuvez::VmObject* rectangleClass = toplevel->apiClass(classes::zephyl_geom_Rectangle);
        Atom argv[5] = {rectangleClass->toAtom(), razuvez::intAtom(1), razuvez::intAtom(2), razuvez::intAtom(3),
                        razuvez::intAtom(4)};
        const Atom before = hold(razuvez::atomObject(rectangleClass->construct(4, argv)))->toAtom();
        razuvez::VmObject* boundsClass = toplevel->apiClass(classes::zephyl_events_NativeWindowBoundsEvent);
        // Six slots for five arguments: the class, then type, bubbles, cancelable and the two
        // rectangles. The second rectangle is null, to show that the clone copes with a missing
        // one.
        Atom eventArgv[6] = {boundsClass->toAtom(), core->internCString("resize")->toAtom(), razuvez::falseAtom,
                             razuvez::falseAtom, before, razuvez::nullObjectAtom};
        const Atom event = hold(razuvez::atomObject(boundsClass->construct(5, eventArgv)))->toAtom();
        const Atom copy = call(event, "clone", {});
        // This has to come after the clone. A clone with a rectangle of its own would then keep
        // the old width, while changing the width first would give 30 in both cases.
        toplevel->setPublicProperty(before, core->internCString("width"), razuvez::intAtom(30));
        EXPECT_EQ(get(copy, "beforeBounds"), before);
        EXPECT_EQ(text(get(get(copy, "beforeBounds"), "width")), "30");
        EXPECT_EQ(text(get(copy, "afterBounds")), "null");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

// This event takes the exception value as its one argument and sets its own type and flags. The
// test covers the life of stackTrace: copied from the exception, kept after the first read,
// replaced by assignment, and refused at construction when it is not an array.
TEST_F(EventScriptHalvesApiTest, AnUncaughtScriptExceptionCopiesItsStackTraceWhenFirstRead)
{
    // The classes are looked up outside the raised blocks because the lambdas below use them in
    // several of those blocks.
    razuvez::VmObject* arrayClass = toplevel->builtinClass(razuvez::builtin::classes::Array);
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::builtin::classes::Object);
    razuvez::VmObject* eventClass = toplevel->apiClass(classes::zephyl_events_HTMLUncaughtScriptExceptionEvent);
    auto array = [&](std::initializer_list<int32_t> values) {
        // Holds the class and at most three values.
        Atom argv[4] = {arrayClass->toAtom()};
        int32_t argc = 0;
        for (int32_t value : values)
            argv[++argc] = razuvez::intAtom(value);
        return hold(razuvez::atomObject(arrayClass->construct(argc, argv)))->toAtom();
    };
    // A plain object with a stackTrace property is enough, so the event goes by the property and
    // not by the class of what was thrown.
    auto exceptionWith = [&](Atom trace) {
        Atom argv[1] = {objectClass->toAtom()};
        const Atom exception = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        toplevel->setPublicProperty(exception, core->internCString("stackTrace"), trace);
        return exception;
    };
    auto event = [&](Atom exceptionValue) {
        Atom argv[2] = {eventClass->toAtom(), exceptionValue};
        return hold(razuvez::atomObject(eventClass->construct(1, argv)))->toAtom();
    };
    RaisedError error = raised([&] {
        const Atom trace = array({1, 2, 3});
        const Atom thrown = event(exceptionWith(trace));
        EXPECT_EQ(text(get(thrown, "type")) + " " + text(get(thrown, "bubbles")) + " " + text(get(thrown, "cancelable")),
                  "uncaughtScriptException false true");
        // The first read. Its result must be a different array from the exception's, yet hold the
        // same elements.
        const Atom copy = get(thrown, "stackTrace");
        EXPECT_NE(copy, trace);
        EXPECT_EQ(text(copy), "1,2,3");
        // Changes the exception's own array to 9,2,3 after the first read. The event must still
        // return the array it gave before, with 1,2,3 in it, which rules out both a shared array
        // and a fresh copy for each read.
        toplevel->setPublicProperty(trace, core->internCString("0"), razuvez::intAtom(9));
        EXPECT_EQ(get(thrown, "stackTrace"), copy) << "read once";
        EXPECT_EQ(text(copy), "1,2,3");

        // Compared by identity alone; what the array holds is not looked at.
        const Atom assigned = array({7});
        const Atom pending = event(exceptionWith(trace));
        // The assignment comes before any read of stackTrace. If the copy were still pending
        // afterwards, the next read would return the exception's elements in place of the assigned
        // array.
        toplevel->setPublicProperty(pending, core->internCString("stackTrace"), assigned);
        EXPECT_EQ(get(pending, "stackTrace"), assigned) << "the pending copy dropped";

        // A thrown string has no stackTrace, and the event accepts that and reads null. Null and
        // undefined as the thrown value are different: the constructor refuses them, as checked
        // below.
        EXPECT_EQ(text(get(event(core->internCString("oops")->toAtom()), "stackTrace")), "null");
    });
    EXPECT_FALSE(error.raised) << error.text;
    const std::pair<Atom, const char*> refused[] = {
        {razuvez::nullObjectAtom, "TypeError: Error #1009"},
        {razuvez::undefinedAtom, "TypeError: Error #1010"},
    };
    // Each value gets its own raised call, as the error ends the construction. The texts differ
    // for null and undefined, so the two cases must not be merged.
    for (const auto& refusal : refused)
        EXPECT_EQ(raised([&] { event(refusal.first); }).text, refusal.second);
    // The wrong type is reported while the event is being built, although stackTrace is never read
    // here. The delay applies to the copying and not to the check.
    EXPECT_EQ(raised([&] { event(exceptionWith(razuvez::intAtom(5))); }).text, "TypeError: Error #1034");
}

// A movie's subclass whose srcPort setter only counts its calls.
constexpr const char* kCountingDatagram = R"(
import zephyl.events.DatagramSocketDataEvent;
package {
    public class CountingDatagram extends DatagramSocketDataEvent {
        public function CountingDatagram(type:String, srcPort:int);
        public override function set srcPort(value:int);
    }
}
)";

// Global because the setter is reached through a bare function pointer and cannot capture a test's
// state. It outlives a test, so whoever uses it must clear it first.
std::vector<int32_t> portsSet;

// The body of the block's script: with the global object in scope it defines class 0, the one
// class declared in kCountingDatagram, which the test then reads from the global object by name.
razuvez::Atom countingDatagramScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// The constructor body of CountingDatagram. Its parameters follow the declared (type:String,
// srcPort:int), and they have to be changed together, because the cast to a plain pointer in the
// test hides a mismatch from the compiler.
razuvez::Atom countingDatagramInit(razuvez::VmObject* self, razuvez::String* type, int32_t srcPort,
                                   razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The base constructor takes type, bubbles, cancelable, source address and source port in that
    // order. The fixed address "a" gives the test a value that travels the same way but has no
    // override.
    constructSuper(env, self->toAtom(),
                   {type->toAtom(), razuvez::falseAtom, razuvez::falseAtom, frame.core()->internCString("a")->toAtom(),
                    razuvez::intAtom(srcPort)});
    return razuvez::undefinedAtom;
}

// Records the value and does not pass it to the base class, so the event's own port stays unset.
// That separates a call of the setter from a direct store into the field.
void countingDatagramSetSrcPort(razuvez::VmObject*, int32_t value, razuvez::MethodEnv*) { portsSet.push_back(value); }

class EventSubclassApiTest : public EventScriptHalvesApiTest {
protected:
    // The block's classes see every version's names.
    static constexpr int32_t kLatestApi = 66;

    // A member and not a local of the test's lambda, so the block stays in existence for the whole
    // test body, including the checks after the lambda.
    razuvez::CompiledBlock block;
};

// The port goes from countingDatagramInit to the base constructor, which must assign it as a
// property so that the subclass's setter runs, instead of writing the field directly.
TEST_F(EventSubclassApiTest, ASocketEventsConstructorAssignsThroughASubclassesSetter)
{
    portsSet.clear();
    // Binds the declared methods to their bodies by name: the class name followed by a suffix for
    // the script, the class initializer, the constructor or the srcPort setter. Renaming the class
    // or the property in the declaration means renaming these keys too.
    const std::map<std::string, const void*> code = {
        {"CountingDatagram_init", reinterpret_cast<const void*>(&countingDatagramScript)},
        {"CountingDatagram_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
        {"CountingDatagram_iinit", reinterpret_cast<const void*>(&countingDatagramInit)},
        {"CountingDatagram_srcPort_set", reinterpret_cast<const void*>(&countingDatagramSetSrcPort)},
    };
    const RaisedError error = raised([&] {
        razuvez::VmObject* global = block.load(toplevel, "CountingDatagram.decl", kCountingDatagram, code, kLatestApi,
                                                core->apiDomainEnv());
        // A failure here returns from the lambda alone, which keeps the lines below from using a
        // null global object.
        ASSERT_NE(global, nullptr);
        razuvez::VmObject* datagramClass = razuvez::atomObject(get(global->toAtom(), "CountingDatagram"));
        Atom argv[3] = {datagramClass->toAtom(), core->internCString("data")->toAtom(), razuvez::intAtom(53)};
        const Atom event = hold(razuvez::atomObject(datagramClass->construct(2, argv)))->toAtom();
        // Exactly one entry is expected: the base constructor assigns the port once, and the value
        // 53 arrives unchanged.
        EXPECT_EQ(portsSet, std::vector<int32_t>{53});
        // The getter is still the inherited one. Had the base constructor written its field
        // directly, this would read 53.
        EXPECT_EQ(text(get(event, "srcPort")), "0") << "the override kept nothing";
        EXPECT_EQ(text(get(event, "srcAddress")), "a");
    });
    EXPECT_FALSE(error.raised) << error.text;
}

} // namespace
} // namespace coreplayer::api
