// The listener table as script sees it: registration by phase and
// priority, duplicates, removal while an event is dispatched, weak
// listeners, the player's broadcast lists, the Event object's natives and
// the errors of misuse.

#include <string>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/DisplayList.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "tests/api/EventTestSupport.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

class EventDispatcherApiTest : public EventApiFixture {
protected:
    // Raises when a native does.
    void expectEventState();
};
using Journal = std::vector<std::string>;

TEST_F(EventDispatcherApiTest, ListenersRunByPriorityThenRegistrationOrderEachOnce)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    const razuvez::Atom first = listener("first");
    add(d, "ping", first);
    add(d, "ping", listener("high"), false, 5);
    add(d, "ping", listener("low"), false, -1);
    add(d, "ping", listener("second"));
    add(d, "ping", first, false, 5);
    add(d, "ping", first, true, 7);
    EXPECT_EQ(dispatch(d, newEvent("ping")), "true");
    EXPECT_EQ(journal, (Journal{"high:2@d", "first:2@d", "second:2@d", "low:2@d"}))
        << "a second registration at another priority changes nothing; capture listeners of a plain "
           "dispatcher never hear its events";
    EXPECT_TRUE(has(d, "hasEventListener", "ping"));
    EXPECT_TRUE(has(d, "willTrigger", "ping"));
    EXPECT_FALSE(has(d, "hasEventListener", "pong"));

    journal.clear();
    remove(d, "ping", first, true);
    remove(d, "ping", first);
    remove(d, "ping", listener("never added"));
    dispatch(d, newEvent("ping"));
    EXPECT_EQ(journal, (Journal{"high:2@d", "second:2@d", "low:2@d"}));
}

TEST_F(EventDispatcherApiTest, TwoBoundMethodsOfOneMethodAndReceiverAreOneListener)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    const razuvez::Atom bound = listener("bound");
    // Reading the method again gives a closure of the same method and receiver.
    const razuvez::Atom again = get(razuvez::atomObject(bound)->asMethodClosure()->effectiveReceiver(), "on");
    add(d, "ping", bound);
    add(d, "ping", again);
    add(d, "ping", listener("other receiver"));
    dispatch(d, newEvent("ping"));
    EXPECT_EQ(journal, (Journal{"bound:2@d", "other receiver:2@d"}));
}

// Past 50 listeners a list finds duplicates through its index.
TEST_F(EventDispatcherApiTest, ADuplicateIsRefusedAlsoOnceAListIsIndexed)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    std::vector<razuvez::Atom> functions;
    for (int i = 0; i < 52; ++i) {
        functions.push_back(listener(std::to_string(i)));
        add(d, "ping", functions.back());
    }
    add(d, "ping", functions[0]);
    add(d, "ping", functions[51]);
    remove(d, "ping", functions[10]);
    add(d, "ping", functions[10]);
    dispatch(d, newEvent("ping"));
    ASSERT_EQ(journal.size(), 52u);
    EXPECT_EQ(journal[10], "11:2@d");
    EXPECT_EQ(journal.back(), "10:2@d") << "removed and added again: at the end";
}

// The bucket being run is walked over a copy; later buckets as they stand.
TEST_F(EventDispatcherApiTest, ChangesDuringADispatchFollowTheBucketsOrder)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    const razuvez::Atom sameBucket = listener("same bucket");
    const razuvez::Atom lowerBucket = listener("lower bucket");
    const razuvez::Atom addedHigher = listener("added higher");
    const razuvez::Atom addedSame = listener("added same");
    const razuvez::Atom addedLower = listener("added lower");
    add(d, "ping", listener("changer", [&](EventObject*) {
            remove(d, "ping", sameBucket);
            remove(d, "ping", lowerBucket);
            add(d, "ping", addedHigher, false, 10);
            add(d, "ping", addedSame);
            add(d, "ping", addedLower, false, -1);
        }));
    add(d, "ping", sameBucket);
    add(d, "ping", lowerBucket, false, -1);
    dispatch(d, newEvent("ping"));
    EXPECT_EQ(journal, (Journal{"changer:2@d", "same bucket:2@d", "added lower:2@d"}));
}

TEST_F(EventDispatcherApiTest, AListenersErrorIsReportedAndTheOthersStillRun)
{
    showTree();
    std::string console;
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    const razuvez::Atom d = newDispatcher("d");
    add(d, "ping", listener("thrower", [&](EventObject*) { toplevel->throwError(1001); }), false, 1);
    add(d, "ping", listener("after"));
    const std::string answer = dispatch(d, newEvent("ping"));
    core->setConsoleStream(nullptr);
    EXPECT_EQ(answer, "true");
    EXPECT_EQ(journal, (Journal{"thrower:2@d", "after:2@d"}));
    EXPECT_NE(console.find("Error #1001"), std::string::npos) << console;
}

// Inside a run of script the player started, each listener's call starts
// the time limit again.
TEST_F(EventDispatcherApiTest, EachListenerStartsTheTimeLimitAgain)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    const int32_t limit = player->effectiveScriptTimeoutMs();
    std::vector<bool> expired;
    for (const char* label : {"first", "second"}) {
        add(d, "ping", listener(label, [&](EventObject*) {
                clock.advanceMs(uint64_t(limit) - 10);
                expired.push_back(core->scriptTimeoutClock().hasExpired(player->getTimer()));
            }));
    }
    {
        ScriptTimeoutGuard run(core);
        dispatch(d, newEvent("ping"));
    }
    EXPECT_EQ(expired, (std::vector<bool>{false, false}));
}

// A weak listener goes with its function or receiver at the next collection.
TEST_F(EventDispatcherApiTest, AWeakListenerNobodyElseHoldsStopsAtTheNextCollection)
{
    SKIP_UNDER_COLLECTOR_STRESS("counts which listeners a collection leaves");
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    razuvez::VmObject* functionClass = toplevel->builtinClass(razuvez::Toplevel::kFunctionClassId);
    for (bool weak : {true, false}) {
        razuvez::Atom argv[1] = {functionClass->toAtom()};
        add(d, weak ? "plain weak" : "plain strong", functionClass->construct(0, argv), false, 0, weak);
    }
    razuvez::VmObject* listenersClass = razuvez::atomObject(listenersClassAtom);
    for (bool weak : {true, false}) {
        razuvez::Atom argv[1] = {listenersClassAtom};
        razuvez::VmObject* instance = razuvez::atomObject(listenersClass->construct(0, argv));
        behaviours[instance] = ListenerBehaviour{weak ? "weak" : "strong", {}};
        add(d, "ping", get(instance->toAtom(), "on"), false, 0, weak);
    }
    EXPECT_TRUE(has(d, "hasEventListener", "plain weak"));
    collectNow();
    EXPECT_FALSE(has(d, "hasEventListener", "plain weak"));
    EXPECT_TRUE(has(d, "hasEventListener", "plain strong"));
    dispatch(d, newEvent("ping"));
    EXPECT_EQ(journal, (Journal{"strong:2@d"}));
}

TEST_F(EventDispatcherApiTest, TheFirstFrameListenerOfADisplayObjectJoinsThePlayersListAndTheLastLeavesIt)
{
    showTree();
    PlayerBroadcasts& broadcasts = player->broadcasts();
    const razuvez::Atom sprite = atomOf(a);
    const razuvez::Atom d = newDispatcher("d");
    const razuvez::Atom one = listener("one");
    const razuvez::Atom two = listener("two");
    add(sprite, "enterFrame", one);
    add(sprite, "enterFrame", two);
    add(d, "enterFrame", one);
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 1) << "counted: one registration per object";
    broadcasts.broadcastEnterFrame();
    EXPECT_EQ(journal, (Journal{"one:2@a", "two:2@a"})) << "a plain dispatcher never joins";
    remove(sprite, "enterFrame", one);
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 1);
    remove(sprite, "enterFrame", two);
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 0);

    add(d, "activate", one);
    EXPECT_EQ(broadcasts.registry(BroadcastType::Activate).count(), 1) << "any dispatcher hears activation";
    add(d, "allComplete", one);
    add(d, "allComplete", two);
    EXPECT_EQ(broadcasts.registry(BroadcastType::AllComplete).count(), 1);
    journal.clear();
    broadcasts.dispatchAllComplete(EventDispatcherObject::fromObject(razuvez::atomObject(sprite)));
    EXPECT_EQ(journal, (Journal{"one:2@a", "two:2@a"})) << "once each, the loaded content as target";
    EXPECT_FALSE(core->hasUncaughtErrorListeners());
    add(d, "uncaughtError", one);
    add(d, "uncaughtError", one);
    EXPECT_TRUE(core->hasUncaughtErrorListeners());
    remove(d, "uncaughtError", one);
    EXPECT_FALSE(core->hasUncaughtErrorListeners()) << "a refused duplicate is not counted";
}

class UnloadingMovie : public PlayerMovie {
public:
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return nullptr; }
    void release() override {}
};

// Touch and gesture routing asks the display list and the object whether
// anyone listens.
TEST_F(EventDispatcherApiTest, TouchAndGestureListenersAreCountedOnTheObjectAndItsDisplayList)
{
    showTree();
    DisplayList* list = a->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(objectOf(a));
    const razuvez::Atom sprite = atomOf(a);
    const razuvez::Atom f = listener("f");
    for (const char* type : {"touchBegin", "proximityRollOver", "touchTap"})
        add(sprite, type, f);
    add(sprite, "gestureSwipe", f, true);
    add(sprite, "touchBegin", f);
    add(sprite, "mouseDown", f);
    EXPECT_EQ(dispatcher->touchListenerCount(), 3u);
    EXPECT_EQ(dispatcher->gestureListenerCount(), 1u);
    EXPECT_EQ(list->touchListeners(), 3);
    EXPECT_EQ(list->gestureListeners(), 1);
    remove(sprite, "touchTap", f);
    remove(sprite, "gestureSwipe", f, true);
    remove(sprite, "gestureSwipe", f);
    EXPECT_EQ(dispatcher->touchListenerCount(), 2u);
    EXPECT_EQ(dispatcher->gestureListenerCount(), 0u);
    EXPECT_EQ(list->touchListeners(), 2);
    EXPECT_EQ(list->gestureListeners(), 0);
}

// A recycled object drops every listener and leaves the player's lists; an
// unloading movie takes the listeners its code registered and leaves the others.
TEST_F(EventDispatcherApiTest, ListenersGoAllAtOnceOrWithTheMovieWhoseCodeRegisteredThem)
{
    showTree();
    PlayerBroadcasts& broadcasts = player->broadcasts();
    PlayerCodeContext* shown = core->movieScriptEnv(&movie->scriptSide())->codeContext();
    UnloadingMovie unloading;
    PlayerCodeContext* movieCode = hold(PlayerCodeContext::create(gc, shown->domainEnv(), shown->apiVersion(),
                                                                  shown->playerFlags(), &unloading));
    const razuvez::Atom sprite = atomOf(a);
    add(sprite, "enterFrame", listener("frame"));
    add(sprite, "ping", listener("outside"));
    {
        CodeContextScope scope(core, movieCode);
        add(sprite, "ping", listener("movie"));
    }
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(objectOf(a));
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->removeListenersOfMovie(movieCode->movie());
    dispatch(sprite, newEvent("ping"));
    EXPECT_EQ(journal, (Journal{"outside:2@a"}));
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 1) << "lists are left as they stand";

    dispatcher->removeAllListeners();
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 0);
    EXPECT_FALSE(has(sprite, "hasEventListener", "ping"));
    add(sprite, "enterFrame", listener("again"));
    EXPECT_EQ(broadcasts.registry(BroadcastType::EnterFrame).count(), 1) << "a new table counts from the start";
}

TEST_F(EventDispatcherApiTest, AFrameLabelListenerOnAnythingButAFrameLabelIsRefusedAndNotEntered)
{
    showTree();
    const razuvez::Atom sprite = atomOf(a);
    const RaisedError error = raised([&] {
        call5(sprite, "addEventListener", core->internCString("frameLabel")->toAtom(), listener("label"),
              razuvez::falseAtom, razuvez::intAtom(0), razuvez::falseAtom);
    });
    EXPECT_NE(error.text.find("Error #3722"), std::string::npos) << error.text;
    EXPECT_FALSE(has(sprite, "hasEventListener", "frameLabel"));
    EXPECT_EQ(player->broadcasts().registry(BroadcastType::FrameLabel).count(), 0);
}

TEST_F(EventDispatcherApiTest, MisuseRaisesItsErrors)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    const razuvez::Atom f = listener("f");
    const razuvez::Atom type = core->internCString("ping")->toAtom();
    const razuvez::Atom eventClass = toplevel->apiClass(classes::zephyl_events_Event)->toAtom();
    struct Case {
        const char* what;
        std::function<void()> body;
        const char* error;
    };
    const Case cases[] = {
        {"add without type", [&] { call(d, "addEventListener", {razuvez::nullObjectAtom, f}); }, "TypeError: Error #2007"},
        {"add without listener", [&] { call(d, "addEventListener", {type, razuvez::nullObjectAtom}); },
         "TypeError: Error #2007"},
        {"remove without type", [&] { call(d, "removeEventListener", {razuvez::nullObjectAtom, f}); },
         "TypeError: Error #2007"},
        {"has without type", [&] { call(d, "hasEventListener", {razuvez::nullObjectAtom}); }, "TypeError: Error #2007"},
        {"willTrigger without type", [&] { call(d, "willTrigger", {razuvez::nullObjectAtom}); },
         "TypeError: Error #2007"},
        {"dispatch of null", [&] { call(d, "dispatchEvent", {razuvez::nullObjectAtom}); }, "TypeError: Error #1009"},
        {"event without type",
         [&] {
             razuvez::Atom argv[2] = {eventClass, razuvez::nullObjectAtom};
             razuvez::atomObject(eventClass)->construct(1, argv);
         },
         "TypeError: Error #2007"},
        {"listener that is no function", [&] { call(d, "addEventListener", {type, d}); }, "TypeError: Error #1034"},
    };
    for (const Case& c : cases) {
        const RaisedError error = raised(c.body);
        EXPECT_EQ(error.text.substr(0, std::string(c.error).size()), c.error) << c.what << ": " << error.text;
    }
}

TEST_F(EventDispatcherApiTest, ADispatcherWritesItselfAsAnObjectOfItsOwnClass)
{
    showTree();
    EXPECT_EQ(text(call(newDispatcher("d"), "toString", {})), "[object EventDispatcher]");
    EXPECT_EQ(text(call(atomOf(a), "toString", {})), "[object MovieClip]");
}

TEST_F(EventDispatcherApiTest, AnEventsStateAsItsNativesReportIt)
{
    showTree();
    const RaisedError error = raised([&] { expectEventState(); });
    EXPECT_FALSE(error.raised) << error.text;
}

void EventDispatcherApiTest::expectEventState()
{
    const razuvez::Atom plain = newEvent("ping");
    EXPECT_EQ(text(get(plain, "type")), "ping");
    EXPECT_EQ(get(plain, "eventPhase"), razuvez::intAtom(2));
    EXPECT_EQ(get(plain, "target"), razuvez::nullObjectAtom);
    EXPECT_EQ(get(plain, "bubbles"), razuvez::falseAtom);
    EXPECT_EQ(text(call(plain, "toString", {})), "[Event type=\"ping\" bubbles=false cancelable=false eventPhase=2]");
    call(plain, "preventDefault", {});
    EXPECT_EQ(call(plain, "isDefaultPrevented", {}), razuvez::falseAtom) << "not cancelable";
    const razuvez::Atom cancelable = newEvent("ping", true, true);
    call(cancelable, "preventDefault", {});
    EXPECT_EQ(call(cancelable, "isDefaultPrevented", {}), razuvez::trueAtom);
    const razuvez::Atom copy = call(cancelable, "clone", {});
    EXPECT_NE(copy, cancelable);
    EXPECT_EQ(text(call(copy, "toString", {})), "[Event type=\"ping\" bubbles=true cancelable=true eventPhase=2]");
    EXPECT_EQ(call(copy, "isDefaultPrevented", {}), razuvez::falseAtom);
    const razuvez::Atom phases = toplevel->getPublicProperty(
        toplevel->apiClass(classes::zephyl_events_EventPhase)->toAtom(), core->internCString("AT_TARGET"));
    EXPECT_EQ(phases, razuvez::intAtom(2));
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_events_Event)->toAtom(), "FULLSCREEN")), "fullScreen");
}

razuvez::Atom newOf(PlayerToplevel* toplevel, uint32_t classId, std::vector<razuvez::Atom> arguments)
{
    razuvez::VmObject* classObject = toplevel->apiClass(classId);
    arguments.insert(arguments.begin(), classObject->toAtom());
    return classObject->construct(int32_t(arguments.size() - 1), arguments.data());
}

// Error events, and status events of level "error", that nobody listens to
// leave one console line each; with a listener on the flow, none.
TEST_F(EventDispatcherApiTest, AnUnheardErrorOrErrorStatusWritesOneConsoleLine)
{
    showTree();
    auto str = [&](const char* text) { return core->internCString(text)->toAtom(); };
    auto info = [&](const char* level) {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        const razuvez::Atom made = objectClass->construct(0, argv);
        toplevel->setPublicProperty(made, core->internCString("level"), str(level));
        toplevel->setPublicProperty(made, core->internCString("code"), str("Net.Code"));
        return made;
    };
    const razuvez::Atom f = razuvez::falseAtom;
    struct Case {
        const char* what;
        uint32_t classId;
        std::vector<razuvez::Atom> arguments;
        const char* line;
    };
    const Case cases[] = {
        {"error", classes::zephyl_events_ErrorEvent, {str("ioError"), f, f, str("boom"), razuvez::intAtom(5)},
         "Error #2044 text=boom\n"},
        {"status", classes::zephyl_events_StatusEvent, {str("status"), f, f, str("A.B"), str("status")}, ""},
        {"error status", classes::zephyl_events_StatusEvent, {str("status"), f, f, str("A.B"), str("error")},
         "Error #2044 level=error, code=A.B\n"},
        {"net error status", classes::zephyl_events_NetStatusEvent, {str("netStatus"), f, f, info("error")},
         "Error #2044 level=error, code=Net.Code\n"},
        {"net status", classes::zephyl_events_NetStatusEvent, {str("netStatus"), f, f, info("status")}, ""},
        {"plain", classes::zephyl_events_Event, {str("ioError")}, ""},
    };
    std::string console;
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    for (const Case& c : cases) {
        console.clear();
        razuvez::Atom event = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { event = newOf(toplevel, c.classId, c.arguments); });
        ASSERT_FALSE(error.raised) << c.what << ": " << error.text;
        EXPECT_EQ(dispatch(newDispatcher("d"), event), "true") << c.what;
        EXPECT_EQ(console, c.line) << c.what;
    }
    const razuvez::Atom d = newDispatcher("d");
    add(d, "ioError", listener("heard"));
    console.clear();
    dispatch(d, newOf(toplevel, classes::zephyl_events_ErrorEvent, {str("ioError"), f, f, str("boom")}));
    core->setConsoleStream(nullptr);
    EXPECT_EQ(console, "");
    EXPECT_EQ(journal, (Journal{"heard:2@d"}));
}

// A copy keeps its class and fields, so a redispatched error is still one.
TEST_F(EventDispatcherApiTest, ErrorAndStatusEventsCopyAndShowTheirFields)
{
    showTree();
    auto str = [&](const char* text) { return core->internCString(text)->toAtom(); };
    const razuvez::Atom t = razuvez::trueAtom;
    const razuvez::Atom f = razuvez::falseAtom;
    razuvez::Atom error = razuvez::undefinedAtom;
    razuvez::Atom status = razuvez::undefinedAtom;
    razuvez::Atom copies[2] = {};
    const RaisedError raisedError = raised([&] {
        error = newOf(toplevel, classes::zephyl_events_ErrorEvent, {str("ioError"), t, f, str("boom"), razuvez::intAtom(7)});
        status = newOf(toplevel, classes::zephyl_events_StatusEvent, {str("status"), f, t, str("A.B"), str("error")});
        copies[0] = call(error, "clone", {});
        copies[1] = call(status, "clone", {});
    });
    ASSERT_FALSE(raisedError.raised) << raisedError.text;
    EXPECT_EQ(get(error, "errorID"), razuvez::intAtom(7));
    EXPECT_EQ(text(call(copies[0], "toString", {})),
              "[ErrorEvent type=\"ioError\" bubbles=true cancelable=false eventPhase=2 text=\"boom\" errorID=7]");
    EXPECT_EQ(get(copies[0], "errorID"), razuvez::intAtom(7));
    EXPECT_EQ(text(call(copies[1], "toString", {})),
              "[StatusEvent type=\"status\" bubbles=false cancelable=true eventPhase=2 code=\"A.B\" level=\"error\"]");
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_events_ErrorEvent)->toAtom(), "ERROR")), "error");
    const razuvez::Atom textEventClass = toplevel->apiClass(classes::zephyl_events_TextEvent)->toAtom();
    EXPECT_EQ(toplevel->instanceOf(copies[0], textEventClass), razuvez::trueAtom);
    EXPECT_EQ(text(get(textEventClass, "TEXT_INPUT")), "textInput");
}

// A cancelled event answers false; dispatched again it goes out as a copy.
TEST_F(EventDispatcherApiTest, DispatchAnswersWhetherTheDefaultStandsAndSendsADispatchedEventAsACopy)
{
    showTree();
    const razuvez::Atom d = newDispatcher("d");
    std::vector<razuvez::VmObject*> seen;
    add(d, "ping", listener("canceller", [&](EventObject* event) {
            seen.push_back(event);
            razuvez::Atom argv[1] = {event->toAtom()};
            razuvez::atomObject(get(event->toAtom(), "preventDefault"))->call(0, argv);
        }));
    const razuvez::Atom event = newEvent("ping", false, true);
    EXPECT_EQ(dispatch(d, event), "false");
    EXPECT_EQ(get(event, "target"), d);
    EXPECT_EQ(dispatch(d, event), "false") << "the copy is cancelled in its turn";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], razuvez::atomObject(event));
    EXPECT_NE(seen[1], razuvez::atomObject(event));
    EXPECT_EQ(call(event, "isDefaultPrevented", {}), razuvez::trueAtom) << "the flags stay after the dispatch";
}

} // namespace
} // namespace coreplayer::api
