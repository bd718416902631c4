// Events on a three-level tree of sprites (root > a > b > c): the capture
// phase from the root down, the target, the bubbling phase back up, the
// two ways of stopping, and nested dispatches on one object.

#include <map>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerBroadcasts.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using EventFlowApiTest = EventApiFixture;
using FlowJournal = std::vector<std::string>;

enum class Act { kNothing, kStopPropagation, kStopImmediately };

struct Registration {
    const char* node;
    bool capture;
    const char* label;
    Act act = Act::kNothing;
};

struct FlowCase {
    const char* what;
    bool bubbles;
    std::vector<Registration> registrations;
    FlowJournal expected;
};

TEST_F(EventFlowApiTest, PhasesRunFromTheRootDownToTheTargetAndBackUpUntilStopped)
{
    const FlowCase cases[] = {
        {"a non-bubbling event: capture listeners root-most first, then the target's",
         false,
         {{"root", true, "R"}, {"a", true, "A"}, {"b", true, "B"}, {"c", true, "C capture"}, {"c", false, "C"},
          {"a", false, "A bubble"}},
         {"R:1@root", "A:1@a", "B:1@b", "C:2@c"}},
        {"a bubbling event comes back up",
         true,
         {{"b", false, "B"}, {"root", false, "R"}, {"a", true, "A"}, {"c", false, "C"}},
         {"A:1@a", "C:2@c", "B:3@b", "R:3@root"}},
        {"stopPropagation lets the object's other listeners run",
         true,
         {{"a", true, "A1", Act::kStopPropagation}, {"a", true, "A2"}, {"b", true, "B"}, {"c", false, "C"}},
         {"A1:1@a", "A2:1@a"}},
        {"stopImmediatePropagation ends at once",
         true,
         {{"a", true, "A1", Act::kStopImmediately}, {"a", true, "A2"}, {"c", false, "C"}},
         {"A1:1@a"}},
        {"stopped at the target, nothing bubbles",
         true,
         {{"c", false, "C1", Act::kStopPropagation}, {"c", false, "C2"}, {"b", false, "B"}},
         {"C1:2@c", "C2:2@c"}},
    };
    showTree();
    const std::map<std::string, SObject*> nodes{{"root", root}, {"a", a}, {"b", b}, {"c", c}};
    for (const FlowCase& flowCase : cases) {
        std::vector<std::pair<razuvez::Atom, razuvez::Atom>> added;
        for (const Registration& r : flowCase.registrations) {
            const Act act = r.act;
            const razuvez::Atom function = listener(r.label, [act](EventObject* event) {
                if (act == Act::kStopPropagation)
                    EventObject::stopPropagation(event, nullptr);
                else if (act == Act::kStopImmediately)
                    EventObject::stopImmediatePropagation(event, nullptr);
            });
            add(atomOf(nodes.at(r.node)), "ping", function, r.capture);
            added.emplace_back(atomOf(nodes.at(r.node)), function);
        }
        journal.clear();
        EXPECT_EQ(dispatch(atomOf(c), newEvent("ping", flowCase.bubbles)), "true") << flowCase.what;
        EXPECT_EQ(journal, flowCase.expected) << flowCase.what;
        for (size_t i = 0; i < added.size(); ++i)
            remove(added[i].first, "ping", added[i].second, flowCase.registrations[i].capture);
    }
}

TEST_F(EventFlowApiTest, WillTriggerSeesListenersOfAncestorsHasEventListenerOnlyItsOwn)
{
    showTree();
    add(atomOf(a), "ping", listener("A"));
    EXPECT_TRUE(has(atomOf(c), "willTrigger", "ping"));
    EXPECT_FALSE(has(atomOf(c), "hasEventListener", "ping"));
    EXPECT_FALSE(has(atomOf(root), "willTrigger", "ping")) << "the flow runs from the target up";
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping")), "true");
    EXPECT_TRUE(journal.empty()) << "a non-bubbling event reaches an ancestor's listener only in capture";
}

// Each nested dispatch on one object counts; past the player's limit the
// next raises 2094, which the enclosing dispatch reports, and the outer
// dispatches end normally.
TEST_F(EventFlowApiTest, NestedDispatchesOnOneObjectStopAtTheRecursionLimit)
{
    showTree();
    player->versions().maxCallDepth = 3;
    std::string console;
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    int32_t depth = 0;
    add(atomOf(c), "ping", listener("again", [&](EventObject*) {
            if (++depth < 6)
                call(atomOf(c), "dispatchEvent", {newEvent("ping")});
        }));
    const std::string answer = dispatch(atomOf(c), newEvent("ping"));
    core->setConsoleStream(nullptr);
    EXPECT_EQ(answer, "true");
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_NE(console.find("Error #2094"), std::string::npos) << console;
    journal.clear();
    depth = 5;
    dispatch(atomOf(c), newEvent("ping"));
    EXPECT_EQ(journal.size(), 1u) << "the depth went back down";
}

// What the player's pointer input and broadcasts reach through a node.
TEST_F(EventFlowApiTest, ANodesScriptObjectIsThePlayersReceiverOfItsEvents)
{
    showTree();
    ScriptEventReceiver* receiver = c->scriptObject();
    ASSERT_NE(receiver, nullptr);
    EXPECT_TRUE(receiver->onStage());
    EXPECT_EQ(receiver->toplevel(), toplevel);
    EXPECT_FALSE(receiver->hasListener(BroadcastType::Resize));
    add(atomOf(c), "resize", listener("C"));
    add(atomOf(b), "resize", listener("B"), true);
    EXPECT_TRUE(receiver->hasListener(BroadcastType::Resize));
    const RaisedError error = raised([&] { receiver->dispatchBroadcast(BroadcastEvent{BroadcastType::Resize}); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(journal, (FlowJournal{"C:2@c"})) << "a broadcast reaches its receiver alone";
}

TEST_F(EventFlowApiTest, NothingIsDispatchedWhileThePlayerAborts)
{
    showTree();
    add(atomOf(c), "ping", listener("C"));
    player->setAborting(true);
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping", false, true)), "true");
    player->setAborting(false);
    EXPECT_TRUE(journal.empty());
}

// A stand-in for the shell's application object: a keyboard event on the
// display list reaches its capture listeners before the root's and its own
// listeners after the last bubbling one; other events pass it by.
TEST_F(EventFlowApiTest, AKeyboardEventReachesTheApplicationFirstAndLast)
{
    showTree();
    const razuvez::Atom application = newDispatcher("app");
    core->setApplicationObject(razuvez::atomObject(application));
    for (const char* type : {"keyDown", "ping"}) {
        add(application, type, listener("app capture"), true);
        add(application, type, listener("app"));
        add(atomOf(root), type, listener("root capture"), true);
        add(atomOf(root), type, listener("root"));
        add(atomOf(c), type, listener("c"));
    }
    razuvez::VmObject* keyboardClass = toplevel->apiClass(classes::zephyl_events_KeyboardEvent);
    razuvez::Atom argv[4] = {keyboardClass->toAtom(), core->internCString("keyDown")->toAtom(), razuvez::trueAtom,
                             razuvez::falseAtom};
    const razuvez::Atom key = keyboardClass->construct(3, argv);
    EXPECT_EQ(dispatch(atomOf(c), key), "true");
    EXPECT_EQ(journal, (std::vector<std::string>{"app capture:1@app", "root capture:1@root", "c:2@c", "root:3@root",
                                                 "app:3@app"}));
    journal.clear();
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping", true)), "true");
    EXPECT_EQ(journal, (std::vector<std::string>{"root capture:1@root", "c:2@c", "root:3@root"}));
    core->setApplicationObject(nullptr);
}

using SandboxedFlowTest = SandboxedTreeFixture;

// The tree's movie comes from 127.0.0.1: an object that code of the same
// domain made shares its flow; one of 127.0.0.2's code keeps its events
// to itself, and its ancestors' capture listeners never see them either.
TEST_F(SandboxedFlowTest, AFlowEndsBelowTheFirstAncestorWhoseCodeSharesNoAccessBothWays)
{
    struct Case {
        const char* url;
        FlowJournal expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1/other.swf", {"root capture:1@root", "x:2@x", "c:3@c", "root:3@root"}},
        {"http://127.0.0.2/other.swf", {"x:2@x"}},
    };
    showTree();
    movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
    add(atomOf(root), "ping", listener("root capture"), true);
    add(atomOf(root), "ping", listener("root"));
    add(atomOf(c), "ping", listener("c"));
    for (const Case& each : cases) {
        SandboxedMovie other(sandbox(each.url));
        razuvez::VmObject* x = spriteUnderC(other, "x");
        add(x->toAtom(), "ping", listener("x"));
        journal.clear();
        EXPECT_EQ(dispatch(x->toAtom(), newEvent("ping", true)), "true") << each.url;
        EXPECT_EQ(journal, each.expected) << each.url;
    }
    EXPECT_TRUE(host.traces.empty()) << "a flow is built without violation reports";
}

// A render listener is registered for the sandbox of the code that added
// it, and keeps it: only an invalidation by code that shares access with it
// both ways brings it the render.
TEST_F(SandboxedFlowTest, RenderIsHeardAfterAnInvalidationByCodeOfTheRegisteringSandbox)
{
    showTree();
    SecurityContext* tree = sandbox("http://127.0.0.1/tree.swf");
    movie->setSecurityContext(tree);
    SandboxedMovie other(sandbox("http://127.0.0.2/other.swf"));
    {
        CodeContextScope scope(core, codeOf(other));
        add(atomOf(a), "render", listener("A"));
    }
    // Nothing else keeps the other movie's sandbox: the registration does.
    TVgc::GCWeakRef* kept = gc->weakRefFor(other.context);
    gc->collect(false);
    ASSERT_EQ(kept->peek(), other.context);
    const std::pair<SecurityContext*, FlowJournal> invalidations[] = {{tree, {}}, {other.context, {"A:2@a"}}};
    for (const auto& [by, expected] : invalidations) {
        journal.clear();
        SecurityContext* invalidator = by;
        const RaisedError error = raised([&] {
            player->broadcasts().invalidate(invalidator);
            player->broadcasts().broadcastRender();
        });
        EXPECT_FALSE(error.raised) << error.text;
        EXPECT_EQ(journal, expected);
    }
}

// The stage hears the events of every sandbox's objects: of those, only
// listeners whose code may reach the target's are called; its own events
// reach all of its listeners. The stage belongs to a third sandbox that
// lets both in, so that code of either may listen on it, and shares access
// both ways with the tree's, so that the tree's events reach it.
TEST_F(SandboxedFlowTest, TheStageCallsOnlyListenersWhoseCodeMayReachTheTarget)
{
    showTree();
    movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
    SandboxedMovie other(sandbox("http://127.0.0.2/other.swf"));
    SandboxedMovie owner(sandbox("http://127.0.0.3/owner.swf"));
    for (const char* url : {"http://127.0.0.1/tree.swf", "http://127.0.0.2/other.swf"})
        owner.context->addGrant(UrlResolution::fromString(url, nullptr), false);
    movie->securityContext()->addGrant(UrlResolution::fromString("http://127.0.0.3/owner.swf", nullptr), false);
    PlayerCodeContext* treeCode = core->movieScriptEnv(&movie->scriptSide())->codeContext();
    razuvez::VmObject* stage = hold(core->createStageObject(codeOf(owner), movie->displayList()));
    ASSERT_NE(stage, nullptr);
    names[stage] = "stage";
    {
        CodeContextScope scope(core, treeCode);
        add(stage->toAtom(), "ping", listener("tree's"));
    }
    {
        CodeContextScope scope(core, codeOf(other));
        add(stage->toAtom(), "ping", listener("other's"));
    }
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping", true)), "true");
    EXPECT_EQ(journal, (FlowJournal{"tree's:3@stage"}));
    journal.clear();
    EXPECT_EQ(dispatch(stage->toAtom(), newEvent("ping", true)), "true");
    EXPECT_EQ(journal, (FlowJournal{"tree's:2@stage", "other's:2@stage"}));
}

// A host of a native view is the last object of every flow through it; a
// keyboard event it takes does not reach the application object.
TEST_F(EventFlowApiTest, AFlowEndsAtAHostOfANativeView)
{
    showTree();
    static_cast<DisplayObjectObject*>(objectOf(b))->markInternalView();
    const razuvez::Atom application = newDispatcher("app");
    core->setApplicationObject(razuvez::atomObject(application));
    for (const char* type : {"keyDown", "ping"}) {
        add(application, type, listener("app"), true);
        add(atomOf(root), type, listener("root"), true);
        add(atomOf(b), type, listener("b"));
        add(atomOf(c), type, listener("c"));
    }
    EXPECT_EQ(dispatch(atomOf(c), newEvent("ping", true)), "true");
    EXPECT_EQ(journal, (FlowJournal{"c:2@c", "b:3@b"}));
    journal.clear();
    razuvez::VmObject* keyboardClass = toplevel->apiClass(classes::zephyl_events_KeyboardEvent);
    razuvez::Atom argv[4] = {keyboardClass->toAtom(), core->internCString("keyDown")->toAtom(), razuvez::trueAtom,
                             razuvez::falseAtom};
    EXPECT_EQ(dispatch(atomOf(c), keyboardClass->construct(3, argv)), "true");
    EXPECT_EQ(journal, (FlowJournal{"c:2@c", "b:3@b"}));
    core->setApplicationObject(nullptr);
}

} // namespace
} // namespace coreplayer::api
