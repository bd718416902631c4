// Raises of the player's event rows, each by a direct call as its subsystem
// will make it: the event class each row builds, its arguments in the
// order of the class's constructor, and what an error row nobody hears
// writes to the console. The test core has no message texts: a message is
// its number.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/RootMovieInfo.h"
#include "tests/api/EventTestSupport.h"
#include "vm/builtins/BuiltinIndices.h"

namespace coreplayer::api {
namespace {

// Raises event rows by calling EventRaising directly on one dispatcher and checks what a listener
// reads from the event, or what reaches the console when no listener is there. Most tests go
// through heardFields, which listens, raises, reads properties by name and stops listening, so a
// value handed to the wrong constructor parameter shows up under the wrong name. The console text
// gathers in one string shared by the whole fixture, so a test that reads it clears it before its
// raise. Rows that depend on the root movie's version run under a root movie whose version the
// test changes between raises.
class PlayerEventRowsApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        // The stream writes into the fixture's own string through a pointer, so it has to be taken
        // off the core again before that string goes away. It can be attached only after the base
        // SetUp, which the core comes from.
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        showTree();
    }
    void TearDown() override
    {
        // Detached while the core is still there to be told: the base TearDown has to come second.
        core->setConsoleStream(nullptr);
        EventApiFixture::TearDown();
    }

    // The same object that heardFields puts its listeners on. A raise on any other dispatcher
    // would leave the fields empty and the comparison failing.
    EventDispatcherObject* target() { return EventDispatcherObject::fromObject(objectOf(c)); }
    // A null text gives a null String, which lets a row be raised with an argument absent, as for
    // the redirection without a response.
    razuvez::String* string(const char* text) { return text ? core->internLatin1(text) : nullptr; }

    // The named properties of the event the listener of the type heard.
    std::vector<std::string> heardFields(const char* type, std::vector<const char*> names,
                                         const std::function<void()>& raise)
    {
        // Stays empty if the event never arrives, so a row that raises nothing, or raises another
        // type than the one listened for, fails the caller's comparison. An event heard twice
        // fails it too, with the names' values appended twice.
        std::vector<std::string> fields;
        // The listener holds the local names and fields by reference, so it must not outlive this
        // call.
        const razuvez::Atom f = listener("l", [&](EventObject* event) {
            for (const char* name : names)
                fields.push_back(text(get(event->toAtom(), name)));
        });
        add(atomOf(c), type, f);
        const RaisedError error = raised(raise);
        // An EXPECT and not an ASSERT, so that the listener below is removed even when the raise
        // ended in an error.
        EXPECT_FALSE(error.raised) << error.text;
        // Without this the next raise of the same type would call a listener whose captured locals
        // are gone. It also lets a later raise of that type count as unheard, which the ioError
        // test relies on.
        remove(atomOf(c), type, f);
        return fields;
    }

    bool isInstanceOf(razuvez::Atom value, uint32_t classId)
    {
        // The class is looked up among the API's classes by its id, not among the builtin ones,
        // which plainObject and the array below take from builtinClass.
        return toplevel->instanceOf(value, toplevel->apiClass(classId)->toAtom()) == razuvez::trueAtom;
    }

    razuvez::Atom plainObject(std::vector<std::pair<const char*, const char*>> properties)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        // The first slot holds the class itself and is not counted, so a count of 0 means a
        // constructor without arguments.
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        razuvez::Atom made = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        // Each value is set as a string, whatever it looks like.
        for (auto [name, value] : properties)
            toplevel->setPublicProperty(made, core->internCString(name), core->internCString(value)->toAtom());
        return made;
    }

    std::string console;
};

TEST_F(PlayerEventRowsApiTest, EachRowBuildsItsClassWithTheConstructorsOrder)
{
    // 2^53 + 2 is 9007199254740994. Above 2^53 a double holds only even integers, so this one
    // survives exactly, while passing through 32 bits would ruin it. The total, 2^60, is
    // 1152921504606846976 and also exact, but a number's text has only the digits needed to tell
    // it apart, filled up with zeros: 1152921504606847000.
    const uint64_t above53 = (uint64_t(1) << 53) + 2;
    bool output = false;
    // A second listener beside the one heardFields adds for the same raise, as that one reads only
    // properties and cannot tell the event's class.
    add(atomOf(c), "outputProgress", listener("o", [&](EventObject* event) {
            output = isInstanceOf(event->toAtom(), classes::zephyl_events_OutputProgressEvent);
        }));
    EXPECT_EQ(heardFields("outputProgress", {"bytesPending", "bytesTotal"},
                          [&] { EventRaising::dispatchProgressEvent(target(), string("outputProgress"), false, false,
                                                                    above53, uint64_t(1) << 60); }),
              (std::vector<std::string>{"9007199254740994", "1152921504606847000"}));
    EXPECT_TRUE(output);
    EXPECT_EQ(heardFields("progress", {"bytesLoaded", "bytesTotal"},
                          [&] { EventRaising::dispatchProgressEvent(target(), string("progress"), false, false, 3, 4); }),
              (std::vector<std::string>{"3", "4"}));

    struct Redirection {
        const char* request;
        const char* response;
        const char* redirected;
    };
    // A response that differs from the request only in its query, ?1 against ?2, is no
    // redirection; another path, /x against /y, is one. With no response address there is nothing
    // to compare and the answer is false.
    for (const Redirection& r : {Redirection{"http://a.test/x?1", "http://a.test/x?2", "false"},
                                 Redirection{"http://a.test/x", "http://a.test/y", "true"},
                                 Redirection{"http://a.test/x", nullptr, "false"}}) {
        EXPECT_EQ(heardFields("httpStatus", {"status", "redirected"},
                              [&] { EventRaising::dispatchHTTPStatusEvent(target(), string("httpStatus"), false, false,
                                                                          404, string(r.request), string(r.response)); }),
                  (std::vector<std::string>{"404", r.redirected}))
            << r.request;
    }

    // The row takes the timestamp last, yet 99 must be read as timestamp and not as an
    // acceleration. The four values differ, so any swap is seen.
    EXPECT_EQ(heardFields("update", {"timestamp", "accelerationX", "accelerationY", "accelerationZ"},
                          [&] { EventRaising::dispatchAccelerometerEvent(target(), string("update"), false, false, 1.5,
                                                                         2.5, 3.5, 99); }),
              (std::vector<std::string>{"99", "1.5", "2.5", "3.5"}));
    razuvez::VmObject* arrayClass = toplevel->builtinClass(razuvez::builtin::classes::Array);
    // One number as the only argument makes an array of that length with empty elements. Four
    // empty elements joined by commas give the text ",,," expected below.
    razuvez::Atom argv[2] = {arrayClass->toAtom(), razuvez::intAtom(4)};
    razuvez::VmObject* quaternion = hold(razuvez::atomObject(arrayClass->construct(1, argv)));
    // The quaternion is passed first and the timestamp last, the reverse of the order in which the
    // fields are listed here. 77 has to come out as timestamp, and 10, 20 and 30 as roll, pitch
    // and yaw.
    EXPECT_EQ(heardFields("rotate", {"timestamp", "roll", "pitch", "yaw", "quaternion"},
                          [&] { EventRaising::dispatchDeviceRotationEvent(target(), string("rotate"), false, false,
                                                                          quaternion, 10, 20, 30, 77); }),
              (std::vector<std::string>{"77", "10", "20", "30", ",,,"}));
}

// A value that is no object reaches the listeners in an Error carrying its
// text, where it once stopped the player.
TEST_F(PlayerEventRowsApiTest, AnAsyncErrorCarriesAnErrorAlsoForAValueOfAnotherKind)
{
    std::vector<std::string> seen;
    add(atomOf(c), "asyncError", listener("l", [&](EventObject* event) {
            const razuvez::Atom error = get(event->toAtom(), "error");
            seen.push_back(text(get(event->toAtom(), "text")));
            // An error that is an instance of API class 0 is noted as an empty text, so the check
            // for "boom" passes only for an object of another class whose message is the string
            // that was passed.
            seen.push_back(isInstanceOf(error, 0) ? "" : text(get(error, "message")));
        }));
    const RaisedError error = raised([&] {
        EventRaising::dispatchAsyncErrorEvent(target(), string("asyncError"), false, false, 2095, string("onData"),
                                              core->internCString("boom")->toAtom());
    });
    ASSERT_FALSE(error.raised) << error.text;
    // Two entries mean the listener ran exactly once. The ASSERT also guards the indexing that
    // follows.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("2095"), std::string::npos) << seen[0];
    EXPECT_EQ(seen[1], "boom");
}

TEST_F(PlayerEventRowsApiTest, AnAsyncErrorOrAnErrorNetStatusNobodyHearsIsWrittenWithItsDetail)
{
    struct Case {
        const char* what;
        std::function<void()> raise;
        // A part of the text the console must hold. Empty means that nothing at all may be
        // written.
        std::string line;
    };
    // No listener is added in this test, so each raise goes unheard. The async error is written
    // when it carries a value. The net status is written at level "error", with its properties
    // listed as name=value pairs, and stays silent at level "status".
    const Case cases[] = {
        {"an async error with its error",
         [&] { EventRaising::dispatchAsyncErrorEvent(target(), string("asyncError"), false, false, 2095,
                                                     string("onData"), core->internCString("boom")->toAtom()); },
         " error=boom"},
        {"an async error without one", [&] {
             // The missing error is nullopt, which is distinct from every atom, undefined and null
             // included. Nothing is written then, even though the message number is given.
             EventRaising::dispatchAsyncErrorEvent(target(), string("asyncError"), false, false, 2095,
                                                   string("onData"), std::nullopt);
         }, ""},
        {"a net status of level error",
         [&] { EventRaising::dispatchNetStatusEvent(target(), string("netStatus"), false, false,
                                                    plainObject({{"level", "error"}, {"code", "NetStream.Failed"}})); },
         "level=error, code=NetStream.Failed"},
        {"a net status of level status",
         [&] { EventRaising::dispatchNetStatusEvent(target(), string("netStatus"), false, false,
                                                    plainObject({{"level", "status"}, {"code", "NetStream.Ok"}})); },
         ""},
    };
    // The loop's c hides the fixture's c here, but target() is a member function and still raises
    // on the fixture's object.
    for (const Case& c : cases) {
        // The text of an earlier case would otherwise satisfy, or spoil, the checks of this one.
        console.clear();
        const RaisedError error = raised(c.raise);
        ASSERT_FALSE(error.raised) << c.what << ": " << error.text;
        if (c.line.empty()) {
            EXPECT_EQ(console, "") << c.what;
            continue;
        }
        // The line for an unheard error carries number 2044, and the event's own detail is looked
        // for separately, so their order in the line is left open.
        EXPECT_NE(console.find("Error #2044"), std::string::npos) << c.what << ": " << console;
        EXPECT_NE(console.find(c.line), std::string::npos) << c.what << ": " << console;
    }
}

TEST_F(PlayerEventRowsApiTest, OrientationPermissionAndFileErrorRows)
{
    EXPECT_EQ(heardFields("orientationChange", {"beforeOrientation", "afterOrientation"},
                          [&] { EventRaising::dispatchStageOrientationEvent(target(), string("orientationChange"), false,
                                                                            false, string("default"),
                                                                            string("rotatedLeft")); }),
              (std::vector<std::string>{"default", "rotatedLeft"}));
    EXPECT_EQ(heardFields("permissionStatus", {"status"},
                          [&] { EventRaising::dispatchPermissionEvent(target(), string("permissionStatus"), false,
                                                                      false, string("granted")); }),
              std::vector<std::string>{"granted"});
    // Without a debugger the path stays out of the text.
    EXPECT_EQ(heardFields("ioError", {"text", "errorID"},
                          [&] { EventRaising::dispatchIOErrorEventWithFile(target(), string("ioError"), false, false,
                                                                           2038, string("/tmp/x")); }),
              (std::vector<std::string>{"Error #2038", "2038"}));
    // The raise above was heard and its listener has been removed, so the same row raised again
    // now goes unheard and must reach the console, with the event's text as the detail.
    console.clear();
    const RaisedError error = raised([&] {
        EventRaising::dispatchIOErrorEventWithFile(target(), string("ioError"), false, false, 2038, string("/tmp/x"));
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_NE(console.find("Error #2044"), std::string::npos) << console;
    EXPECT_NE(console.find("text=Error #2038"), std::string::npos) << console;
}

// Objects of classes not built yet are taken as any object.
TEST_F(PlayerEventRowsApiTest, PlainRowsPassTheirValuesInTheConstructorsOrder)
{
    // One object serves all the rows that take an object. It reads as "[object Object]" in each,
    // against "null" for the rows given a null atom.
    const razuvez::Atom thing = plainObject({{"name", "thing"}});
    struct Case {
        // Names the type to listen for. The raise beside it spells the type again, and the two
        // must agree or no field is heard.
        const char* type;
        std::vector<const char*> fields;
        std::function<void()> raise;
        std::vector<std::string> expected;
    };
    // Fields are listed in an order that need not be the row's own: netData takes the object
    // before 4.5, and sampleData the data before 8192, yet each value must be found under its
    // name. The geolocation row takes its eight numbers as one braced value, all different so that
    // a swap shows.
    const Case cases[] = {
        {"activity", {"activating"},
         [&] { EventRaising::dispatchActivityEvent(target(), string("activity"), false, false, true); }, {"true"}},
        {"fullScreen", {"fullScreen", "interactive"},
         [&] { EventRaising::dispatchFullScreenEvent(target(), string("fullScreen"), false, false, true, false); },
         {"true", "false"}},
        {"data", {"data"}, [&] { EventRaising::dispatchDataEvent(target(), string("data"), false, false, string("d")); },
         {"d"}},
        {"locationChange", {"location"},
         [&] { EventRaising::dispatchLocationChangeEvent(target(), string("locationChange"), false, false,
                                                         string("http://a.test/")); },
         {"http://a.test/"}},
        {"netData", {"timestamp", "info"},
         [&] { EventRaising::dispatchNetDataEvent(target(), string("netData"), false, false, thing, 4.5); },
         {"4.5", "[object Object]"}},
        {"netMonitor", {"netStream"},
         [&] { EventRaising::dispatchNetMonitorEvent(target(), string("netMonitor"), false, false, thing); },
         {"[object Object]"}},
        {"device", {"device"},
         [&] { EventRaising::dispatchGameInputEvent(target(), string("device"), false, false, thing); },
         {"[object Object]"}},
        {"connect", {"socket"},
         [&] { EventRaising::dispatchServerSocketConnectEvent(target(), string("connect"), false, false, thing); },
         {"[object Object]"}},
        {"update", {"latitude", "longitude", "altitude", "horizontalAccuracy", "verticalAccuracy", "speed", "heading",
                    "timestamp"},
         [&] { EventRaising::dispatchGeolocationEvent(target(), string("update"), false, false,
                                                      {1.5, 2, 3, 4, 5, 6, 7, 8}); },
         {"1.5", "2", "3", "4", "5", "6", "7", "8"}},
        {"datagram", {"srcAddress", "srcPort", "dstAddress", "dstPort", "data"},
         [&] { EventRaising::dispatchDatagramSocketDataEvent(target(), string("datagram"), false, false,
                                                             string("10.0.0.1"), 5000, string("10.0.0.2"), 6000,
                                                             razuvez::nullObjectAtom); },
         {"10.0.0.1", "5000", "10.0.0.2", "6000", "null"}},
        {"sampleData", {"position", "data"},
         [&] { EventRaising::dispatchSampleDataEvent(target(), string("sampleData"), false, false,
                                                     razuvez::nullObjectAtom, 8192); },
         {"8192", "null"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heardFields(c.type, c.fields, c.raise), c.expected) << c.type;
}

// Until MediaPromise exists the caller's promise is any object: the file
// row and the stream row each send a MediaEvent carrying that very object.
TEST_F(PlayerEventRowsApiTest, MediaRowsSendAMediaEventCarryingTheCallersPromise)
{
    const razuvez::Atom promise = plainObject({{"mediaType", "image"}});
    struct Row {
        const char* what;
        // The answer tells whether the event was heard; the last check of the loop relies on it
        // being false for a type without a listener.
        std::function<bool(razuvez::String*)> raise;
    };
    const Row rows[] = {
        {"file", [&](razuvez::String* type) {
             return EventRaising::dispatchMediaEventWithPaths(target(), type, false, false, promise);
         }},
        {"stream", [&](razuvez::String* type) {
             return EventRaising::dispatchMediaEventWithStream(target(), type, false, false, promise);
         }},
    };
    for (const Row& row : rows) {
        // Both start at values that fail the checks below, so an event that never arrives is not
        // taken for a good one.
        bool media = false;
        razuvez::Atom data = razuvez::undefinedAtom;
        const razuvez::Atom f = listener("l", [&](EventObject* event) {
            media = isInstanceOf(event->toAtom(), classes::zephyl_events_MediaEvent);
            data = get(event->toAtom(), "data");
        });
        add(atomOf(c), "select", f);
        const RaisedError error = raised([&] { row.raise(string("select")); });
        // Removed before the ASSERT, which may leave the test, and before the round ends, because
        // the listener refers to this round's media and data. The second row raises "select" again
        // and would still reach it.
        remove(atomOf(c), "select", f);
        ASSERT_FALSE(error.raised) << row.what << ": " << error.text;
        EXPECT_TRUE(media) << row.what;
        // Compares the atoms themselves, so a copy of the promise with equal properties would
        // fail.
        EXPECT_EQ(data, promise) << row.what;
        EXPECT_FALSE(row.raise(string("complete"))) << row.what << ": nobody hears it";
    }
}

class VersionedRoot : public RootMovieInfo {
public:
    // Read anew on each call of swfVersion, so one installed root movie serves all the cases by
    // having this field changed.
    int32_t version = 0;
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
};

// Fields the constructors do not take appear from the root movie's version
// that knows them on.
TEST_F(PlayerEventRowsApiTest, VideoEventsCarryTheFieldsTheRootMoviesVersionKnows)
{
    // Kept to be put back at the end, since the root installed below is a local of this test and
    // the player holds a pointer to it.
    RootMovieInfo* shown = player->rootMovie();
    VersionedRoot root;
    player->setRootMovie(&root);
    struct Case {
        int32_t version;
        std::vector<std::string> availability;
        std::string stageCodec;
        std::string textureCodec;
        std::string videoCodec;
    };
    // Each pair of neighbouring versions brackets a change: codecInfo of the stage video and video
    // events appears at 13, and reason at 20. The driver is still null at 20 and present at 26.
    // The texture event has its codec at 12 already. A field the version does not know reads as
    // null, although every raise passes its value.
    const Case cases[] = {
        {12, {"available", "null", "null"}, "null", "h264", "null"},
        {13, {"available", "null", "null"}, "h264", "h264", "h264"},
        {19, {"available", "null", "null"}, "h264", "h264", "h264"},
        {20, {"available", "why", "null"}, "h264", "h264", "h264"},
        {26, {"available", "why", "gl"}, "h264", "h264", "h264"},
    };
    for (const Case& c : cases) {
        // Must precede the raises, which are the same in every round; only the version makes their
        // results differ.
        root.version = c.version;
        EXPECT_EQ(heardFields("a", {"availability", "reason", "driver"},
                              [&] { EventRaising::dispatchStageVideoAvailabilityEvent(target(), string("a"), false,
                                                                                      false, string("available"),
                                                                                      string("why"), string("gl")); }),
                  c.availability)
            << c.version;
        EXPECT_EQ(heardFields("s", {"codecInfo"},
                              [&] { EventRaising::dispatchStageVideoEvent(target(), string("s"), false, false,
                                                                          string("on"), string("sRGB"), "h264"); }),
                  std::vector<std::string>{c.stageCodec})
            << c.version;
        // Takes the same arguments as the stage video row above, but its codec does not depend on
        // the versions tried here.
        EXPECT_EQ(heardFields("t", {"codecInfo"},
                              [&] { EventRaising::dispatchVideoTextureEvent(target(), string("t"), false, false,
                                                                            string("on"), string("sRGB"), "h264"); }),
                  std::vector<std::string>{c.textureCodec})
            << c.version;
        // This row takes no colour space, so the codec follows the status directly.
        EXPECT_EQ(heardFields("v", {"codecInfo"},
                              [&] { EventRaising::dispatchVideoEvent(target(), string("v"), false, false, string("on"),
                                                                     "h264"); }),
                  std::vector<std::string>{c.videoCodec})
            << c.version;
    }
    // The checks in the loop are all EXPECTs, so this line is reached even when some fail. An
    // ASSERT added there could return early and leave the player pointing at a root movie that no
    // longer exists.
    player->setRootMovie(shown);
}

} // namespace
} // namespace coreplayer::api
