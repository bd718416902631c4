// The script halves of the keyboard, activity, status, progress, text and
// error events and of the web content exception event's clone as script sees them:
// what each prints, what its clone carries, the values a constructor takes
// from its arguments, and a script subclass without a clone of its own
// dispatched a second time.

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/KeyboardEventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerVmCore.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using namespace classes;
using razuvez::Atom;

// Of each event the test listener heard, whether it was of the subclass.
std::vector<bool>* heardSubclass = nullptr;
// Native listener code gets no fixture pointer, so the class to test against sits at file level.
// The subclass test sets it once its block is loaded, and TearDown sets it back to null.
razuvez::ClassClosure* subclassHeard = nullptr;

// Native body of Recorder.on. It stores the answer to the class question, not the event, so
// nothing has to be kept from the collector. Both file-level pointers are used without a null
// check, so they must be set before the first dispatch.
Atom recorderOn(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    heardSubclass->push_back(subclassHeard->isInstance(event->toAtom()));
    return razuvez::undefinedAtom;
}

// A ProgressEvent subclass that overrides neither clone nor toString.
Atom quietProgressInit(razuvez::VmObject* self, razuvez::String* type, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The 5 and 9 become bytesLoaded and bytesTotal. They differ from each other and from the
    // default 0, so a copy that lost or swapped them would print differently.
    constructSuper(env, self->toAtom(),
                   {type->toAtom(), razuvez::falseAtom, razuvez::falseAtom, razuvez::intAtom(5), razuvez::intAtom(9)});
    return razuvez::undefinedAtom;
}

// Script initializer of the block: it makes the block's classes reachable as properties of global,
// where the test later looks up QuietProgress and Recorder by name.
Atom subclassScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    // The index picks the class within the block's pool. This block declares two, so the loop runs
    // for 0 and 1, and a class added to the declaration needs no change here.
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// Declarations without bodies: the bodies are the native functions the test maps by name.
// QuietProgress declares no clone and no toString, which is what makes script fall back to those
// of ProgressEvent. A signature changed here must be changed in its native function too.
constexpr const char* kSubclassBlock = R"(
import zephyl.events.Event;
import zephyl.events.ProgressEvent;
package {
    public class QuietProgress extends ProgressEvent {
        public function QuietProgress(type:String);
    }
    public class Recorder {
        public function Recorder();
        public function on(e:Event):void;
    }
}
)";

// Fixture that handles events as script would: they are made through their class objects, and
// their properties and methods are reached by name. What the tests compare is therefore the
// script-visible result, except where one casts to the native part.
class EventScriptHalfApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        // The listener writes into this fixture's own vector, so each test starts with an empty
        // record.
        heardSubclass = &heard;
    }

    void TearDown() override
    {
        // Cleared here because the vector dies with the fixture; a pointer left behind would
        // dangle into the next test.
        heardSubclass = nullptr;
        subclassHeard = nullptr;
        ApiCallFixture::TearDown();
    }

    Atom string(const std::string& text) { return core->internUtf8(text.data(), int32_t(text.size()))->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }

    // The cast gives access to isInstance, which the tests use to ask whether a clone is still of
    // its class. The id must name an API class; built-in ones such as Object and Error are fetched
    // through builtinClass.
    razuvez::ClassClosure* classOf(uint32_t classId)
    {
        return static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId));
    }

    // The class constructed with the arguments; a failure is the test's.
    Atom make(razuvez::VmObject* classObject, const std::vector<Atom>& arguments)
    {
        // Slot 0 holds the class itself as receiver and the arguments start at slot 1, while the
        // count given to construct leaves the receiver out. Sixteen slots hold at most 15
        // arguments; the longest list here, a KeyboardEvent's, has 11.
        Atom argv[16] = {classObject->toAtom()};
        for (size_t i = 0; i < arguments.size(); ++i)
            argv[i + 1] = arguments[i];
        // Stays undefined when the constructor raises. The check below is an EXPECT, as gtest's
        // ASSERT cannot be used in a function that returns a value, so the test goes on with
        // undefined after recording the failure.
        Atom made = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { made = classObject->construct(int32_t(arguments.size()), argv); });
        EXPECT_FALSE(error.raised) << error.text;
        return made;
    }

    Atom make(uint32_t classId, const std::vector<Atom>& arguments) { return make(classOf(classId), arguments); }

    // What constructing raised, empty when nothing.
    std::string failureOf(uint32_t classId, const std::vector<Atom>& arguments)
    {
        Atom argv[16] = {classOf(classId)->toAtom()};
        for (size_t i = 0; i < arguments.size(); ++i)
            argv[i + 1] = arguments[i];
        return raised([&] { classOf(classId)->construct(int32_t(arguments.size()), argv); }).text;
    }

    // Gives the value as text, so a null property reads as "null", just like a string of those
    // four letters. Tests that must tell the two apart use property with isNull.
    std::string read(Atom object, const std::string& name) { return text(property(object, name)); }

    // Returns the value itself, so two results can be compared for identity. Unlike write, it does
    // not catch an error raised by the lookup.
    Atom property(Atom object, const std::string& name)
    {
        return toplevel->getPublicProperty(object, core->internUtf8(name.data(), int32_t(name.size())));
    }

    // Hands the error back instead of failing, because some tests expect the write to be refused,
    // as with a read-only property.
    RaisedError write(Atom object, const std::string& name, Atom value)
    {
        return raised([&] {
            toplevel->setPublicProperty(object, core->internUtf8(name.data(), int32_t(name.size())), value);
        });
    }

    // Goes through the script method toString, so a subclass that overrides it would be heard
    // here.
    std::string printed(Atom event) { return text(call(event, "toString", {})); }

    // Builds a plain Object, used where an event reads properties off whatever value it is given,
    // for example an error with a message and an errorID.
    Atom newObject(std::initializer_list<std::pair<const char*, Atom>> properties)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        const Atom made = make(objectClass, {});
        for (const auto& [name, value] : properties)
            write(made, name, value);
        return made;
    }

    // Pushes the values one at a time, so the array keeps the order of the list and its length
    // equals the number of values.
    Atom newArray(std::initializer_list<Atom> values)
    {
        razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (Atom value : values)
            array->push(&value, 1);
        return array->toAtom();
    }

    // The id goes in as the second constructor argument and is the number an AsyncErrorEvent later
    // reports as its errorID.
    Atom newError(const char* message, int32_t id)
    {
        return make(toplevel->builtinClass(razuvez::Toplevel::kErrorClass), {string(message), razuvez::intAtom(id)});
    }

    // One entry per event heard, in the order of the dispatches: true for the subclass, false for
    // another class.
    std::vector<bool> heard;
    // The core's pools outlive the test body.
    razuvez::CompiledBlock block;
};

TEST_F(EventScriptHalfApiTest, EachEventPrintsItsPropertiesAndItsCloneCarriesThem)
{
    const Atom no = razuvez::falseAtom;
    const Atom yes = razuvez::trueAtom;
    const Atom null = razuvez::nullObjectAtom;
    // Arguments left out show the constructor's defaults: KeyboardEvent gets ten of its eleven, so
    // commandKey prints false, and UncaughtErrorEvent gets none yet prints a type and two true
    // flags. The texts are not uniform: SoftKeyboardEvent and SQLErrorEvent print no eventPhase,
    // NetFilterEvent prints another class name, and 1e20 is written out in full digits.
    const struct {
        uint32_t classId;
        std::vector<Atom> arguments;
        const char* text;
    } cases[] = {
        {zephyl_events_KeyboardEvent,
         {string("keyDown"), yes, no, razuvez::intAtom(97), razuvez::intAtom(65), razuvez::intAtom(1), yes, no, no, yes},
         "[KeyboardEvent type=\"keyDown\" bubbles=true cancelable=false eventPhase=2 charCode=97 keyCode=65 "
         "keyLocation=1 ctrlKey=true altKey=false shiftKey=false controlKey=true commandKey=false]"},
        {zephyl_events_SoftKeyboardEvent, {string("softKeyboardActivate"), yes, no, null, string("userTriggered")},
         "[SoftKeyboardEvent type=\"softKeyboardActivate\" bubbles=true cancelable=false relatedObject=null "
         "triggerType=\"userTriggered\"]"},
        {zephyl_events_IMEEvent, {string("imeComposition"), no, no, string("kana")},
         "[IMEEvent type=\"imeComposition\" bubbles=false cancelable=false eventPhase=2 text=\"kana\" "
         "imeClient=null]"},
        {zephyl_events_ContextMenuEvent, {string("menuSelect")},
         "[ContextMenuEvent type=\"menuSelect\" bubbles=false cancelable=false eventPhase=2 mouseTarget=null "
         "contextMenuOwner=null]"},
        {zephyl_events_ActivityEvent, {string("activity"), no, no, yes},
         "[ActivityEvent type=\"activity\" bubbles=false cancelable=false eventPhase=2 activating=true]"},
        {zephyl_events_FullScreenEvent, {string("fullScreen"), no, no, yes},
         "[FullScreenEvent type=\"fullScreen\" bubbles=false cancelable=false eventPhase=2 fullScreen=true "
         "interactive=false]"},
        {zephyl_events_HTTPStatusEvent, {string("httpStatus"), no, no, razuvez::intAtom(404), yes},
         "[HTTPStatusEvent type=\"httpStatus\" bubbles=false cancelable=false eventPhase=2 status=404 "
         "redirected=true responseURL=null]"},
        {zephyl_events_SyncEvent, {string("sync")},
         "[SyncEvent type=\"sync\" bubbles=false cancelable=false eventPhase=2 changeList=null]"},
        {zephyl_events_NetDataEvent, {string("mediaTypeData"), no, no, number(12.5), newObject({{"a", yes}})},
         "[NetDataEvent type=\"mediaTypeData\" bubbles=false cancelable=false eventPhase=2 timestamp=12.5]"},
        {zephyl_events_NetMonitorEvent, {string("netStreamCreate")},
         "[NetMonitorEvent type=\"netStreamCreate\" bubbles=false cancelable=false eventPhase=2 netStream=null]"},
        {zephyl_events_NetFilterEvent, {string("t")},
         "[NetTransformEvent type=\"t\" bubbles=false cancelable=false eventPhase=2 header=null data=null]"},
        {zephyl_events_ProgressEvent, {string("progress")},
         "[ProgressEvent type=\"progress\" bubbles=false cancelable=false eventPhase=2 bytesLoaded=0 bytesTotal=0]"},
        {zephyl_events_OutputProgressEvent, {string("outputProgress"), no, no, number(3), number(1e20)},
         "[OutputProgressEvent type=\"outputProgress\" bubbles=false cancelable=false eventPhase=2 bytesPending=3 "
         "bytesTotal=100000000000000000000]"},
        {zephyl_events_DataEvent, {string("data"), no, no, string("payload")},
         "[DataEvent type=\"data\" bubbles=false cancelable=false eventPhase=2 data=\"payload\"]"},
        {zephyl_events_ErrorEvent, {string("error"), no, no, string("broke"), razuvez::intAtom(5)},
         "[ErrorEvent type=\"error\" bubbles=false cancelable=false eventPhase=2 text=\"broke\" errorID=5]"},
        {zephyl_events_AsyncErrorEvent, {string("asyncError"), no, no, string("oops")},
         "[AsyncErrorEvent type=\"asyncError\" bubbles=false cancelable=false eventPhase=2 text=\"oops\" error=null "
         "errorID=0]"},
        {zephyl_events_UncaughtErrorEvent, {},
         "[UncaughtErrorEvent type=\"uncaughtError\" bubbles=true cancelable=true eventPhase=2]"},
        {zephyl_events_SQLErrorEvent, {string("error")},
         "[SQLErrorEvent type=\"error\" bubbles=false cancelable=false error=null]"},
    };
    for (const auto& c : cases) {
        const Atom event = make(c.classId, c.arguments);
        // None of these events has been dispatched, and those that print a phase already show 2.
        EXPECT_EQ(printed(event), c.text);
        const Atom copy = call(event, "clone", {});
        EXPECT_TRUE(classOf(c.classId)->isInstance(copy)) << c.text;
        // Without this check a clone that returned its own receiver would pass the other three.
        EXPECT_NE(copy, event);
        // Equal text proves that the printed values were carried. What toString leaves out, such
        // as the info of a NetDataEvent, needs a test of its own.
        EXPECT_EQ(printed(copy), c.text);
    }
}

// Properties no constructor takes are not carried into a copy.
TEST_F(EventScriptHalfApiTest, ClonesDropWhatTheirConstructorsDoNotTake)
{
    // Each property must be a Boolean that starts out false, so that false on the clone means its
    // default and true would mean it was carried.
    const struct {
        uint32_t classId;
        const char* type;
        const char* property;
    } cases[] = {
        {zephyl_events_ContextMenuEvent, "menuSelect", "isMouseTargetInaccessible"},
        {zephyl_events_FullScreenEvent, "fullScreen", "activating"},
        {zephyl_events_FocusEvent, "focusIn", "isRelatedObjectInaccessible"},
    };
    for (const auto& c : cases) {
        const Atom event = make(c.classId, {string(c.type)});
        // An ASSERT, since a refused write would leave the property false and the clone's false
        // would then prove nothing.
        ASSERT_FALSE(write(event, c.property, razuvez::trueAtom).raised) << c.property;
        EXPECT_EQ(read(event, c.property), "true");
        EXPECT_EQ(read(call(event, "clone", {}), c.property), "false") << c.property;
    }
}

TEST_F(EventScriptHalfApiTest, AnHttpStatusEventsCloneSharesItsHeaderArrayAndItsStatusStaysAsMade)
{
    const Atom event = make(zephyl_events_HTTPStatusEvent, {string("httpResponseStatus")});
    const Atom headers = property(event, "responseHeaders");
    ASSERT_TRUE(razuvez::isObjectAtom(headers) && !razuvez::isNull(headers));
    EXPECT_EQ(read(headers, "length"), "0");
    EXPECT_EQ(read(event, "responseURL"), "null");
    // Compares atoms, so two empty arrays count as different objects. A single default array
    // shared by all events would fail here.
    EXPECT_EQ(property(make(zephyl_events_HTTPStatusEvent, {string("t")}), "responseHeaders") == headers, false)
        << "each event has an Array of its own";

    // Both are set after construction, so finding them on the copy shows that clone reads the
    // current properties and not the original arguments.
    EXPECT_FALSE(write(event, "responseURL", string("http://a/b")).raised);
    EXPECT_FALSE(write(event, "redirected", razuvez::trueAtom).raised);
    const RaisedError status = write(event, "status", razuvez::intAtom(500));
    EXPECT_TRUE(status.raised);
    // Compares just the first 27 characters, the error class and number, so the wording after them
    // is free to change.
    EXPECT_EQ(status.text.substr(0, 27), "ReferenceError: Error #1074");
    EXPECT_EQ(read(event, "status"), "0");

    const Atom copy = call(event, "clone", {});
    // The same array, not an equal one. The push below goes in through the copy and shows in the
    // original's length, which rises from 0 to 1.
    EXPECT_EQ(property(copy, "responseHeaders"), headers);
    EXPECT_EQ(read(copy, "responseURL"), "http://a/b");
    EXPECT_EQ(read(copy, "redirected"), "true");
    call(property(copy, "responseHeaders"), "push", {string("X-A")});
    EXPECT_EQ(read(headers, "length"), "1");
}

TEST_F(EventScriptHalfApiTest, ANetDataEventsCloneCarriesTheInfoItDoesNotPrint)
{
    const Atom info = newObject({{"frames", razuvez::intAtom(3)}});
    const Atom event = make(zephyl_events_NetDataEvent, {string("mediaTypeData"), razuvez::falseAtom,
                                                        razuvez::falseAtom, number(7), info});
    const Atom copy = call(event, "clone", {});
    // Identity again: the copy refers to the same info object, so a change to it shows through
    // both events.
    EXPECT_EQ(property(copy, "info"), info);
    EXPECT_EQ(read(copy, "timestamp"), "7");
    EXPECT_TRUE(write(event, "info", razuvez::nullObjectAtom).raised) << "read only";
}

TEST_F(EventScriptHalfApiTest, AProgressEventPrintsNaNSetThroughItsSetter)
{
    const Atom event = make(zephyl_events_ProgressEvent, {string("progress")});
    // The property is a number that can hold NaN; turning it into an integer on the way in or out
    // would lose it and print something else.
    EXPECT_FALSE(write(event, "bytesTotal", number(std::numeric_limits<double>::quiet_NaN())).raised);
    EXPECT_EQ(printed(event), "[ProgressEvent type=\"progress\" bubbles=false cancelable=false eventPhase=2 "
                              "bytesLoaded=0 bytesTotal=NaN]");
}

TEST_F(EventScriptHalfApiTest, AKeyboardEventKeepsItsValuesInItsNativePart)
{
    const Atom yes = razuvez::trueAtom;
    const Atom no = razuvez::falseAtom;
    // 0x20AC is above 255, so a character code cut to one byte would be noticed. Of the five
    // modifier keys shiftKey alone is false, which leaves it free for the write further down.
    const Atom event = make(zephyl_events_KeyboardEvent, {string("keyUp"), yes, no, razuvez::intAtom(0x20AC),
                                                          razuvez::intAtom(13), razuvez::intAtom(3), yes, yes, no,
                                                          yes, yes});
    // The cast holds because the object was just made from the KeyboardEvent class. The pointer is
    // read again after the script write, which shows that the setter changes this object's field
    // and not a separate script-side value.
    auto* native = static_cast<KeyboardEventObject*>(razuvez::atomObject(event));
    EXPECT_EQ(native->charCode, 0x20ACu);
    EXPECT_EQ(native->keyCode, 13u);
    EXPECT_EQ(native->keyLocation, 3u);
    EXPECT_TRUE(native->ctrlKey);
    EXPECT_TRUE(native->altKey);
    EXPECT_FALSE(native->shiftKey);
    EXPECT_TRUE(native->controlKey);
    EXPECT_TRUE(native->commandKey);
    EXPECT_FALSE(write(event, "shiftKey", yes).raised);
    EXPECT_TRUE(native->shiftKey);
}

// One value under two names: each write goes in through one name and is read back through the
// other, in both directions.
TEST_F(EventScriptHalfApiTest, ADataEventsDataIsItsText)
{
    const Atom event = make(zephyl_events_DataEvent, {string("data"), razuvez::falseAtom, razuvez::falseAtom,
                                                      string("first")});
    EXPECT_EQ(read(event, "text"), "first");
    write(event, "text", string("second"));
    EXPECT_EQ(read(event, "data"), "second");
    write(event, "data", string("third"));
    EXPECT_EQ(read(event, "text"), "third");
    write(event, "text", razuvez::nullObjectAtom);
    // Asks for a real null, since read would give "null" for the string as well.
    EXPECT_TRUE(razuvez::isNull(property(event, "data")));
}

TEST_F(EventScriptHalfApiTest, AnAsyncErrorEventTakesTheErrorsNumberOnceAndItsCloneAnew)
{
    const Atom event = make(zephyl_events_AsyncErrorEvent, {string("asyncError"), razuvez::falseAtom,
                                                            razuvez::falseAtom, string("given"),
                                                            newError("the error's own", 2095)});
    EXPECT_EQ(read(event, "errorID"), "2095");
    // The text passed in wins over the error's own message, while the number comes from the error.
    EXPECT_EQ(read(event, "text"), "given");
    // Replacing the error leaves errorID at 2095, because the number is taken in the constructor.
    // The clone is constructed from the current error, so it reports 7.
    EXPECT_FALSE(write(event, "error", newError("another", 7)).raised);
    EXPECT_EQ(read(event, "errorID"), "2095");
    EXPECT_EQ(read(call(event, "clone", {}), "errorID"), "7");
}

TEST_F(EventScriptHalfApiTest, AnUncaughtErrorEventCarriesAnyValueAndNoTextOrNumber)
{
    // A plain string stands as the error. It must come back from error unchanged and must not
    // spill into text, and errorID stays 0. toString prints none of these, so they are read one by
    // one.
    const Atom event = make(zephyl_events_UncaughtErrorEvent, {string("uncaughtError"), razuvez::trueAtom,
                                                               razuvez::trueAtom, string("just text")});
    EXPECT_EQ(read(event, "error"), "just text");
    EXPECT_EQ(read(event, "text"), "");
    EXPECT_EQ(read(event, "errorID"), "0");
    EXPECT_EQ(read(call(event, "clone", {}), "error"), "just text");
}

TEST_F(EventScriptHalfApiTest, AnSqlErrorEventTakesItsTextAndNumberFromTheError)
{
    // Not an Error instance: the event finds message and errorID by name on a plain Object.
    const Atom error = newObject({{"message", string("locked")}, {"errorID", razuvez::intAtom(3119)}});
    const Atom event = make(zephyl_events_SQLErrorEvent, {string("error"), razuvez::falseAtom, razuvez::falseAtom,
                                                          error});
    EXPECT_EQ(read(event, "text"), "locked");
    EXPECT_EQ(read(event, "errorID"), "3119");
    EXPECT_EQ(property(event, "error"), error);
    const Atom silent = make(zephyl_events_SQLErrorEvent, {string("error"), razuvez::falseAtom, razuvez::falseAtom,
                                                           newObject({{"message", razuvez::nullObjectAtom}})});
    // A null message must stay null in text and not become the string "null".
    EXPECT_TRUE(razuvez::isNull(property(silent, "text")));
}

TEST_F(EventScriptHalfApiTest, AWebExceptionEventsCloneCopiesTheStackTraceAnew)
{
    const uint32_t id = zephyl_events_HTMLUncaughtScriptExceptionEvent;
    const Atom trace = newArray({string("a"), string("b")});
    const Atom event = make(id, {newObject({{"stackTrace", trace}})});
    // From here two arrays are in play: trace, still held by the exception value, and set, which
    // replaces the trace on the event itself.
    const Atom set = newArray({string("z")});
    write(event, "stackTrace", set);
    // The push has to come before the clone. The copy then reads a,b,c, which shows that clone
    // goes back to the exception value: the event's current trace would give z, and one remembered
    // from construction a,b.
    call(trace, "push", {string("c")});
    const Atom copy = call(event, "clone", {});
    EXPECT_EQ(text(property(copy, "stackTrace")), "a,b,c") << "from the exception value, not the receiver's trace";
    EXPECT_EQ(property(event, "stackTrace"), set);
    // The constructor was given nothing but the exception value, so the type and the cancelable
    // flag are the class's own. It prints under the name of the base Event.
    EXPECT_EQ(printed(copy), "[Event type=\"uncaughtScriptException\" bubbles=false cancelable=true eventPhase=2]");
}

TEST_F(EventScriptHalfApiTest, AScriptSubclassWithoutCloneIsDispatchedAgainAsItsBaseClass)
{
    // Keys are the block's or class's name plus the part: _init for the script, _cinit and _iinit
    // for the class and instance initializers, else the method name. The casts to a plain pointer
    // hide the signatures from the compiler, so each function must be matched to its declaration
    // by hand.
    const std::map<std::string, const void*> code = {
        {"Subclasses_init", reinterpret_cast<const void*>(&subclassScript)},
        {"QuietProgress_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
        {"QuietProgress_iinit", reinterpret_cast<const void*>(&quietProgressInit)},
        {"Recorder_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
        {"Recorder_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
        {"Recorder_on", reinterpret_cast<const void*>(&recorderOn)},
    };
    razuvez::VmObject* global = nullptr;
    const RaisedError loaded = raised([&] { 
        global = block.load(toplevel, "Subclasses.decl", kSubclassBlock, code, 0, core->apiDomainEnv());
    });
    // Must stop the test: after a failed load global may still be null, and the next lines use it.
    ASSERT_FALSE(loaded.raised) << loaded.text;
    auto* quietClass = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(get(global->toAtom(), "QuietProgress")));
    auto* recorderClass = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(get(global->toAtom(), "Recorder")));
    // Has to precede the first dispatch, because the listener asks this class about each event.
    subclassHeard = quietClass;

    const Atom dispatcher = make(zephyl_events_EventDispatcher, {});
    const Atom recorder = make(recorderClass, {});
    call(dispatcher, "addEventListener", {string("progress"), property(recorder, "on")});
    // Made through the overload that takes a class object, as a class from a loaded block has no
    // API class id.
    const Atom event = make(quietClass, {string("progress")});
    EXPECT_EQ(printed(event), "[ProgressEvent type=\"progress\" bubbles=false cancelable=false eventPhase=2 "
                              "bytesLoaded=5 bytesTotal=9]");
    // The first dispatch delivers the event itself, so the listener records true. The second sends
    // a clone made by the inherited method, which constructs a ProgressEvent, so it records false.
    call(dispatcher, "dispatchEvent", {event});
    call(dispatcher, "dispatchEvent", {event});
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "the second dispatch sends the clone";
    const Atom copy = call(event, "clone", {});
    EXPECT_FALSE(quietClass->isInstance(copy));
    EXPECT_TRUE(classOf(zephyl_events_ProgressEvent)->isInstance(copy));
    // The base clone keeps 5 and 9, and the inherited toString names ProgressEvent for both
    // objects, so the texts match although the classes differ.
    EXPECT_EQ(printed(copy), printed(event));
}

} // namespace
} // namespace coreplayer::api
