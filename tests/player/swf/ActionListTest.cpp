/*
 * Checks how script actions wait in lists and how contexts reserve and return their slots. The
 * list tests build a timeline for a movie of a chosen version, queue blocks for it and follow the
 * links from the head to see what was taken and in which order. Others move a movie between
 * frames, send clip events or ask for a frame's actions, then count what arrived in the player's
 * frame and init lists. The context tests stack contexts on a chain and pop them last in, first
 * out, watching the slots and the moment when dead objects are freed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/display/DisplayList.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/TagTestSupport.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer::test {
namespace {

// The script object through which a timeline answers for itself. Its context decides whether a
// block is accepted and its mask which clip events are dispatched; both are plain fields, so a
// test can change them between calls.
class ActionTestObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return context; }
    uint32_t handledEvents() const override { return handled; }
    SecurityContext* context = nullptr;
    uint32_t handled = 0;
};

class ActionTestClipActions : public ClipActionList {
public:
    bool runEvent(uint32_t event, int32_t, int32_t) override
    {
        ran.push_back(event);
        return true;
    }
    // Compares addresses and not contents, so a test picks the load block by pointing loadBytes at
    // it. While loadBytes is null, a block without bytes would match as well, so it is set before
    // use.
    bool isLoadOrUnload(const ActionBlock& block) const override { return block.actions == loadBytes; }
    uint32_t eventMask() const override { return 0; }
    const uint8_t* loadBytes = nullptr;
    std::vector<uint32_t> ran;
};

class ActionListTest : public TagFixture {
protected:
    SecurityContext* newContext(int32_t version)
    {
        return hold(new (gc, SecurityContext::kAllocFlags) SecurityContext(nullptr, UrlResolution(), version, false, false, nullptr, nullptr));
    }
    // A timeline of a movie of the version, with a script object.
    ScriptThread* timeline(int32_t version, ActionTestObject* object)
    {
        ScriptPlayer* movie = arrive("movie version " + std::to_string(version) + "\nframe\n");
        ScriptThread* thread = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptThread);
        thread->attachToMovie(movie);
        thread->setScriptObject(object);
        return thread;
    }
    ActionList* newList() { return hold(ActionList::create(gc)); }
    // With the default index the block stands for bytes to run. Null bytes with an index such as 2
    // queue a call of the handler with that number instead.
    void queue(ActionList* list, ScriptThread* target, const uint8_t* bytes, int32_t eventIndex = ActionBlock::kRunActions)
    {
        ActionList::Queued what;
        what.target = target;
        what.actions = bytes;
        what.eventIndex = eventIndex;
        list->queueActions(*host, what);
    }
    // Follows the next links from the head, so a block lost by a wrong link shows up as a missing
    // entry.
    static std::vector<const uint8_t*> bytesOf(const ActionList* list)
    {
        std::vector<const uint8_t*> out;
        for (const ActionBlock* b = list->head(); b; b = b->next)
            out.push_back(b->actions);
        return out;
    }

    ActionTestObject object;
    // The tests tell blocks apart by the addresses of these elements, not by their values. A block
    // keeps the pointer it was given, so the array has to outlive the lists that refer to it.
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
};

TEST_F(ActionListTest, MovedBlocksKeepTheirOrderAndKeepHeadLeavesTheHead)
{
    object.context = newContext(8);
    ScriptThread* a = timeline(8, &object);
    ScriptThread* b = timeline(8, &object);
    for (const bool keepHead : {false, true}) {
        ActionList* from = newList();
        ActionList* to = newList();
        queue(from, a, &bytes[0]);
        queue(from, b, &bytes[1]);
        queue(from, a, &bytes[2]);
        queue(from, a, &bytes[3]);
        // The list holds a0, b1, a2, a3. Moving the blocks of a leaves b1 and hands over 0, 2, 3
        // in that order; with keepHead set, block 0 stays although it belongs to a, and only 2 and
        // 3 move.
        from->moveBlocksOf(a, *to, keepHead);
        if (keepHead) {
            EXPECT_EQ(bytesOf(from), (std::vector<const uint8_t*>{&bytes[0], &bytes[1]}));
            EXPECT_EQ(bytesOf(to), (std::vector<const uint8_t*>{&bytes[2], &bytes[3]}));
        } else {
            EXPECT_EQ(bytesOf(from), (std::vector<const uint8_t*>{&bytes[1]}));
            EXPECT_EQ(bytesOf(to), (std::vector<const uint8_t*>{&bytes[0], &bytes[2], &bytes[3]}));
        }
        // Both cases take away the old tail, block 3, so the tail must step back to block 1. A
        // stale tail would hang the next queued block on the other list.
        EXPECT_EQ(from->tail()->actions, &bytes[1]);
    }
}

TEST_F(ActionListTest, PrependedBlocksComeFirstAndTheOtherListEmpties)
{
    object.context = newContext(8);
    ScriptThread* a = timeline(8, &object);
    ActionList* frame = newList();
    ActionList* early = newList();
    queue(frame, a, &bytes[0]);
    queue(early, a, &bytes[1]);
    queue(early, a, &bytes[2]);
    frame->prependList(*early);
    EXPECT_EQ(bytesOf(frame), (std::vector<const uint8_t*>{&bytes[1], &bytes[2], &bytes[0]}));
    // Both ends must be cleared, or the emptied list would still reach blocks that now belong to
    // the frame list.
    EXPECT_EQ(early->head(), nullptr);
    EXPECT_EQ(early->tail(), nullptr);
}

TEST_F(ActionListTest, BlocksWithoutAContextOrOldHandlerCallsAreDropped)
{
    ActionList* list = newList();
    ActionTestObject bare;
    // This script object has no context, and the null target below leaves no object to take one
    // from, so neither block has anything to run under.
    queue(list, timeline(8, &bare), bytes);
    queue(list, nullptr, bytes);
    object.context = newContext(8);
    // A handler call is dropped for a version 5 movie and taken for version 6. The context has
    // version 8 both times, so it is the target's movie that decides.
    queue(list, timeline(5, &object), nullptr, 2);
    EXPECT_EQ(list->count(), 0);
    queue(list, timeline(6, &object), nullptr, 2);
    EXPECT_EQ(list->count(), 1);
    list->setClosed(true);
    queue(list, timeline(6, &object), bytes);
    EXPECT_EQ(list->count(), 1) << "a closed list takes nothing";
}

TEST_F(ActionListTest, HiddenContextGivesWayToTheCurrentOneOfTheSameDomain)
{
    struct CurrentContextHost : RecordingTagHost {
        using RecordingTagHost::RecordingTagHost;
        SecurityContext* currentSecurityContext() const override { return current; }
        SecurityContext* current = nullptr;
    };
    // The plain pointer is kept to set the current context later, while the fixture's host owns
    // the object. The swap comes before any queueing, because queue() passes the fixture's host
    // along.
    auto* contextHost = new CurrentContextHost(player);
    host.reset(contextHost);
    SecurityContext* source = newContext(8);
    SecurityContext* clone = newContext(8);
    // Being a clone is what hides a context. The current one has version 7, is a different object
    // from source and clone, and is the one the block must end up with; contextHidden records that
    // the exchange took place.
    clone->makeCloneOf(source);
    contextHost->current = newContext(7);
    object.context = clone;
    ActionList* list = newList();
    queue(list, timeline(8, &object), bytes);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->head()->context, contextHost->current);
    EXPECT_TRUE(list->head()->contextHidden);
}

TEST_F(ActionListTest, NeutralisingKeepsLoadAndUnloadOfTimelinesWithClipActions)
{
    object.context = newContext(8);
    ActionTestClipActions clipActions;
    clipActions.loadBytes = &bytes[4];
    struct Case {
        bool withClipActions;
        bool keepLoadUnload;
        std::vector<bool> neutralized;
    } cases[] = {
        {true, true, {true, false, false, true}},
        {false, true, {false, false, false, false}},
        {true, false, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        ScriptThread* thread = timeline(8, &object);
        thread->setClipActions(c.withClipActions ? &clipActions : nullptr);
        ActionList* list = newList();
        queue(list, thread, &bytes[0]);
        queue(list, thread, nullptr, 2);
        queue(list, thread, &bytes[4]);
        queue(list, thread, nullptr, 5);
        list->neutralizeBlocksOf(thread, c.keepLoadUnload);
        std::vector<bool> neutralized;
        for (const ActionBlock* b = list->head(); b; b = b->next)
            neutralized.push_back(b->neutralized());
        EXPECT_EQ(neutralized, c.neutralized) << (c.withClipActions ? "clip actions" : "none") << (c.keepLoadUnload ? ", keeping" : "");
        EXPECT_EQ(list->count(), 4) << "neutralised blocks stay";
    }
}

TEST_F(ActionListTest, DoActionIsNotQueuedWhileSeekingAndDoInitActionOncePerSprite)
{
    object.context = newContext(8);
    // Frame 0 holds the sprite, its init action and one action, frame 1 holds another action, and
    // frame 2 is empty.
    ScriptPlayer* movie = arrive("movie version 8\nsprite 2\n  frame\nend\ndo_init_action 2 hex:0700\ndo_action hex:0600\nframe\n"
                                 "do_action hex:0600\nframe\nframe\n");
    movie->setScriptObject(&object);
    movie->setDisplayList(hold(DisplayList::create(player)));
    movie->setLevel(1);
    // The jump passes frames 0 and 1 on its way, which skips their actions but still queues the
    // init action.
    movie->gotoFrame(2);
    EXPECT_EQ(host->player()->actionLists().frame->count(), 0) << "frames 0 and 1 ran as seeking";
    EXPECT_EQ(host->player()->actionLists().init->count(), 1);
    // Going back makes frame 0 the target, so its action is queued this time, and the step to
    // frame 1 adds the second. The init action is met again but not queued again for the same
    // sprite.
    movie->gotoFrame(0);
    movie->gotoFrame(1);
    EXPECT_EQ(host->player()->actionLists().init->count(), 1) << "once per sprite";
    EXPECT_EQ(host->player()->actionLists().frame->count(), 2) << "frame 0 as the target of the goto back, frame 1 stepped to";
}

TEST_F(ActionListTest, ClipEventsHoldBackRepeatsUntilTheNextEnterFrame)
{
    object.context = newContext(8);
    object.handled = ClipEvents::kData | ClipEvents::kPress;
    ScriptThread* thread = timeline(8, &object);
    EXPECT_TRUE(thread->handleClipEvent(ClipEvents::kData, 0, false, 0, nullptr));
    EXPECT_FALSE(thread->handleClipEvent(ClipEvents::kData, 0, false, 0, nullptr)) << "a second Data waits";
    EXPECT_TRUE(thread->handleClipEvent(ClipEvents::kPress, 0, false, 0, nullptr));
    EXPECT_TRUE(thread->handleClipEvent(ClipEvents::kPress, 0, false, 0, nullptr)) << "a second Press is dispatched";
    // EnterFrame is not in the handled mask, so it adds no block of its own, yet it lifts the hold
    // on Data. That makes four blocks: Data, Press, Press, Data, with the first Data at the head.
    thread->handleClipEvent(ClipEvents::kEnterFrame, 0, false, 0, nullptr);
    EXPECT_TRUE(thread->handleClipEvent(ClipEvents::kData, 0, false, 0, nullptr));
    ASSERT_EQ(host->player()->actionLists().frame->count(), 4);
    EXPECT_EQ(host->player()->actionLists().frame->head()->eventIndex, 8);
}

TEST_F(ActionListTest, StateLabelsAndClipEventNumbers)
{
    struct Label {
        int32_t number;
        bool up;
        // Number 16 appears with both values of up because its label depends on it: "_up" when
        // set, "_over" when not. 9 and 17 lie just outside the labelled numbers 10 to 16 and give
        // null.
        const char* label;
    } labels[] = {{10, false, "_down"}, {15, false, "_down"}, {11, false, "_over"}, {13, true, "_over"}, {12, false, "_up"},
                  {14, false, "_up"},   {16, true, "_up"},    {16, false, "_over"}, {9, false, nullptr}, {17, false, nullptr}};
    for (const Label& l : labels) {
        const char* got = ClipEvents::stateLabel(l.number, l.up);
        EXPECT_STREQ(got ? got : "(none)", l.label ? l.label : "(none)") << l.number << (l.up ? " up" : "");
    }
    // The valid numbers are not one unbroken range: 17 is refused although 16 and 18 are accepted.
    const std::pair<int32_t, bool> numbers[] = {{0, true}, {16, true}, {17, false}, {18, true}, {19, false}, {-1, false}};
    for (const auto& [n, expected] : numbers)
        EXPECT_EQ(ClipEvents::isClipEventNumber(n), expected) << n;
}

} // namespace
} // namespace coreplayer::test

#include "player/swf/ActionContext.h"
#include "vm/gc/CollectorStress.h"

namespace coreplayer::test {
namespace {

// Counts over the whole process, so a test sets it to zero before it makes its garbage.
int g_contextTestDestroyed = 0;

class ContextTestCounted : public TVgc::RCObject {
public:
    ~ContextTestCounted() override { ++g_contextTestDestroyed; }
};

// Counted objects that nothing refers to, their addresses hidden from the
// stack scan.
[[gnu::noinline]] void makeUnreferencedCounted(TVgc::GC* gc, int n)
{
    // The new pointers exist only in this function's frame. If it were inlined, they could linger
    // in the caller's frame, where the scan would take them for references.
    for (int i = 0; i < n; ++i)
        new (gc) ContextTestCounted;
}

class ActionContextTest : public TagFixture {};

TEST_F(ActionContextTest, SlotsAreReservedAndReleasedInOrder)
{
    ActionContextChain chain(gc);
    // The outer context takes argument slots 0 to 2 and the inner one 3 and 4, hence the indices 0
    // and 3 below. Popping the inner brings the used count from 5 to 3, popping the outer brings
    // it to 0 and returns its four registers too.
    auto* outer = new (gc, ActionContext::kAllocFlags) ActionContext(chain, 3);
    chain.push(outer);
    outer->takeRegisters(4);
    auto* inner = new (gc, ActionContext::kAllocFlags) ActionContext(chain, 2);
    chain.push(inner);
    EXPECT_EQ(outer->argumentIndex(), 0);
    EXPECT_EQ(inner->argumentIndex(), 3);
    EXPECT_EQ(inner->previous(), outer);
    EXPECT_EQ(chain.depth(), 2);
    chain.arguments().at(4) = ScriptAtom::fromInt(9);
    chain.pop(false);
    EXPECT_EQ(chain.arguments().used(), 3);
    EXPECT_EQ(chain.current(), outer);
    chain.arguments().release(10);
    EXPECT_EQ(chain.arguments().used(), 3) << "releasing more than is used changes nothing";
    chain.pop(false);
    EXPECT_EQ(chain.arguments().used(), 0);
    EXPECT_EQ(chain.registers().used(), 0);
    EXPECT_EQ(chain.depth(), 0);
    EXPECT_EQ(chain.arguments().reserve(2), 0);
    EXPECT_EQ(chain.arguments().at(1).bits, ScriptAtom::kUndefined) << "a released slot holds undefined again";
}

TEST_F(ActionContextTest, OnlyTheLastPopReapsZeroCountObjects)
{
    SKIP_UNDER_COLLECTOR_STRESS("counts the objects a reap frees");
    ActionContextChain chain(gc);
    chain.push(new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0));
    chain.push(new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0));
    g_contextTestDestroyed = 0;
    makeUnreferencedCounted(gc, 200);
    // Two contexts are on the chain, so one remains after this pop and the garbage has to wait.
    chain.pop(false);
    EXPECT_EQ(g_contextTestDestroyed, 0) << "an inner context";
    chain.push(new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0));
    chain.pop(true);
    // This pop empties the chain, but true is passed for the gate, so even the last pop frees
    // nothing. The next push and pop reach the empty chain with false, and then the reap runs.
    chain.pop(true);
    EXPECT_EQ(g_contextTestDestroyed, 0) << "the debugger's gate is held";
    chain.push(new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0));
    chain.pop(false);
    // A lower bound and not 200: a scan that treats stack words as possible pointers may keep some
    // objects alive by chance.
    EXPECT_GT(g_contextTestDestroyed, 100);
}

TEST_F(ActionListTest, AFramesActionsAreQueuedWithoutGoingThere)
{
    // Frame 0 has one action, frame 1 has two and frame 2 has none. Asking for frames 1, 2 and 0
    // therefore brings the list to 2, 2 and 3 blocks.
    ScriptPlayer* movie = arrive("movie version 8\ndo_action hex:0600\nframe\ndo_action hex:0700\ndo_action hex:0800\nframe\nframe\n");
    // The blocks are queued without a target that could supply a context, so the movie itself is
    // given one.
    movie->setSecurityContext(newContext(8));
    CorePlayer* core = host->player();
    ActionList* frameList = core->actionLists().frame;
    const int32_t frameBefore = movie->currentFrame();
    ASSERT_TRUE(core->queueFrameActions(movie, 1));
    ASSERT_EQ(frameList->count(), 2);
    EXPECT_EQ(frameList->head()->actions[0], 0x07);
    EXPECT_EQ(frameList->tail()->actions[0], 0x08);
    EXPECT_EQ(frameList->head()->target, nullptr) << "no target";
    EXPECT_EQ(movie->currentFrame(), frameBefore) << "the movie stays where it is";
    EXPECT_TRUE(core->queueFrameActions(movie, 2)) << "a frame without actions";
    EXPECT_TRUE(core->queueFrameActions(movie, 0));
    EXPECT_EQ(frameList->count(), 3);
    EXPECT_FALSE(core->queueFrameActions(movie, 4)) << "past the last frame";
    EXPECT_FALSE(core->queueFrameActions(movie, -1));
    EXPECT_FALSE(core->queueFrameActions(nullptr, 0));
    EXPECT_EQ(frameList->count(), 3);
}

} // namespace
} // namespace coreplayer::test
