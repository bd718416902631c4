// The application object's events on the virtual clock: invocations kept
// for listeners that come late, network changes coalesced, the presence
// check's listeners counted, the platform's invocation entry, and the
// descriptor's file types looked up by extension.

#include <map>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/desktop/NativeApplicationObject.h"
#include "api/desktop/ScriptApplicationSide.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/NetworkDetector.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/SandboxedTestMovie.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class NativeApplicationEventsApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        ScriptProbeFixture::SetUp();
        // The platform's entries run in the application object's code
        // context, its toplevel's: the application's content's.
        ownCode = toplevel->codeContext();
        toplevel->setCodeContext(core->movieScriptEnv(&application)->codeContext());
        core->setAppHost(&host);
        razuvez::VmObject* made = nullptr;
        const std::string outcome = asMovie([&] {
            Atom argv[1] = {classAtom(classes::zephyl_desktop_NativeApplication)};
            made = razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv));
            return made->toAtom();
        });
        ASSERT_EQ(outcome, "[object NativeApplication]");
        app = static_cast<NativeApplicationObject*>(hold(made));
        names[app] = "app";
    }

    void TearDown() override
    {
        core->setAppHost(nullptr);
        toplevel->setCodeContext(ownCode);
        ScriptProbeFixture::TearDown();
    }

    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    Atom invokeEvent(const char* argument)
    {
        Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            razuvez::ArrayObject* list = razuvez::ArrayClass::of(toplevel)->newArray(0);
            const Atom value = str(argument);
            list->push(&value, 1);
            Atom argv[6] = {classAtom(classes::zephyl_events_InvokeEvent), str("invoke"), razuvez::falseAtom,
                            razuvez::falseAtom, razuvez::nullObjectAtom, list->toAtom()};
            return made = razuvez::atomObject(argv[0])->construct(5, argv);
        });
        return made;
    }

    // A listener whose journal line ends with the event's arguments.
    Atom argumentsListener(const char* label)
    {
        return listener(label, [this](EventObject* e) { journal.back() += " " + text(get(e->toAtom(), "arguments")); });
    }

    // The clock moves, then the player's frame pass of its timers runs.
    void pass(double ms)
    {
        clock.advanceMs(uint64_t(ms));
        player->intervals().dispatchFrame();
    }

    // Added as the movie's code: a listener for invocations or the user's
    // presence starts a timer, which needs the caller's sandbox.
    void listen(const char* type, Atom function)
    {
        const std::string outcome = asMovie([&] {
            return call5(app->toAtom(), "addEventListener", str(type), function, razuvez::falseAtom,
                         razuvez::intAtom(0), razuvez::falseAtom);
        });
        EXPECT_EQ(outcome, "undefined") << type;
    }

    std::string joined()
    {
        std::string all;
        for (const std::string& line : journal)
            all += (all.empty() ? "" : "; ") + line;
        journal.clear();
        return all;
    }

    std::string lookUp(const char* method, const char* extension)
    {
        return asMovie([&] { return call(app->toAtom(), method, {str(extension)}); });
    }

    NativeApplicationObject* app = nullptr;
    PlayerCodeContext* ownCode = nullptr;
    RuntimeHost host{"/app", ""};
    SandboxedTestMovie application{"app:/application.swf"};
};

// A listener that comes after two invocations hears both, in order, once a
// 0 ms timer fired, and a later one directly; one that was there before
// hears each once.
TEST_F(NativeApplicationEventsApiTest, InvocationsBeforeAListenerReachItInOrderAfterATimer)
{
    listen("invoke", argumentsListener("early"));
    pass(1);
    EXPECT_EQ(dispatch(app->toAtom(), invokeEvent("first")), "true");
    EXPECT_EQ(dispatch(app->toAtom(), invokeEvent("second")), "true");
    EXPECT_EQ(joined(), "early:2@app first; early:2@app second");

    listen("invoke", argumentsListener("late"));
    EXPECT_EQ(joined(), "") << "not before the timer";
    pass(1);
    EXPECT_EQ(joined(), "late:2@app first; late:2@app second");
    pass(100);
    EXPECT_EQ(joined(), "") << "once";

    EXPECT_EQ(dispatch(app->toAtom(), invokeEvent("third")), "true");
    EXPECT_EQ(joined(), "early:2@app third; late:2@app third");
    pass(100);
    EXPECT_EQ(joined(), "");
}

// The platform's invocation: its texts, a null one kept, from the root
// folder, for the standard reason unless one is given.
TEST_F(NativeApplicationEventsApiTest, ThePlatformsInvocationCarriesItsTextsAndReason)
{
    listen("invoke", listener("heard", [this](EventObject* e) {
        journal.back() += " [" + text(get(e->toAtom(), "arguments")) + "] " + text(get(e->toAtom(), "reason")) + " " +
                          text(get(e->toAtom(), "currentDirectory"));
    }));
    pass(1);
    EXPECT_FALSE(app->dispatchInvokeEvent({"file.txt", nullptr, "x"}, nullptr));
    EXPECT_FALSE(app->dispatchInvokeEvent({}, "openUrl"));
    EXPECT_EQ(joined(), "heard:2@app [file.txt,,x] standard [object File]; heard:2@app [] openUrl [object File]");
    EXPECT_EQ(console, "");
}

// What the launch and the delegate tell the application through its
// script side: "suspend" never cancelable, "exiting" cancelable only when
// asked, and prevented only then.
TEST_F(NativeApplicationEventsApiTest, TheScriptSidesSuspendAndExitingReachTheApplicationsListeners)
{
    ScriptApplicationSide side([this] { return toplevel; });
    EXPECT_FALSE(side.dispatchExiting(true)) << "no application object yet";
    EXPECT_TRUE(side.autoExit());
    core->setApplicationObject(app);
    bool prevents = false;
    auto heard = [&](EventObject* e) {
        journal.back() += e->cancelable() ? " cancelable" : "";
        if (prevents)
            call(e->toAtom(), "preventDefault", {});
    };
    listen("suspend", listener("suspend", heard));
    listen("exiting", listener("exiting", heard));
    const struct {
        bool prevents;
        bool cancelable;
        bool prevented;
        const char* heard;
    } cases[] = {
        {false, false, false, "exiting:2@app"},
        {true, false, false, "exiting:2@app"},
        {false, true, false, "exiting:2@app cancelable"},
        {true, true, true, "exiting:2@app cancelable"},
    };
    for (const auto& c : cases) {
        prevents = c.prevents;
        EXPECT_EQ(side.dispatchExiting(c.cancelable), c.prevented) << c.heard << " preventing " << c.prevents;
        EXPECT_EQ(joined(), c.heard);
    }
    prevents = true;
    side.dispatchSuspend();
    EXPECT_EQ(joined(), "suspend:2@app");
    EXPECT_EQ(console, "");
    core->setApplicationObject(nullptr);
}

// The delegate clears the flag itself for the system's exit.
TEST_F(NativeApplicationEventsApiTest, TheScriptSideKeepsTheAutoExitFlag)
{
    ScriptApplicationSide side([this] { return toplevel; });
    core->setApplicationObject(app);
    EXPECT_TRUE(side.autoExit());
    side.setAutoExit(false);
    EXPECT_FALSE(side.autoExit());
    core->setApplicationObject(nullptr);
}

// The launch's invocation: a File for its folder, strings, nulls and
// objects of texts, and the reason it gives.
TEST_F(NativeApplicationEventsApiTest, TheScriptSidesInvocationCarriesFolderObjectsAndReason)
{
    ScriptApplicationSide side([this] { return toplevel; });
    core->setApplicationObject(app);
    listen("invoke", listener("heard", [this](EventObject* e) {
        const Atom arguments = get(e->toAtom(), "arguments");
        journal.back() += " " + text(get(arguments, "length")) + " " + text(get(arguments, "0")) + " " +
                          text(get(arguments, "1")) + " " + text(get(get(arguments, "2"), "level")) + " " +
                          text(get(e->toAtom(), "reason")) + " " +
                          text(get(e->toAtom(), "currentDirectory"));
    }));
    pass(1);
    const InvokeEventData event{"/tmp", {std::string("a"), InvokeArgument(), std::map<std::string, std::string>{{"level", "3"}}},
                                "notification"};
    EXPECT_FALSE(side.dispatchInvokeEvent(event));
    EXPECT_EQ(joined(), "heard:2@app 3 a null 3 notification [object File]");
    EXPECT_EQ(console, "");
    core->setApplicationObject(nullptr);
}

// Network changes closer together than two seconds give one
// "networkChange", two seconds after the last of them.
TEST_F(NativeApplicationEventsApiTest, NetworkChangesWithinTwoSecondsGiveOneEvent)
{
    listen("networkChange", listener("changed"));
    app->callNetworkChangeClosure();
    pass(1000);
    app->callNetworkChangeClosure();
    pass(1500);
    EXPECT_EQ(joined(), "") << "the wait starts again at each change";
    pass(600);
    EXPECT_EQ(joined(), "changed:2@app");
    pass(5000);
    EXPECT_EQ(joined(), "");
    app->callNetworkChangeClosure();
    pass(2100);
    EXPECT_EQ(joined(), "changed:2@app") << "a change after the event gives another";
}

// The platform's watch, counted: how often it was made and started.
struct WatchCounts {
    int made = 0;
    int started = 0;
};

class CountedWatch : public NetworkDetector {
public:
    explicit CountedWatch(WatchCounts& counts) : m_counts(counts) { ++m_counts.made; }
    bool start() override
    {
        ++m_counts.started;
        return true;
    }

private:
    WatchCounts& m_counts;
};

class WatchFactory : public ComponentFactory {
public:
    explicit WatchFactory(WatchCounts& counts) : m_counts(counts) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    NetworkDetector* createNetworkDetector(CorePlayer&) override { return new CountedWatch(m_counts); }

private:
    WatchCounts& m_counts;
};

// The first "networkChange" listener starts the player's watch, once, and
// the watch's notices reach the application through the player, coalesced.
TEST_F(NativeApplicationEventsApiTest, ANetworkChangeListenerStartsThePlayersWatchWhoseNoticesReachIt)
{
    WatchCounts counts;
    player->setComponentFactory(new WatchFactory(counts));
    core->setApplicationObject(app, app);
    listen("userIdle", listener("idle"));
    EXPECT_EQ(counts.made, 0) << "only a networkChange listener starts it";
    listen("networkChange", listener("changed"));
    listen("networkChange", listener("again"));
    EXPECT_EQ(counts.made, 1);
    EXPECT_EQ(counts.started, 1);
    player->onNetworkChanged();
    pass(1000);
    player->onNetworkChanged();
    pass(2100);
    EXPECT_EQ(joined(), "changed:2@app; again:2@app");
    core->setApplicationObject(nullptr);
    player->onNetworkChanged();
    pass(2100);
    EXPECT_EQ(joined(), "") << "no application object, nobody to tell";
    player->setComponentFactory(nullptr);
}

// Only "userIdle" listeners are counted, never below none; with none the
// check stops, and as the device tells no input time nobody hears
// "userIdle" either way.
TEST_F(NativeApplicationEventsApiTest, UserIdleListenersAreCountedNeverBelowNone)
{
    const Atom idle = listener("idle");
    const Atom present = listener("present");
    const struct {
        bool adds;
        const char* type;
        int32_t count;
    } steps[] = {
        {true, "userPresent", 0}, {true, "userIdle", 1},  {true, "userIdle", 2},  {false, "userIdle", 1},
        {false, "userIdle", 0},   {false, "userIdle", 0}, {false, "userIdle", 0}, {true, "userIdle", 1},
    };
    for (const auto& step : steps) {
        if (step.adds)
            listen(step.type, std::string(step.type) == "userIdle" ? idle : present);
        else
            remove(app->toAtom(), step.type, idle);
        EXPECT_EQ(app->presenceListeners(), step.count) << step.type;
    }
    pass(301000);
    pass(302000);
    EXPECT_EQ(joined(), "");
}

constexpr const char* kDescriptorForDefaults =
    "<application xmlns=\"http://ns.kelvane.com/vyr/application/2.7\"><id>a</id><fileTypes>"
    "<fileType><name>Notes</name><extension>txt</extension><contentType>text/plain</contentType></fileType>"
    "<fileType><name>Own</name><extension>vyr</extension><contentType>application/x-vyr</contentType></fileType>"
    "</fileTypes></application>";

// Where the player makes default applications, each operation checks the
// extension, lower-cased, against the descriptor's file types and refuses
// the runtime's own; the system then names none and takes no
// registration. Without a descriptor nothing is checked.
TEST_F(NativeApplicationEventsApiTest, TheDefaultApplicationOperationsCheckTheExtensionAndChangeNothing)
{
    const char* operations[] = {"getDefaultApplication", "isSetAsDefaultApplication", "setAsDefaultApplication",
                                "removeAsDefaultApplication"};
    const char* answers[] = {"null", "false", "undefined", "undefined"};
    for (size_t i = 0; i < std::size(operations); ++i)
        EXPECT_EQ(lookUp(operations[i], "doc"), answers[i]) << operations[i] << " without a descriptor";
    app->setApplicationDescriptor(
        hold(razuvez::XmlObject::fromText(toplevel, core->internCString(kDescriptorForDefaults))));
    const struct {
        const char* extension;
        bool refused;
    } cases[] = {{"txt", false}, {"TXT", false}, {"vyr", true}, {"doc", true}};
    for (size_t i = 0; i < std::size(operations); ++i) {
        for (const auto& c : cases) {
            const std::string outcome = lookUp(operations[i], c.extension);
            if (c.refused)
                EXPECT_EQ(outcome.rfind("ArgumentError: Error #2004", 0), 0u) << operations[i] << " " << c.extension;
            else
                EXPECT_EQ(outcome, answers[i]) << operations[i] << " " << c.extension;
        }
        const std::string none = asMovie([&] { return call(app->toAtom(), operations[i], {razuvez::nullObjectAtom}); });
        EXPECT_EQ(none.rfind("TypeError: Error #1009", 0), 0u) << operations[i];
    }
}

constexpr const char* kDescriptor =
    "<application xmlns=\"http://ns.kelvane.com/vyr/application/2.7\"><id>a</id><fileTypes>"
    "<fileType><name>Picture</name><extension>PNG</extension><contentType>image/png</contentType>"
    "<icon><image16x16>p16.png</image16x16><image32x32>p32.png</image32x32>"
    "<image128x128>p128.png</image128x128></icon></fileType>"
    "<fileType><name>Notes</name><extension>txt</extension><contentType>text/plain</contentType></fileType>"
    "</fileTypes></application>";

// The first file type whose extension, lower-cased, is the text given; the
// text itself is not lower-cased, and an icon size the type lacks is empty.
TEST_F(NativeApplicationEventsApiTest, TheDescriptorsFileTypesAreFoundByExtension)
{
    EXPECT_EQ(lookUp("getKnownExtensionName", "png").rfind("TypeError: Error #1009", 0), 0u) << "no descriptor yet";
    app->setApplicationDescriptor(hold(razuvez::XmlObject::fromText(toplevel, core->internCString(kDescriptor))));
    const struct {
        const char* method;
        const char* extension;
        const char* answer;
    } cases[] = {
        {"getKnownExtensionName", "png", "Picture"},
        {"getKnownExtensionContentType", "png", "image/png"},
        {"getKnownExtensionIcons", "png", "p16.png,p32.png,,p128.png"},
        {"getKnownExtensionName", "txt", "Notes"},
        {"getKnownExtensionIcons", "txt", ",,,"},
        {"getKnownExtensionName", "PNG", "ArgumentError: Error #2004"},
        {"getKnownExtensionContentType", "gif", "ArgumentError: Error #2004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookUp(c.method, c.extension), c.answer) << c.method << " " << c.extension;
    EXPECT_EQ(text(get(app->toAtom(), "applicationDescriptor")).substr(0, 12), "<application");
}

} // namespace
} // namespace coreplayer::api
