// Events on a three-level tree of sprites (root > a > b > c): the capture
// phase from the root down, the target, the bubbling phase back up, the
// two ways of stopping, and nested dispatches on one object.

#include <map>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "tests/api/EventTestSupport.h"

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
    player->setMaxCallDepth(3);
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

} // namespace
} // namespace coreplayer::api
