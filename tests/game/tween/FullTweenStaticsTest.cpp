// FullTween's static functions: groups, delayed calls, queries, kills,
// pauses and the speed of both roots, on the virtual clock.

#include "api/ApiIndices.h"
#include "player/core/vm/CodeContextScope.h"
#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Calls FullTween's static functions the way game code does and checks the tweens they return, the
// option bags they were given and the journal. Several of these functions act on everything that
// is live and not on one target, so a test has to account for each tween it leaves running. Times
// are reached by stepping the virtual clock, and start times and kills are read from the tweens
// directly. Tests with display objects first enter the movie's code context, which must last as
// long as those objects are used.
class FullTweenStaticsTest : public TweenLibraryFixture {
protected:
    Atom statics(const char* function, std::initializer_list<Atom> arguments)
    {
        return tweenCall(kFullTween, function, arguments);
    }
    // Each element is an object of its own with x at 0, so the tweens of a group do not overwrite
    // one another.
    Atom targets(int count)
    {
        const Atom list = array({});
        for (int i = 0; i < count; ++i)
            call(list, "push", {plain({{"x", number(0)}})});
        return list;
    }
    Atom sprite()
    {
        razuvez::VmObject* spriteClass = toplevel->apiClass(coreplayer::api::classes::zephyl_display_Sprite);
        // Slot 0 is the receiver and is not counted as an argument, hence one slot with a count of
        // 0.
        Atom argv[1] = {spriteClass->toAtom()};
        return hold(razuvez::atomObject(spriteClass->construct(0, argv)))->toAtom();
    }
    Atom at(Atom list, uint32_t index) { return razuvez::atomObject(list)->getByIndex(index); }
    double length(Atom list) { return numberOf(list, "length"); }
};

TEST_F(FullTweenStaticsTest, AGroupStaggersItsStartsAndOnlyTheLastCallsTheGroupsCompletion)
{
    // The starts are the delay plus the stagger times the index: 1, 1.5 and 2, so the tweens end
    // at 1.5, 2 and 2.5. The last two arguments are the group's completion and its parameters.
    const Atom group = statics("allTo", {targets(3), number(0.5),
                                         plain({{"x", number(1)},
                                                {"delay", number(1)},
                                                {"onComplete", recorder()},
                                                {"onCompleteParams", array({number(1), number(2)})}}),
                                         number(0.5), recorder(), array({number(3)})});
    ASSERT_EQ(length(group), 3);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(numberOf(at(group, i), "startTime"), 1 + 0.5 * i);
    // At 1.6 just the first tween has ended, so its own completion with 1,2 is written once.
    frame(1600);
    EXPECT_EQ(journalText(), "1,2");
    frame(1000);
    // All three have ended by 2.6. Each wrote 1,2, and the last one then wrote the group's 3 after
    // its own.
    EXPECT_EQ(journalText(), "1,2,1,2,1,2,3");
}

TEST_F(FullTweenStaticsTest, AnEmptyGroupIsAnEmptyArrayAndNeverCompletes)
{
    // The group's completion is carried by its last tween. An empty list has none, so the callback
    // is not called, however long the clock runs.
    const Atom group = statics("allTo", {array({}), number(0.5), plain({}), number(0), recorder(), array({number(3)})});
    EXPECT_EQ(length(group), 0);
    frame(2000);
    EXPECT_EQ(journalText(), "");
}

TEST_F(FullTweenStaticsTest, WithoutAGroupCompletionTheLastTweenKeepsItsOwn)
{
    const Atom onComplete = recorder();
    const Atom group = statics("allTo", {targets(2), number(0.5), plain({{"onComplete", onComplete}})});
    // Compares the function found in the last tween's bag with the one passed in: without a group
    // completion nothing may replace it.
    EXPECT_EQ(get(get(at(group, 1), "vars"), "onComplete"), onComplete);
}

TEST_F(FullTweenStaticsTest, FromRendersTheStartAtOnceUnlessTheBagSaysOtherwise)
{
    const struct {
        const char* name;
        Atom immediateRender;
        double xAtCreation;
    } cases[] = {{"absent", razuvez::undefinedAtom, 10}, {"false", razuvez::falseAtom, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"x", number(0)}});
        const Atom vars = plain({{"x", number(10)}});
        // For the first row the key must be missing from the bag, since an absent key and a false
        // one are the two cases being told apart.
        if (c.immediateRender != razuvez::undefinedAtom)
            set(vars, "immediateRender", c.immediateRender);
        statics("from", {target, number(1), vars});
        EXPECT_DOUBLE_EQ(numberOf(target, "x"), c.xAtCreation);
        // from() writes this mark into the caller's own bag, so the same bag used later for
        // another tween would still carry it.
        EXPECT_EQ(field(vars, "runBackwards"), "true");
    }
}

TEST_F(FullTweenStaticsTest, FromToAndItsGroupShareOneFromBag)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom fromVars = plain({{"x", number(5)}, {"immediateRender", razuvez::trueAtom}});
    const Atom toVars = plain({{"x", number(10)}, {"ease", linear()}});
    statics("fromTo", {target, number(1), fromVars, toVars});
    // The from bag is stored in the caller's to bag by reference, not as a copy, so later changes
    // to either object are seen by the tween that holds them.
    EXPECT_EQ(get(toVars, "startAt"), fromVars);
    // immediateRender in the from bag puts x at 5 during the call, before any frame.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 5);

    const Atom sharedFrom = plain({{"x", number(5)}});
    const Atom group = statics("allFromTo", {targets(2), number(1), sharedFrom, plain({{"x", number(10)}})});
    // Both tweens of the group point to the same from object, so anything written into it for one
    // target is there for the other too.
    EXPECT_EQ(get(get(at(group, 0), "vars"), "startAt"), sharedFrom);
    EXPECT_EQ(get(get(at(group, 1), "vars"), "startAt"), sharedFrom);
}

TEST_F(FullTweenStaticsTest, ADelayedCallInFramesCountsFrames)
{
    statics("delayedCall", {number(2), recorder(), array({string("late")}), razuvez::trueAtom});
    // The last argument above counts the delay of 2 in frames. This long step is a single frame,
    // so the call is still waiting, and the 10 ms step that follows is the second.
    frame(5000);
    EXPECT_EQ(journalText(), "");
    frame(10);
    EXPECT_EQ(journalText(), "late");
}

TEST_F(FullTweenStaticsTest, QueriesListLiveTweensNewestFirst)
{
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    // overwrite 0 lets the tweens live side by side on one target. Without it, making a later one
    // could remove an earlier one from the answer.
    const Atom first = fullTween(target, 1, plain({{"x", number(1)}, {"overwrite", number(0)}}));
    const Atom second = fullTween(target, 1, plain({{"y", number(1)}, {"overwrite", number(0)}, {"delay", number(5)}}));
    const Atom killed = fullTween(target, 1, plain({{"y", number(1)}, {"overwrite", number(0)}}));
    run(killed, "kill", {});
    const Atom found = statics("getTweensOf", {target});
    // The killed tween is left out, although it was made last. The one still waiting for its delay
    // of 5 seconds counts as live and comes first, as the newer.
    ASSERT_EQ(length(found), 2);
    EXPECT_EQ(at(found, 0), second);
    EXPECT_EQ(at(found, 1), first);
    EXPECT_EQ(length(statics("getAllTweens", {})), 2);
    frame(500);
    // At this point the first tween is under way and answers for the target, as the second is
    // still in its delay.
    EXPECT_EQ(statics("isTweening", {target}), razuvez::trueAtom);
    EXPECT_EQ(statics("isTweening", {plain({})}), razuvez::falseAtom);
}

TEST_F(FullTweenStaticsTest, KillAllSelectsTweensAndDelayedCalls)
{
    // The three flags are complete, tweens and delayedCalls, followed by what is expected to be
    // killed. With both selections off, both kinds are killed, just as with both on. The last row
    // also completes what it kills, so x jumps to its end of 10.
    const struct {
        bool complete;
        bool tweens;
        bool delayedCalls;
        bool tweenKilled;
        bool callKilled;
    } cases[] = {
        {false, true, true, true, true},   {false, true, false, true, false},
        {false, false, true, false, true}, {false, false, false, true, true},
        {true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.complete << c.tweens << c.delayedCalls);
        const Atom target = plain({{"x", number(0)}});
        const Atom tween = fullTween(target, 1, plain({{"x", number(10)}, {"onComplete", recorder()}}));
        const Atom function = recorder();
        const Atom delayed = statics("delayedCall", {number(1), function});
        statics("killAll", {razuvez::booleanAtom(c.complete), razuvez::booleanAtom(c.tweens),
                            razuvez::booleanAtom(c.delayedCalls)});
        EXPECT_EQ(field(tween, "gc"), c.tweenKilled ? "true" : "false");
        EXPECT_EQ(field(delayed, "gc"), c.callKilled ? "true" : "false");
        if (c.complete)
            EXPECT_DOUBLE_EQ(numberOf(target, "x"), 10);
        // Clears what the row left alive, so that the next row starts without it.
        statics("killAll", {});
    }
}

TEST_F(FullTweenStaticsTest, TheGameKillsItsDelayedCallsWhenAWeaponScreenIsLeft)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = fullTween(target, 1, plain({{"x", number(10)}}));
    const Atom delayed = statics("delayedCall", {number(1), recorder(), array({string("late")})});
    statics("killAll", {razuvez::falseAtom, razuvez::trueAtom, razuvez::trueAtom});
    EXPECT_EQ(field(tween, "gc"), "true");
    EXPECT_EQ(field(delayed, "gc"), "true");
    // Longer than both the tween and the delay, so either of them would have shown its effect by
    // now if it had survived.
    frame(2000);
    EXPECT_EQ(journalText(), "");
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 0);
}

TEST_F(FullTweenStaticsTest, KillingAContainersChildTweensReachesGrandchildrenOnly)
{
    // Display objects belong to the movie's code.
    coreplayer::CodeContextScope movieCode(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    const Atom container = sprite();
    const Atom child = sprite();
    const Atom grandchild = sprite();
    run(container, "addChild", {child});
    run(child, "addChild", {grandchild});
    // The kill depends on these parent links, so the test stops here if the tree was not built as
    // intended.
    ASSERT_EQ(get(get(grandchild, "parent"), "parent"), container);
    const Atom own = fullTween(container, 1, plain({{"x", number(10)}}));
    const Atom inner = fullTween(grandchild, 1, plain({{"x", number(10)}}));
    statics("killChildTweensOf", {container});
    // Being the container does not count as being its child, so the container's own tween goes on,
    // while the one two levels down is killed.
    EXPECT_EQ(field(own, "gc"), "false");
    EXPECT_EQ(field(inner, "gc"), "true");
}

TEST_F(FullTweenStaticsTest, PausingAllHoldsEveryTweenUntilResumed)
{
    const Atom target = plain({{"x", number(0)}});
    fullTween(target, 1, plain({{"x", number(10)}, {"ease", linear()}}));
    frame(500);
    statics("pauseAll", {});
    // Running on would bring x to 8 in these 300 ms. It must still be at 5.
    frame(300);
    EXPECT_NEAR(numberOf(target, "x"), 5, 1e-6);
    statics("resumeAll", {});
    // The paused time is not made up for: 250 ms after resuming, the tween is at 0.75 and not past
    // its end.
    frame(250);
    EXPECT_NEAR(numberOf(target, "x"), 7.5, 1e-6);
}

TEST_F(FullTweenStaticsTest, TheGlobalTimeScaleIsOneBeforeAnyTweenAndHalvesEverySpeedWhenSetFirst)
{
    EXPECT_EQ(numberOf(definition(kFullTween), "globalTimeScale"), 1);
    set(definition(kFullTween), "globalTimeScale", number(0.5));
    // Setting the scale before any tween exists must leave the root timeline in place, for the new
    // speed is held there.
    EXPECT_TRUE(razuvez::isObjectAtom(get(definition(kBasicTween), "rootTimeline")));
    EXPECT_EQ(numberOf(definition(kFullTween), "globalTimeScale"), 0.5);
    const Atom target = plain({{"x", number(0)}});
    fullTween(target, 1, plain({{"x", number(10)}, {"ease", linear()}}));
    // At half speed one second of the clock is half a second of the tween, so x is 5.
    frame(1000);
    EXPECT_NEAR(numberOf(target, "x"), 5, 1e-6);
    set(definition(kFullTween), "globalTimeScale", number(1));
    frame(250);
    // The 250 ms at full speed are added to the half second already played: 0.75. If the whole
    // 1.25 seconds were counted at the new speed, the tween would be over and x at 10.
    EXPECT_NEAR(numberOf(target, "x"), 7.5, 1e-6) << "the position is kept at the change";
}

// The home screen's slideshow: a FullTween of a display object's transform
// matrix, the plug-in activated by the game itself.
TEST_F(FullTweenStaticsTest, TheHomeSlideshowMovesAMatrixLinearly)
{
    coreplayer::CodeContextScope movieCode(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
    // Must come before the tween is made. This plug-in is not among those that loading FullTween
    // activates, and without it transformMatrix would be an ordinary property name.
    tweenCall("com.glidekit.plugins::TweenPlugin", "activate",
              {array({definition("com.glidekit.plugins::TransformMatrixPlugin")})});
    const Atom slide = sprite();
    const Atom tween = statics("to", {slide, number(2), plain({{"transformMatrix", plain({{"x", number(-100)}})}, {"ease", linear()}})});
    // Halfway through 2 seconds with a linear ease, tx is half of -100.
    seek(tween, 1);
    EXPECT_DOUBLE_EQ(numberOf(get(get(slide, "transform"), "matrix"), "tx"), -50);
}

} // namespace
} // namespace vyr::game::test
