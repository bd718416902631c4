/*
 * Drives the player's queue of constructions and frame scripts with a small tree of fake timeline
 * nodes, and compares the order in which work reaches them. The nodes append lines to one shared
 * log, so a test queues them out of order, calls executeQueuedActions and checks the result as a
 * list. Callbacks on the nodes let a test act in the middle of a pass: queue more work, raise an
 * error, start a nested run or have a node collected. The tests that loop over cases clear the log
 * and reset the node flags themselves, because the fixture's nodes live through the whole test.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SpanJournal.h"
#include "TestDisplayNode.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/VmObject.h"

namespace coreplayer {
namespace {

using QueueLog = std::vector<std::string>;

// A timeline node that writes the script work done for it; once made, it
// is its own script object.
class QueueNode : public TestDisplayNode, public ScriptEventReceiver {
public:
    // A child appends itself to its parent's list, so the order in which nodes are built is the
    // child order the queue sees. Nothing takes it out of the list again, so a node with a parent
    // has to live as long as that parent is walked.
    QueueNode(QueueLog& log, std::string name, QueueNode* parent = nullptr) : log(log), name(std::move(name)), up(parent)
    {
        if (up)
            up->children.push_back(this);
    }
    DisplayNode* parent() const override { return up; }
    bool isMovieRoot() const override { return movieRoot; }
    // Null until constructScriptObject has finished. The const_cast is needed because the getter
    // is const while the receiver it hands out is not.
    ScriptEventReceiver* scriptObject() const override { return made ? const_cast<QueueNode*>(this) : nullptr; }
    int32_t childCount() const override
    {
        // exchange empties the hook before calling it, so it runs once even if it leads back into
        // childCount. The count is taken after the hook, so it reflects what the hook did to the
        // list.
        if (onWalk)
            std::exchange(onWalk, nullptr)();
        return static_cast<int32_t>(children.size());
    }
    bool collectedNow() const override { return collected; }
    DisplayNode* childAt(int32_t index) const override { return children[static_cast<size_t>(index)]; }
    bool createdByScript() const override { return byScript; }
    bool instanceName(std::string& out) const override
    {
        // The name is written even for an unnamed node; only the result says whether it counts.
        out = name;
        return named;
    }
    bool instanceNameGenerated() const override { return generatedName; }
    bool constructScriptObject() override
    {
        // The line is logged before the callback and made is set after it, so a callback that
        // raises an error leaves a trace in the log but no script object.
        log.push_back("construct " + name);
        if (onConstruct)
            onConstruct();
        made = true;
        return true;
    }
    void bindToParentProperty() override { log.push_back("bind " + name); }
    bool hasFrameScriptForCurrentFrame() const override { return frameScript; }
    void runFrameScript() override
    {
        log.push_back("script " + name);
        if (onScript)
            onScript();
    }

    bool hasListener(BroadcastType) const override { return listens; }
    void dispatchBroadcast(const BroadcastEvent& event) override
    {
        log.push_back(name + (event.type == BroadcastType::ExitFrame ? " exitFrame" : " frameConstructed"));
    }

    // The node only refers to the log, which therefore has to outlive it.
    QueueLog& log;
    std::string name;
    QueueNode* up;
    std::vector<QueueNode*> children;
    bool made = false;
    bool byScript = false;
    bool named = false;
    bool generatedName = false;
    bool movieRoot = false;
    bool frameScript = false;
    bool listens = false;
    bool collected = false;
    std::function<void()> onConstruct;
    // Runs at the first look at the children, as a collection set off by
    // making the child list would.
    mutable std::function<void()> onWalk;
    std::function<void()> onScript;
};

class QueuedActionsTest : public PlayerVmCoreFixture {
protected:
    QueuedActions& queue() { return player->queuedActions(); }
    // Throws an Error object built from one argument: argv[0] is the receiver slot, here null, and
    // the count of 1 covers only the message.
    void raiseError()
    {
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("no class")->toAtom()};
        core->throwValue(toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->construct(1, argv));
    }

    // Declaration order matters here. The log comes first because the nodes hold a reference to
    // it, and parents come before children because a child's constructor writes to its parent's
    // list. The tree order is thus stage, root, a, a1, b.
    QueueLog log;
    QueueNode stage{log, "stage"};
    QueueNode root{log, "root", &stage};
    QueueNode a{log, "a", &root};
    QueueNode a1{log, "a1", &a};
    QueueNode b{log, "b", &root};
};

TEST_F(QueuedActionsTest, ConstructionsThenFrameScriptsBothInTreeOrder)
{
    stage.made = true;
    stage.listens = true;
    // The stage listens to both broadcasts so that the log also shows where they fall: one between
    // the constructions and the frame scripts, one after the scripts.
    player->broadcasts().registry(BroadcastType::FrameConstructed).add(&stage);
    player->broadcasts().registry(BroadcastType::ExitFrame).add(&stage);
    // Queued as b, a1, root, a but expected as root, a, a1, b: a parent before its children, and
    // siblings in list order.
    for (QueueNode* node : {&b, &a1, &root, &a})
        queue().queueConstruction(node);
    a.frameScript = true;
    b.frameScript = true;
    // a1 is queued below as well, but with no script for its frame it leaves no line. It must
    // still leave the queue, which the pending count of 0 checks.
    a1.frameScript = false;
    for (QueueNode* node : {&b, &a1, &a})
        queue().queueFrameScript(node);
    queue().executeQueuedActions();
    EXPECT_EQ(log, (QueueLog{"construct root", "construct a", "construct a1", "construct b", "stage frameConstructed",
                             "script a", "script b", "stage exitFrame"}));
    EXPECT_EQ(queue().pendingConstructions(), 0);
    EXPECT_EQ(queue().pendingFrameScripts(), 0);
}

TEST_F(QueuedActionsTest, ANodeMadeByScriptStartsItsOwnOrder)
{
    struct Case {
        bool byScript;
        QueueLog order;
    };
    // As a plain child of root, b comes after a and a1 although it was queued first. Made by
    // script, it no longer takes its place from root and comes out ahead of them.
    const Case cases[] = {{false, {"construct a", "construct a1", "construct b"}},
                          {true, {"construct b", "construct a", "construct a1"}}};
    for (const Case& c : cases) {
        b.byScript = c.byScript;
        for (QueueNode* node : {&a, &a1, &b})
            node->made = false;
        log.clear();
        for (QueueNode* node : {&b, &a1, &a})
            queue().queueConstruction(node);
        queue().executeQueuedActions();
        EXPECT_EQ(log, c.order) << c.byScript;
    }
}

// Two nodes made by script, each its own order root; walking the first one's
// children sets off a collection that frees the second, which only the
// queue named. The walk must not visit it.
TEST_F(QueuedActionsTest, AnOrderRootFreedByACollectionMidWalkIsNotVisited)
{
    // On the heap, because the hook on a deletes it in the middle of the pass.
    auto* orphan = new QueueNode(log, "orphan");
    orphan->byScript = true;
    a.byScript = true;
    a.onWalk = [&] {
        // The order is essential: the flag lets the player recognise the node as collected, the
        // call makes the player forget it, and only then may its memory go.
        orphan->collected = true;
        player->forgetCollectedDisplayObjects();
        delete orphan;
    };
    queue().queueConstruction(&a);
    queue().queueConstruction(orphan);
    queue().executeQueuedActions();
    EXPECT_EQ(log, (QueueLog{"construct a"}));
}

// A node made by script and run first goes in a collection set off while a
// later node is worked: the pass still works every node after it, in
// constructions and in frame scripts alike.
TEST_F(QueuedActionsTest, ANodeCollectedBehindThePassLeavesTheNodesAfterItToRun)
{
    struct Case {
        bool frameScripts;
        QueueLog order;
    };
    const Case cases[] = {{false, {"construct orphan", "construct a", "construct b"}},
                          {true, {"script orphan", "script a", "script b"}}};
    for (const Case& c : cases) {
        // Collection is only simulated by the flag here; the node itself stays valid until the end
        // of the round.
        QueueNode orphan{log, "orphan"};
        orphan.byScript = true;
        const auto collectTheOrphan = [&] {
            orphan.collected = true;
            player->forgetCollectedDisplayObjects();
        };
        root.made = true;
        for (QueueNode* node : {&orphan, &a, &b}) {
            node->made = c.frameScripts;
            node->frameScript = c.frameScripts;
            if (c.frameScripts)
                queue().queueFrameScript(node);
            else
                queue().queueConstruction(node);
        }
        // The lambda refers to this round's orphan, so each round sets both hooks, one to the new
        // lambda and the other to empty. Spelling out std::function gives the two branches of the
        // conditional a common type.
        a.onConstruct = c.frameScripts ? std::function<void()>() : collectTheOrphan;
        a.onScript = c.frameScripts ? collectTheOrphan : std::function<void()>();
        log.clear();
        queue().executeQueuedActions();
        EXPECT_EQ(log, c.order) << c.frameScripts;
    }
}

TEST_F(QueuedActionsTest, AFailedConstructionIsReportedAndTheQueueGoesOn)
{
    // The error leaves constructScriptObject between its log line and the setting of made. It has
    // to be handled per node for b to get its turn.
    a.onConstruct = [&] { raiseError(); };
    queue().queueConstruction(&a);
    queue().queueConstruction(&b);
    queue().executeQueuedActions();
    EXPECT_EQ(log, (QueueLog{"construct a", "construct b"}));
    EXPECT_FALSE(a.made) << "no script object after the error";
    EXPECT_TRUE(b.made);
}

// Binding takes four conditions: the parent has its script object, the node has a name, the name
// was not generated, and the node is not a movie's root. The first case meets them all and each of
// the others breaks exactly one.
TEST_F(QueuedActionsTest, ANamedChildBecomesItsParentsProperty)
{
    struct Case {
        bool parentMade;
        bool named;
        bool generated;
        bool movieRoot;
        bool bound;
    };
    // A movie's root ("root1") sits on the stage's or a loader's object.
    const Case cases[] = {{true, true, false, false, true}, {true, true, true, false, false},
                          {true, false, false, false, false}, {false, true, false, false, false},
                          {true, true, false, true, false}};
    for (const Case& c : cases) {
        root.made = c.parentMade;
        a.made = false;
        a.named = c.named;
        a.generatedName = c.generated;
        a.movieRoot = c.movieRoot;
        log.clear();
        queue().queueConstruction(&a);
        queue().executeQueuedActions();
        // Counting the lines, instead of looking for one, also catches a node bound twice.
        EXPECT_EQ(std::count(log.begin(), log.end(), "bind a"), c.bound ? 1 : 0)
            << c.parentMade << " " << c.named << " " << c.generated << " " << c.movieRoot;
    }
    a.movieRoot = false;
}

TEST_F(QueuedActionsTest, ScriptsPlacingObjectsHaveThemMadeAtOnce)
{
    a.made = true;
    a.frameScript = true;
    // By the time a's script runs, the constructions of this pass are over, so b has to be made by
    // the same executeQueuedActions call without waiting for the next.
    a.onScript = [&] { queue().queueConstruction(&b); };
    queue().queueFrameScript(&a);
    queue().executeQueuedActions();
    EXPECT_EQ(log, (QueueLog{"script a", "construct b"}));
}

// A goto inside the pass runs the new frame's work at once (SWF 10 on);
// the outer pass then goes on with the clips it had left.
TEST_F(QueuedActionsTest, ARunInsideTheRunLeavesTheOuterRunsClipsToIt)
{
    for (QueueNode* node : {&a, &a1, &b}) {
        node->made = true;
        node->frameScript = true;
    }
    // The nested run starts while b still waits in the outer one. b must appear exactly once, so
    // neither run may lose it or repeat it.
    a.onScript = [&] {
        queue().queueFrameScript(&a1);
        queue().executeQueuedActions();
    };
    queue().queueFrameScript(&a);
    queue().queueFrameScript(&b);
    queue().executeQueuedActions();
    EXPECT_EQ(log, (QueueLog{"script a", "script a1", "script b"}));
}

TEST_F(QueuedActionsTest, NothingRunsAfterAVerifyError)
{
    razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("bad code")->toAtom()};
    razuvez::Atom error = toplevel->builtinClass(razuvez::Toplevel::kVerifyErrorClass)->construct(1, argv);
    core->reportUncaughtError(razuvez::ExceptionRecord::create(core, error), toplevel);
    // Checks the precondition, so that a failure further down points at the queue and not at the
    // error report.
    ASSERT_TRUE(core->verifyErrorSeen());
    queue().queueConstruction(&a);
    queue().executeQueuedActions();
    EXPECT_TRUE(log.empty());
}

TEST_F(QueuedActionsTest, TheFramesScriptWorkIsTimedEvenWhenNothingRuns)
{
    SpanJournal telemetry;
    gc->setTelemetry(&telemetry);
    queue().queueConstruction(&a);
    queue().executeQueuedActions();
    // The frame-constructed broadcast is not timed; labels and exit frame are, inside the whole.
    EXPECT_EQ(telemetry.spans, (std::vector<std::string>{".player.framelabel", ".player.exitframe", ".as.actions"}));
    razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("bad code")->toAtom()};
    razuvez::Atom error = toplevel->builtinClass(razuvez::Toplevel::kVerifyErrorClass)->construct(1, argv);
    core->reportUncaughtError(razuvez::ExceptionRecord::create(core, error), toplevel);
    // After the error the run stops before labels and exit frame, yet it still has to close the
    // span around the whole, which the openSpans check confirms.
    telemetry.spans.clear();
    queue().executeQueuedActions();
    EXPECT_EQ(telemetry.spans, std::vector<std::string>{".as.actions"});
    EXPECT_EQ(telemetry.openSpans(), 0);
    // The journal is a local of this test, so the collector must let go of it before it is
    // destroyed.
    gc->setTelemetry(nullptr);
}

} // namespace
} // namespace coreplayer
