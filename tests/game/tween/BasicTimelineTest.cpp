// BasicTimeline: placing children, labels, durations, rendering and the
// weapon clips' sequences, on the virtual clock.

#include <cmath>

#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Builds timelines and child tweens inside the VM, moves them either by rendering at a chosen time
// or by stepping the virtual clock, and reads the results back as start times, labels, target
// values, journal text and the gc flag. A child gets its own target with x at 0, and its linear
// ease makes x ten times the progress, so an expected x can be worked out from the time alone.
// Callbacks write their parameters to the shared journal, which is how a test sees that a
// completion or an update came once or not at all. Children are placed first and rendered
// afterwards, since placing settles the start times that rendering depends on.
class BasicTimelineTest : public TweenLibraryFixture {
protected:
    Atom timeline(Atom vars = razuvez::nullObjectAtom) { return make(kBasicTimeline, {vars}); }
    // A linear tween of x to 10 on a fresh target.
    Atom child(double duration, std::initializer_list<std::pair<const char*, Atom>> keys = {})
    {
        // With a linear ease a one-second child rendered at 0.5 shows x at 5. The overwrite of 0
        // is spelled out so that the children do not depend on a default mode.
        const Atom vars = plain({{"x", number(10)}, {"ease", linear()}, {"overwrite", number(0)}});
        // The extra keys go in after the defaults, so a key of the same name replaces the default,
        // and they must be in the bag before the tween is made from it.
        for (const auto& [name, value] : keys)
            set(vars, name, value);
        return tweenCall(kBasicTween, "to", {plain({{"x", number(0)}}), number(duration), vars});
    }
    // Goes through the public startTime. One test below writes cachedStartTime instead, to reach a
    // state that placing a child would not leave.
    double start(Atom node) { return numberOf(node, "startTime"); }
    Atom children(Atom parent) { return run(parent, "getChildren", {}); }
    Atom at(Atom list, uint32_t index) { return razuvez::atomObject(list)->getByIndex(index); }
    Atom targetOf(Atom tween) { return get(tween, "target"); }
};

TEST_F(BasicTimelineTest, ChildrenAtEqualTimesKeepTheirInsertionOrder)
{
    const Atom parent = timeline();
    // All four have the same length, so position in the list can come from start time and
    // insertion order alone: a lies at 0, while b, c and d tie at 1.
    const Atom a = child(1), b = child(1), c = child(1), d = child(1);
    run(parent, "insert", {a, number(0)});
    run(parent, "insert", {b, number(1)});
    run(parent, "insert", {c, number(1)});
    run(parent, "insert", {d, number(1)});
    const Atom list = children(parent);
    ASSERT_EQ(numberOf(list, "length"), 4);
    // Atoms of one object compare equal and those of different objects do not, so this checks the
    // identity of each child.
    const Atom expected[] = {a, b, c, d};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(at(list, i), expected[i]) << i;
}

TEST_F(BasicTimelineTest, InsertingAtAMissingLabelMakesItAtTheCurrentDuration)
{
    const Atom parent = timeline();
    // This child gives the timeline a duration of 2, which is where the missing label is then
    // made.
    run(parent, "insert", {child(2), number(0)});
    const Atom labelled = child(1);
    run(parent, "insert", {labelled, string("x")});
    // A label that had not been made would answer -1 here, as the test of missing labels shows.
    EXPECT_EQ(run(parent, "getLabelTime", {string("x")}), number(2));
    EXPECT_DOUBLE_EQ(start(labelled), 2);
}

TEST_F(BasicTimelineTest, AppendPlacesEachChildAtTheEndPlusItsOffset)
{
    const Atom parent = timeline();
    const Atom first = run(parent, "append", {child(2)});
    const Atom second = run(parent, "append", {child(2)});
    // The two earlier children end at 4, so an offset of -0.5 starts this one at 3.5, inside the
    // second, and its length of 2 takes the duration to 5.5.
    const Atom overlapping = run(parent, "append", {child(2), number(-0.5)});
    EXPECT_DOUBLE_EQ(start(first), 0);
    EXPECT_DOUBLE_EQ(start(second), 2);
    EXPECT_DOUBLE_EQ(start(overlapping), 3.5);
    EXPECT_DOUBLE_EQ(numberOf(parent, "duration"), 5.5);
}

TEST_F(BasicTimelineTest, InsertMultipleAlignsAndStaggers)
{
    // Children last one second each. In sequence a child starts at the end of the one before plus
    // the stagger: 0, then 0 + 1 + 0.5 = 1.5, then 3. With normal they are the stagger apart: 0,
    // 0.5 and 1. The last two rows differ in what a delay of 1 does: normal adds it to the
    // insertion time and gives 1, while start cancels it and gives 0.
    const struct {
        const char* align;
        double stagger;
        double delay;
        double starts[3];
    } cases[] = {
        {"sequence", 0.5, 0, {0, 1.5, 3}},
        {"normal", 0.5, 0, {0, 0.5, 1}},
        {"start", 0, 1, {0, 0, 0}},
        {"normal", 0, 1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        // Tweens and timeline are new for each row, because a child keeps the start time that an
        // earlier placing gave it.
        const Atom parent = timeline();
        const Atom list = array({child(1, {{"delay", number(c.delay)}}), child(1, {{"delay", number(c.delay)}}),
                                 child(1, {{"delay", number(c.delay)}})});
        run(parent, "insertMultiple", {list, number(0), string(c.align), number(c.stagger)});
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(start(at(list, i)), c.starts[i]) << i;
    }
}

TEST_F(BasicTimelineTest, PrependShiftsTheChildrenAndOnRequestTheLabels)
{
    for (const bool adjustLabels : {false, true}) {
        SCOPED_TRACE(adjustLabels);
        const Atom parent = timeline();
        const Atom old = run(parent, "append", {child(1)});
        // The label marks the end of the old child, so without adjustment it stays at 1 while that
        // child moves to run from 2 to 3.
        run(parent, "addLabel", {string("mark"), number(1)});
        // The new child takes time 0 and pushes the rest back by its length of 2. The label
        // follows to 1 + 2 = 3 when the flag is true.
        const Atom added = run(parent, "prepend", {child(2), razuvez::booleanAtom(adjustLabels)});
        EXPECT_DOUBLE_EQ(start(added), 0);
        EXPECT_DOUBLE_EQ(start(old), 2);
        EXPECT_EQ(run(parent, "getLabelTime", {string("mark")}), number(adjustLabels ? 3 : 1));
    }
}

TEST_F(BasicTimelineTest, TheDurationReadPutsChildrenBackInOrderAndShiftsNegativeStarts)
{
    const Atom parent = timeline();
    const Atom a = run(parent, "insert", {child(1), number(0)});
    // Placed after a at first, so that the later write of -1 leaves the list out of order as well
    // as starting before zero.
    const Atom b = run(parent, "insert", {child(1), number(2)});
    set(b, "cachedStartTime", number(-1));
    // This read does the repair, so it has to come before the checks below. The earliest start,
    // -1, becomes 0 and everything moves by 1: b runs from 0 to 1, a from 1 to 2, and the duration
    // is 2.
    EXPECT_DOUBLE_EQ(numberOf(parent, "duration"), 2);
    EXPECT_DOUBLE_EQ(start(b), 0);
    EXPECT_DOUBLE_EQ(start(a), 1);
    EXPECT_EQ(at(children(parent), 0), b) << "re-inserted in order";
}

TEST_F(BasicTimelineTest, LabelsThatDoNotExist)
{
    const Atom parent = timeline();
    run(parent, "append", {child(2)});
    EXPECT_EQ(run(parent, "getLabelTime", {string("nope")}), number(-1));
    // The two calls report a missing label differently: the time is -1, while removal gives
    // something that converts to NaN.
    EXPECT_TRUE(std::isnan(core->convertToNumber(run(parent, "removeLabel", {string("nope")}))));
    // Puts the timeline at a known position, so that the last check can show that the failed jump
    // did not move it.
    run(parent, "gotoAndStop", {number(1)});
    EXPECT_EQ(outcome([&] { return call(parent, "gotoAndStop", {string("nope")}); }),
              "Error: BasicTimeline error: the nope label was not found.");
    EXPECT_DOUBLE_EQ(numberOf(parent, "currentTime"), 1);
}

TEST_F(BasicTimelineTest, APausedChildKeepsTheTimelineFromCompleting)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested);
        const Atom parent = timeline(plain({{"onComplete", recorder()}, {"onCompleteParams", array({string("done")})}}));
        run(parent, "append", {child(1)});
        // Kept in a variable because it is paused in both shapes, either as a direct child or one
        // level down inside another timeline.
        const Atom last = child(1);
        if (nested) {
            const Atom inner = timeline();
            run(inner, "append", {last});
            run(parent, "append", {inner});
        } else {
            run(parent, "append", {last});
        }
        run(last, "pause", {});
        // For the nested case this shows that the search goes down into child timelines.
        EXPECT_EQ(run(parent, "hasPausedChild", {}), razuvez::trueAtom);
        // The children end at 2, so time 5 would complete the timeline and write done if nothing
        // were paused.
        run(parent, "renderTime", {number(5)});
        EXPECT_EQ(journalText(), "");
    }
}

TEST_F(BasicTimelineTest, PastTheEndTheChildrenRenderAtTheirEndsOnceUnlessForced)
{
    const Atom parent = timeline();
    const Atom a = run(parent, "append", {child(1, {{"onUpdate", recorder()}, {"onUpdateParams", array({string("a")})}})});
    // Time 5 lies past the duration of 1, so the child is rendered at its own end: x is 10 and not
    // 50, and onUpdate is recorded once.
    run(parent, "renderTime", {number(5)});
    EXPECT_DOUBLE_EQ(numberOf(targetOf(a), "x"), 10);
    EXPECT_EQ(journalText(), "a");
    // Rendering again at the same time finds the child finished, so no second update is recorded.
    run(parent, "renderTime", {number(5)});
    EXPECT_EQ(journalText(), "a");
    set(targetOf(a), "x", number(3));
    run(parent, "renderTime", {number(5), razuvez::falseAtom, razuvez::trueAtom});
    EXPECT_EQ(journalText(), "a") << "a finished child does not render again";
}

TEST_F(BasicTimelineTest, ACallbackThatPausesTheTimelineStopsTheWalk)
{
    const Atom parent = timeline();
    // Both children start at 0, so the walk meets them in insertion order. The one whose onStart
    // pauses the parent must therefore be inserted first.
    const Atom first = run(parent, "insert", {child(1), number(0)});
    const Atom second = run(parent, "insert", {child(1), number(0)});
    set(get(first, "vars"), "onStart", get(parent, "pause"));
    // The pause comes in the middle of this render. The first child still gets its own values, 10
    // * 0.5 = 5, but the second is not reached and stays at 0.
    run(parent, "renderTime", {number(0.5)});
    EXPECT_DOUBLE_EQ(numberOf(targetOf(first), "x"), 5);
    EXPECT_DOUBLE_EQ(numberOf(targetOf(second), "x"), 0);
}

TEST_F(BasicTimelineTest, ADisabledTimelineParksItsListAndWakesWhenLengthened)
{
    const Atom outer = timeline();
    const Atom inner = timeline();
    run(inner, "append", {child(1)});
    run(outer, "append", {inner});
    // One step of 1500 ms passes the inner timeline's single second, so both timelines finish
    // within the same frame.
    frame(1500);
    EXPECT_EQ(field(outer, "gc"), "true");
    EXPECT_EQ(field(inner, "gc"), "true") << "the children are disabled with it";
    // While disabled, the timeline keeps the ends of its child list here and leaves _firstChild
    // null. Code that walks from _firstChild therefore finds no children until the timeline is
    // enabled again.
    const Atom caps = guarded(outer, kBasicTimeline, "_endCaps");
    EXPECT_EQ(at(caps, 0), inner);
    EXPECT_EQ(text(guarded(outer, "com.glidekit.core::SimpleTimeline", "_firstChild")), "null");

    // Appended at 1, the end of the inner timeline, this child makes the duration 3. The finished
    // position now lies inside the timeline, which enables it together with its children.
    run(outer, "append", {child(2)});
    EXPECT_EQ(field(outer, "gc"), "false") << "a finished, disabled timeline a child lengthens plays again";
    EXPECT_EQ(field(inner, "gc"), "false");
    // The parked list is back in place, with its old first child still in front.
    EXPECT_EQ(at(children(outer), 0), inner);

    const Atom idle = timeline();
    run(idle, "append", {child(2)});
    run(idle, "kill", {});
    // Rendering a killed timeline at a time inside its duration enables it too, without a new
    // child.
    run(idle, "renderTime", {number(0.5)});
    EXPECT_EQ(field(idle, "gc"), "false");
}

TEST_F(BasicTimelineTest, KillingSomePropertiesLeavesTheTweenAndAllOfThemDisablesIt)
{
    const Atom parent = timeline();
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    const Atom tween = tweenCall(kBasicTween, "to", {target, number(2), plain({{"x", number(1)}, {"y", number(1)}})});
    run(parent, "append", {tween});
    // The tween is rendered part of the way first, so that it is already running on both
    // properties when they are taken from it.
    run(parent, "renderTime", {number(0.5)});
    // The answer is true because a property was removed. With y left to move, the tween itself
    // stays enabled.
    EXPECT_EQ(run(parent, "killTweensOf", {target, razuvez::trueAtom, plain({{"x", razuvez::trueAtom}})}),
              razuvez::trueAtom);
    EXPECT_EQ(field(tween, "gc"), "false");
    // y was the last property left, so taking it leaves the tween with nothing to do and disables
    // it.
    run(parent, "killTweensOf", {target, razuvez::trueAtom, plain({{"y", razuvez::trueAtom}})});
    EXPECT_EQ(field(tween, "gc"), "true");
    // No child moves this new object, so nothing is killed and the answer is false.
    EXPECT_EQ(run(parent, "killTweensOf", {plain({})}), razuvez::falseAtom);
}

TEST_F(BasicTimelineTest, SettingTheDurationScalesTheSpeed)
{
    const Atom parent = timeline();
    run(parent, "append", {child(2)});
    set(parent, "duration", number(4));
    // The children keep their length of 2. Stretching them over 4 seconds is done by speed: 2 / 4
    // = 0.5.
    EXPECT_DOUBLE_EQ(numberOf(parent, "timeScale"), 0.5);
    // An empty timeline has a length of 0, and the same division would give a speed of 0, so its
    // speed is left at 1.
    const Atom empty = timeline();
    set(empty, "duration", number(4));
    EXPECT_DOUBLE_EQ(numberOf(empty, "timeScale"), 1);
}

// A weapon's shot: a timeline with a completion, a child appended at offset
// 0 and one inserted at 0.4, restarted without events and played.
TEST_F(BasicTimelineTest, TheWeaponClipsSequencePlaysItsChildrenAndCompletesOnce)
{
    const Atom shot = timeline(plain({{"onComplete", recorder()}, {"onCompleteParams", array({string("shot")})}}));
    const Atom recoil = run(shot, "append", {child(0.3), number(0)});
    // Ends at 0.4 + 0.2 = 0.6, which makes it the later of the two and sets the time at which the
    // shot completes.
    const Atom hammer = run(shot, "insert", {child(0.2), number(0.4)});
    run(shot, "restart", {razuvez::falseAtom, razuvez::trueAtom});
    run(shot, "play", {});
    EXPECT_DOUBLE_EQ(start(recoil), 0);
    EXPECT_DOUBLE_EQ(start(hammer), 0.4);
    // At 0.2 the recoil is two thirds through its 0.3 seconds and the hammer has not started.
    frame(200);
    EXPECT_NEAR(numberOf(targetOf(recoil), "x"), 10 * 0.2 / 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(numberOf(targetOf(hammer), "x"), 0);
    // The clock is now at 0.5: the recoil is over, and the hammer is 0.1 into its 0.2 seconds, so
    // x is 5.
    frame(300);
    EXPECT_DOUBLE_EQ(numberOf(targetOf(recoil), "x"), 10);
    EXPECT_NEAR(numberOf(targetOf(hammer), "x"), 5, 1e-6);
    EXPECT_EQ(journalText(), "");
    // At 0.7 the end at 0.6 has been passed, so the hammer rests at 10 and the completion is
    // written.
    frame(200);
    EXPECT_DOUBLE_EQ(numberOf(targetOf(hammer), "x"), 10);
    EXPECT_EQ(journalText(), "shot");
    frame(500);
    EXPECT_EQ(journalText(), "shot");
}

} // namespace
} // namespace vyr::game::test
