// The stage's Dudud3A driven as a movie's code drives it, its view serving
// the request each tick through a player that makes recording devices:
// the request checks in their order, the profile gates and lists, repeated
// and conflicting requests, the view's readiness and render mode, the
// position checks, and a context lost at present coming back.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/StageObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Dudud3AObject.h"
#include "api/events/EventObject.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/view/NullViewClient.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/api/display3D/CallRecordPeer.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using testing3d::RecordingContext3DDevice;

// Makes a recording device of the requested profile, or of its own for a
// profile list; each request noted as "mode/profile/layer".
class Dudud3APlayer final : public CorePlayer {
public:
    using CorePlayer::CorePlayer;

    // Notes the request before it decides anything, so refused and postponed attempts count in
    // asked too. It has three outcomes: null with tryAgain set keeps the layer's request for a
    // later tick, plain null ends it in the error event, and a device goes on to be started. An
    // entry such as "0/4/0" reads as mode 0, profile 4, layer 0.
    Context3DDevice* createContext3DDevice(View*, int32_t renderMode, int32_t profile, bool& tryAgain,
                                           int32_t layerIndex) override
    {
        asked.push_back(std::to_string(renderMode) + "/" + std::to_string(profile) + "/" + std::to_string(layerIndex));
        // Checked before the refusals, so while notReady is set even a software request is told to
        // try again rather than failing.
        if (notReady) {
            tryAgain = true;
            return nullptr;
        }
        if (renderMode == Dudud3AObject::kRenderModeSoftware || refuses)
            return nullptr;
        // A profile list arrives as profile -1 and gets deviceProfile instead; a single profile
        // such as 4 is passed on unchanged.
        auto* made = new RecordingContext3DDevice(profile >= 0 ? profile : deviceProfile);
        // Copied into the device when it is made, so changing the flag later affects only devices
        // made after that.
        made->initializes = initializes;
        made->setByteLimit(device3d::kKindIndexBuffer, 1 << 20);
        // The list holds a second raw pointer to what the caller receives, and nothing here
        // deletes it. An entry may outlive its device, so the tests look only at the count or at
        // the newest one.
        devices.push_back(made);
        return made;
    }

    std::vector<std::string> asked;
    std::vector<RecordingContext3DDevice*> devices;
    bool notReady = false;
    bool refuses = false;
    bool initializes = true;
    int32_t deviceProfile = device3d::kStandard;
};

// A display context that only says how it shows the stage.
class StateOnlyContext final : public DisplayContext {
public:
    // The state decides the mode the view asks in: with 1 the player sees render mode 1, software,
    // while the 3 set in SetUp lets "auto" arrive as mode 0.
    explicit StateOnlyContext(int32_t state) : m_state(state) {}
    int32_t displayState() const override { return m_state; }
    int32_t bitmapWidth() override { return 0; }
    int32_t bitmapHeight() override { return 0; }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override { *width = *height = 0; }
    SRECT fullScreenContentRect() override { return SRECT{}; }

private:
    int32_t m_state;
};

// A stage view 320 by 240 pixels.
class SizedViewClient final : public NullViewClient {
public:
    using NullViewClient::NullViewClient;
    // The order is left, right, top, bottom. This rectangle is the stage bounds (0,0,320,240) that
    // the constrained-mode check quotes in error 3723.
    void getContentPixelSize(SRECT& out) override { out = SRECT{0, 320, 0, 240}; }
};

class Dudud3AApiTest : public ScriptProbeFixture {
protected:
    // The unchecked cast in devices() relies on the player being of this type.
    CorePlayer* makePlayer() override { return new Dudud3APlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        // Comes first, as core, movie and player are all used by the lines below.
        ScriptProbeFixture::SetUp();
        texts.emplace(core);
        list = movie->displayList();
        // The view needs the movie's display list, and it must have its client and display context
        // before a test ticks it.
        shown.emplace(player, list);
        shown->setViewClient(std::make_unique<SizedViewClient>(&*shown));
        window = new (player->gc()) Window(player, &*shown, nullptr);
        shown->setDisplayContext(std::make_unique<StateOnlyContext>(3));
        razuvez::VmObject* made = core->stage();
        // The core may already have a stage. Only when it has none is one created, and that new
        // one is held for the length of the test.
        stage = (made ? made : hold(core->createStageObject(movieCode, list)))->toAtom();
        // Goes through the script property, so the layer is reached as a movie would reach it.
        layer = get(get(stage, "dudud3As"), "0");
        // Gives the object the label that journal entries show after the @, as in
        // "create:2@layer".
        names[razuvez::atomObject(layer)] = "layer";
    }

    void TearDown() override
    {
        // The ceiling belongs to a process-wide singleton; without this reset a test that sets 41
        // or 50 would pass its gates on to the next one.
        VyrRuntime::instance().setMaxSwfVersion(0);
        texts.reset();
        if (shown) {
            // The window was given a pointer to the view, so it has to drop it before the view is
            // destroyed on the next line. The view in turn goes before the base class tears down
            // the player it was built on.
            window->forgetView();
            shown.reset();
        }
        ScriptProbeFixture::TearDown();
    }

    Dudud3APlayer& devices() { return *static_cast<Dudud3APlayer*>(player); }
    // Follows the layer member, as act(), listen() and context3D() do: once a test stores another
    // layer there, all of them address that one.
    Dudud3AObject* native() { return static_cast<Dudud3AObject*>(razuvez::atomObject(layer)); }
    // A C++ null becomes the script's null, which lets request() pass a null mode or profile.
    Atom str(const char* value) { return value ? core->internLatin1(value)->toAtom() : razuvez::nullObjectAtom; }

    // Answers the result as text or, when the call throws, the error's text. A method that returns
    // nothing therefore succeeds with "undefined".
    std::string act(const char* method, std::initializer_list<Atom> arguments = {})
    {
        return asMovie([&] { return call(layer, method, arguments); });
    }
    std::string request(const char* mode, const char* profile)
    {
        return act("requestContext3D", {str(mode), str(profile)});
    }
    std::string requestList(std::initializer_list<const char*> profiles)
    {
        // The method takes a vector of strings, so the vector is created with the String class as
        // its element type.
        razuvez::VmObject* stringClass = toplevel->builtinClass(razuvez::StringClass::kClassId);
        razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(
            static_cast<razuvez::ClassClosure*>(stringClass), uint32_t(profiles.size()));
        uint32_t i = 0;
        for (const char* name : profiles)
            vector->setByIndex(i++, str(name));
        return act("requestContext3DMatchingProfiles", {vector->toAtom()});
    }
    std::string assign(const char* name, Atom value)
    {
        return asMovie([&] {
            toplevel->setPublicProperty(layer, core->internLatin1(name), value);
            // Makes a successful assignment read "undefined", just like a call through act(),
            // while a throwing setter gives its error text.
            return razuvez::undefinedAtom;
        });
    }

    // Listeners for "context3DCreate" and "error", the latter noting the
    // event's id and text.
    void listen()
    {
        add(layer, "context3DCreate", listener("create"));
        add(layer, "error", listener("error", [this](EventObject* e) {
                // Extends the entry the listener has just written for this event, so an error
                // reads "error:2@layer 3702 Error #3702: ...". It relies on that entry being the
                // last in the journal.
                journal.back() += " " + text(get(e->toAtom(), "errorID")) + " " + text(get(e->toAtom(), "text"));
            }));
    }
    // Requests are only recorded when script makes them; the device, the context and the events
    // come from this call.
    void tick() { shown->processDudud3ARequests(); }
    Atom context3D() { return get(layer, "context3D"); }

    std::optional<MessageTexts> texts;
    DisplayList* list = nullptr;
    std::optional<View> shown;
    Window* window = nullptr;
    Atom stage = razuvez::undefinedAtom;
    Atom layer = razuvez::undefinedAtom;
};

// The stage makes its layers once: every read of dudud3As is the same
// vector of one, and that layer sits in the view's first slot.
TEST_F(Dudud3AApiTest, TheStageMakesOneVectorOfOneLayerShownInTheViewsFirstSlot)
{
    const Atom vector = get(stage, "dudud3As");
    EXPECT_EQ(get(stage, "dudud3As"), vector);
    EXPECT_EQ(text(get(vector, "length")), "1");
    EXPECT_EQ(get(vector, "0"), layer);
    // The cast converts to the base type the view stores, so both sides compare as the same kind
    // of pointer.
    EXPECT_EQ(shown->stageObjectAt(0), static_cast<ViewDudud3A*>(native()));
    EXPECT_EQ(shown->stageObjectAt(1), nullptr);
}

// Without a listener nothing else is looked at; then the names, each error
// naming its parameter, and a null profile asking for baseline.
TEST_F(Dudud3AApiTest, RequestsAreCheckedInTheirOrder)
{
    // Both names are wrong as well, yet the missing listener is what gets reported, which shows
    // that it is checked first.
    EXPECT_EQ(request("bogus", "bogus"), "ArgumentError: Error #3688: You must add an event listener for the "
                                         "context3DCreate event before requesting a new Context3D.");
    EXPECT_EQ(requestList({"baseline"}), "ArgumentError: Error #3688: You must add an event listener for the "
                                         "context3DCreate event before requesting a new Context3D.");
    listen();
    EXPECT_EQ(request(nullptr, "baseline"), "TypeError: Error #2007: Parameter renderMode must be non-null.");
    EXPECT_EQ(request("metal", "baseline"),
              "ArgumentError: Error #2008: Parameter renderMode must be one of the accepted values.");
    // Only the capital B is wrong: profile names are matched with their case.
    EXPECT_EQ(request("auto", "Baseline"),
              "ArgumentError: Error #2008: Parameter profile must be one of the accepted values.");
    EXPECT_FALSE(native()->requestPending()) << "a refused request records nothing";
    // This would answer 3685 if one of the refused requests above had been left pending.
    EXPECT_EQ(request("auto", nullptr), "undefined");
    EXPECT_EQ(native()->requestedProfile(), 1);
    EXPECT_EQ(requestList({"baseline"}), "ArgumentError: Error #3685: Could not create renderer.")
        << "no profile list while a request is pending";
}

// The profiles above baseline wait for their SWF versions; a list keeps
// what the ceiling allows and needs one of them.
TEST_F(Dudud3AApiTest, TheSwfCeilingGatesEachProfile)
{
    listen();
    VyrRuntime::instance().setMaxSwfVersion(41);
    EXPECT_EQ(request("auto", "standardConstrained"),
              "ArgumentError: Error #2008: Parameter profile must be one of the accepted values.");
    EXPECT_EQ(request("auto", "standard"), "undefined");
    EXPECT_EQ(native()->requestedProfile(), 4);
    // Serves the request, so the list below meets a finished context and not a pending request,
    // which would refuse it.
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"create:2@layer"}));

    VyrRuntime::instance().setMaxSwfVersion(50);
    EXPECT_EQ(requestList({"enhanced", "baseline"}), "undefined") << "the context is disposed and asked again";
    // Profile p is bit 1 << p: baseline is profile 1, hence 0x2. "enhanced" was dropped at ceiling
    // 50 without an error because baseline remained.
    EXPECT_EQ(native()->profileMask(), 0x2u) << "baseline only";
    devices().deviceProfile = device3d::kStandard;
    tick();
    // Asserted rather than expected, as the lines below read the newest device and must not find
    // the first request's one.
    ASSERT_EQ(devices().devices.size(), 2u);
    EXPECT_EQ(devices().asked.back(), "0/-1/0") << "a list asks for no profile";
    EXPECT_EQ(devices().devices.back()->profile(), device3d::kBaseline) << "a standard device runs baseline";

    VyrRuntime::instance().setMaxSwfVersion(41);
    // At 41 neither name passes, so nothing remains and the call itself throws. A list that passes
    // the gates but empties for another reason fails only later, at the tick.
    EXPECT_EQ(requestList({"enhanced", "standardExtended"}),
              "ArgumentError: Error #2008: Parameter profiles must be one of the accepted values.");
    EXPECT_EQ(act("requestContext3DMatchingProfiles", {razuvez::nullObjectAtom}),
              "ArgumentError: Error #1508: The value specified for argument profiles is invalid.");
}

// The same request twice before the tick makes one context; another one
// is refused and the first stays as it was.
TEST_F(Dudud3AApiTest, IdenticalRequestsMakeOneContextAndOthersAreRefused)
{
    listen();
    EXPECT_EQ(request("auto", "standard"), "undefined");
    EXPECT_EQ(request("auto", "standard"), "undefined");
    // Differs from the pending request in the profile alone, and the next one in the mode alone:
    // either difference is enough for a refusal.
    EXPECT_EQ(request("auto", "baseline"), "ArgumentError: Error #3685: Could not create renderer.");
    EXPECT_EQ(request("opengl", "standard"), "ArgumentError: Error #3685: Could not create renderer.");
    tick();
    // The second tick finds nothing pending, so the player is asked once and one event is sent.
    tick();
    EXPECT_EQ(devices().asked, (std::vector<std::string>{"0/4/0"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"create:2@layer"}));
    EXPECT_EQ(text(context3D()), "[object Context3D]");
    EXPECT_EQ(text(get(context3D(), "profile")), "standard");
}

// A view not ready keeps the request, silently; a software view, a player
// that makes no device and a device that does not start end in 3702.
TEST_F(Dudud3AApiTest, UnreadyViewsWaitAndUnusableOnesEndInTheErrorEvent)
{
    listen();
    devices().notReady = true;
    ASSERT_EQ(request("auto", "baseline"), "undefined");
    for (int32_t i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(native()->requestPending());
    EXPECT_TRUE(journal.empty());
    // One attempt for each tick: the request is retried every time and not given up.
    EXPECT_EQ(devices().asked.size(), 3u);
    devices().notReady = false;

    const std::string unavailable = "error:2@layer 3702 Error #3702: Context3D not available.";
    struct Case {
        const char* what;
        int32_t displayState;
        bool refuses;
        bool initializes;
    } const cases[] = {
        {"a software display context", 1, false, true},
        {"a player without a device", 3, true, true},
        {"a device that does not start", 2, false, false},
    };
    // The first case serves the request still waiting from above; the later ones find none pending
    // and make their own. Each case sets both flags, so none inherits the previous one's failure.
    for (const Case& c : cases) {
        journal.clear();
        shown->setDisplayContext(std::make_unique<StateOnlyContext>(c.displayState));
        devices().refuses = c.refuses;
        devices().initializes = c.initializes;
        if (!native()->requestPending())
            ASSERT_EQ(request("auto", "baseline"), "undefined");
        tick();
        EXPECT_EQ(journal, (std::vector<std::string>{unavailable})) << c.what;
        EXPECT_FALSE(native()->requestPending()) << c.what;
        EXPECT_EQ(text(context3D()), "null") << c.what;
        if (c.displayState == 1)
            EXPECT_EQ(devices().asked.back(), "1/1/0") << "a software view asks in software";
    }
}

// A second layer's list loses baselineConstrained while the first layer
// shows a frame; a list left empty so fails rather than taking whatever
// profile the device settles by itself, past the gates.
TEST_F(Dudud3AApiTest, ASecondLayerWhoseListEmptiesEndsInTheErrorEvent)
{
    listen();
    ASSERT_EQ(request("auto", "baseline"), "undefined");
    tick();
    // The first layer has to configure, clear and present before it counts as showing a frame,
    // which is what takes baselineConstrained away from the second layer.
    ASSERT_EQ(asMovie([&] {
                  return call(context3D(), "configureBackBuffer",
                              {razuvez::intAtom(64), razuvez::intAtom(64), razuvez::intAtom(0), razuvez::falseAtom});
              }),
              "undefined");
    ASSERT_EQ(asMovie([&] { return call(context3D(), "clear", {}); }), "undefined");
    ASSERT_EQ(asMovie([&] { return call(context3D(), "present", {}); }), "undefined");

    razuvez::VmObject* layerClass = toplevel->apiClass(classes::zephyl_display_Dudud3A);
    // Slot 0 carries the class itself and is not counted, hence the argument count of 0 in
    // construct().
    Atom argv[1] = {layerClass->toAtom()};
    const Atom firstLayer = layer;
    layer = hold(razuvez::atomObject(layerClass->construct(0, argv)))->toAtom();
    names[razuvez::atomObject(layer)] = "second";
    // The stage's own vector holds one layer, so the second is attached by hand, at index 1.
    native()->attachToStage(static_cast<StageObject*>(razuvez::atomObject(stage)), 1);
    // Listeners belong to one layer; without its own the new one would answer 3688.
    listen();
    // A single profile is refused in the call, whereas the same name in a list is taken with an
    // empty mask and fails when it is served.
    EXPECT_EQ(request("auto", "baselineConstrained"), "ArgumentError: Error #3685: Could not create renderer.");
    ASSERT_EQ(requestList({"baselineConstrained"}), "undefined");
    EXPECT_EQ(native()->profileMask(), 0u);
    journal.clear();
    const size_t asked = devices().asked.size();
    // Served directly and not through tick(), so that only this layer's request is handled.
    native()->processPendingRequest(*shown);
    EXPECT_EQ(journal, (std::vector<std::string>{"error:2@second 3702 Error #3702: Context3D not available."}));
    // The player was still asked and gave a device; the empty mask is what turns that into the
    // error event.
    EXPECT_EQ(devices().asked.size(), asked + 1);
    EXPECT_EQ(text(context3D()), "null");
    EXPECT_EQ(text(get(firstLayer, "context3D")), "[object Context3D]") << "the first layer keeps its context";
}

// Without a listener a made context announces nothing.
TEST_F(Dudud3AApiTest, AContextIsAnnouncedOnlyToListeners)
{
    Atom create = listener("create");
    add(layer, "context3DCreate", create);
    ASSERT_EQ(request("auto", "baseline"), "undefined");
    // The listener is needed when the request is made but not when it is served, so removing it in
    // between leaves the request valid.
    remove(layer, "context3DCreate", create);
    tick();
    EXPECT_EQ(text(context3D()), "[object Context3D]");
    EXPECT_TRUE(journal.empty());
}

// Coordinates within -8192..8191 are taken; an equal value does nothing,
// even for a constrained context outside the stage, which 3723 refuses
// with its eight integers.
TEST_F(Dudud3AApiTest, CoordinatesAreBoundedAndConstrainedContextsStayOnTheStage)
{
    EXPECT_EQ(assign("x", core->atomFromDouble(8191)), "undefined");
    // The fraction counts: cut to an integer this would be 8191 and pass. The same goes for
    // -8192.5 below.
    EXPECT_EQ(assign("x", core->atomFromDouble(8191.5)),
              "ArgumentError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(assign("y", core->atomFromDouble(-8192.5)),
              "ArgumentError: Error #2006: The supplied index is out of bounds.");
    // NaN is neither below the lower bound nor above the upper one, so it has to be refused by not
    // being inside the range.
    EXPECT_EQ(assign("y", core->atomFromDouble(std::nan(""))),
              "ArgumentError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(text(get(layer, "x")), "8191");
    // Moves the layer back to the stage's left edge, so the constrained context below starts
    // within bounds.
    EXPECT_EQ(assign("x", core->atomFromDouble(0)), "undefined");

    listen();
    ASSERT_EQ(request("auto", "baselineConstrained"), "undefined");
    tick();
    ASSERT_EQ(text(context3D()), "[object Context3D]");
    ASSERT_EQ(asMovie([&] {
                  return call(context3D(), "configureBackBuffer",
                              {razuvez::intAtom(64), razuvez::intAtom(64), razuvez::intAtom(0), razuvez::falseAtom});
              }),
              "undefined");
    // The position is cut to 300, and 300 + 64 = 364 lies past the stage's right edge at 320.
    const std::string refused = assign("x", core->atomFromDouble(300.4));
    EXPECT_EQ(refused, "Error: Error #3723: Invalid Context3D bounds. Context3D instance bounds must be contained "
                       "within Stage bounds in constrained mode. Requested Context3D bounds were (300,0,364,64), "
                       "stage bounds are (0,0,320,240).");
    EXPECT_EQ(text(get(layer, "x")), "300.4") << "the value stays, as the check comes after it";
    EXPECT_EQ(assign("x", core->atomFromDouble(300.4)), "undefined") << "the same value again does nothing";
    // 256 + 64 = 320 touches the right edge exactly, which still counts as contained.
    EXPECT_EQ(assign("x", core->atomFromDouble(256)), "undefined") << "inside again";
}

// A context whose device lost its driver at present is disposed with
// recreate: its resources answer 3694 and the next tick makes a new one.
TEST_F(Dudud3AApiTest, AContextLostAtPresentComesBackWithANewCreateEvent)
{
    listen();
    ASSERT_EQ(request("auto", "baseline"), "undefined");
    tick();
    const Atom first = context3D();
    ASSERT_EQ(asMovie([&] {
                  return call(first, "configureBackBuffer",
                              {razuvez::intAtom(64), razuvez::intAtom(64), razuvez::intAtom(0), razuvez::falseAtom});
              }),
              "undefined");
    Atom indices = razuvez::undefinedAtom;
    // The assignment inside the call keeps the buffer itself, while asMovie() answers only its
    // text.
    ASSERT_EQ(asMovie([&] { return indices = call(first, "createIndexBuffer", {razuvez::intAtom(6)}); }),
              "[object IndexBuffer3D]");
    hold(razuvez::atomObject(indices));
    ASSERT_EQ(asMovie([&] { return call(first, "clear", {}); }), "undefined");
    // Set after clear, so present is the call that meets the loss. It still returns normally:
    // script learns of it from the null context3D and the second create event.
    devices().devices.back()->lost = true;
    ASSERT_EQ(asMovie([&] { return call(first, "present", {}); }), "undefined");
    EXPECT_EQ(text(context3D()), "null");
    EXPECT_TRUE(native()->requestPending());
    EXPECT_EQ(asMovie([&] { return call(first, "createProgram", {}); }),
              "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.");
    razuvez::ByteArrayObject* twoIndices = newByteArray(toplevel);
    hold(twoIndices);
    // Two 16-bit indices take four bytes, so the upload is valid in itself and only the disposal
    // can make it fail.
    twoIndices->byteArray().setLength(4);
    EXPECT_EQ(asMovie([&] {
                  return call(indices, "uploadFromByteArray",
                              {twoIndices->toAtom(), razuvez::intAtom(0), razuvez::intAtom(0), razuvez::intAtom(2)});
              }),
              "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.")
        << "the old context's buffer";
    tick();
    // Script asked once; the second event comes from the request the lost context left pending.
    EXPECT_EQ(journal, (std::vector<std::string>{"create:2@layer", "create:2@layer"}));
    EXPECT_NE(context3D(), first);
    EXPECT_EQ(devices().devices.size(), 2u);
}

// A request the layer takes sends its record, the same request again too;
// a refused one and a request by profile list send none.
TEST_F(Dudud3AApiTest, ATakenRequestIsACallRecord)
{
    testing3d::CallRecordPeer peer(*player);
    peer.startCapture();
    listen();
    // Reading also empties the capture, so the comparison below starts with the first request's
    // record.
    peer.records();
    const std::string taken = testing3d::CallRecordPeer::record("Dudud3A.requestContext3D",
                                                                "Dudud3A_requestContext3D", "mode=2,profile=4");
    EXPECT_EQ(request("opengl", "standard"), "undefined");
    EXPECT_EQ(request("opengl", "standard"), "undefined");
    EXPECT_EQ(peer.records(), (std::vector<std::string>{taken, taken}));
    EXPECT_EQ(request("auto", "standard"), "ArgumentError: Error #3685: Could not create renderer.");
    EXPECT_EQ(requestList({"baseline"}), "ArgumentError: Error #3685: Could not create renderer.");
    // Ends the pending request, so the list below is taken and not refused like the one above.
    tick();
    EXPECT_EQ(requestList({"baseline", "standard"}), "undefined");
    // Covers everything since the last read: two refused calls and one list that was taken.
    EXPECT_EQ(peer.records(), (std::vector<std::string>{}));
}

} // namespace
} // namespace coreplayer::api
