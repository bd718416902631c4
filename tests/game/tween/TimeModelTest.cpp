// The time model: nodes, their parents and the two roots, on the virtual
// clock.

#include <cmath>

#include "tests/game/tween/GameBlockFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Checks when single tween nodes start, pause, resume and complete, and how timelines take them in
// and let them go. Each test builds nodes through the script classes, moves the virtual clock with
// frame, then reads the node's own fields back. frame takes milliseconds, while the fields count
// seconds. Script errors raised inside make, set and run become test failures that carry the
// error's text.
constexpr const char* kTweenCore = "com.glidekit.core::TweenCore";
constexpr const char* kSimpleTimeline = "com.glidekit.core::SimpleTimeline";

class TimeModelTest : public GameBlockFixture {
protected:
    Atom make(const char* className, std::initializer_list<Atom> arguments)
    {
        Atom made = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised([&] {
            razuvez::VmObject* classObject = razuvez::atomObject(definition(className));
            // Slot 0 holds the class as receiver and argc leaves it out, so the arguments sit at 1
            // to argc and at most three fit.
            Atom argv[4] = {classObject->toAtom()};
            int32_t argc = 0;
            for (Atom argument : arguments)
                argv[++argc] = argument;
            made = classObject->construct(argc, argv);
        });
        EXPECT_FALSE(error.raised) << error.text;
        return hold(razuvez::atomObject(made))->toAtom();
    }
    Atom node(double duration, Atom vars) { return make(kTweenCore, {number(duration), vars}); }
    Atom root() { return get(definition(kBasicTween), "rootTimeline"); }
    std::string field(Atom object, const char* name) { return text(get(object, name)); }
    void set(Atom object, const char* name, Atom value)
    {
        const coreplayer::RaisedError error =
            raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        EXPECT_FALSE(error.raised) << error.text;
    }
    void run(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        const coreplayer::RaisedError error = raised([&] { call(object, method, arguments); });
        EXPECT_FALSE(error.raised) << method << ": " << error.text;
    }
    void frame(uint64_t milliseconds)
    {
        const coreplayer::RaisedError error = frameAfter(milliseconds);
        ASSERT_FALSE(error.raised) << error.text;
    }
};

TEST_F(TimeModelTest, OnlyANodeWithoutDurationOrDelayIsActiveAtCreation)
{
    EXPECT_EQ(field(node(0, razuvez::nullObjectAtom), "active"), "true");
    EXPECT_EQ(field(node(0, plain({{"delay", number(1)}})), "active"), "false");
    EXPECT_EQ(field(node(1, razuvez::nullObjectAtom), "active"), "false");
    EXPECT_EQ(field(node(0, plain({{"immediateRender", razuvez::falseAtom}})), "active"), "false");
}

TEST_F(TimeModelTest, TheBagIsEmptyForNullAndUnwrappedFromAWrapper)
{
    const Atom empty = get(node(0, razuvez::nullObjectAtom), "vars");
    // A null atom carries the object tag as well, so the tag alone would not prove that a bag
    // exists.
    EXPECT_TRUE(razuvez::isObjectAtom(empty) && !razuvez::isNull(empty));
    const Atom inner = plain({{"delay", number(2)}});
    const Atom wrapped = node(1, plain({{"isGSVars", razuvez::trueAtom}, {"vars", inner}}));
    // Atoms are compared by identity: the node must hold the inner object itself, not a copy. The
    // delay of 2 below can come only from there, as the wrapper has none.
    EXPECT_EQ(get(wrapped, "vars"), inner);
    EXPECT_EQ(numberOf(wrapped, "delay"), 2);
}

TEST_F(TimeModelTest, ADelayStartsTheNodeThatMuchAfterTheRootsTime)
{
    node(0, razuvez::nullObjectAtom);
    frame(1500);
    const Atom delayed = node(1, plain({{"delay", number(0.5)}}));
    EXPECT_DOUBLE_EQ(numberOf(delayed, "startTime"), numberOf(root(), "rawTime") + 0.5);
}

TEST_F(TimeModelTest, PausingAndResumingShiftsTheStartByThePausedSpan)
{
    const Atom paused = node(10, razuvez::nullObjectAtom);
    frame(2000);
    const double start = numberOf(paused, "startTime");
    run(paused, "pause", {});
    // Paused at 2 and resumed at 5, the node has its start moved by 3, so its local time goes on
    // from the same 2 at which it stopped. NaN then marks it as not paused.
    EXPECT_DOUBLE_EQ(numberOf(paused, "cachedPauseTime"), 2);
    frame(3000);
    run(paused, "resume", {});
    EXPECT_DOUBLE_EQ(numberOf(paused, "startTime"), start + 3);
    EXPECT_TRUE(std::isnan(numberOf(paused, "cachedPauseTime")));
}

TEST_F(TimeModelTest, RestartWithItsDelayStartsAtMinusTheDelay)
{
    const Atom tween = tweenCall(kBasicTween, "to",
                                 {plain({{"x", number(0)}}), number(2), plain({{"x", number(1)}, {"delay", number(1)}})});
    frame(2000);
    run(tween, "restart", {razuvez::trueAtom});
    // Restarted with its delay, the tween has a local time of -1, which puts its start one second
    // ahead of the root.
    EXPECT_DOUBLE_EQ(numberOf(tween, "startTime"), numberOf(root(), "rawTime") + 1);
}

TEST_F(TimeModelTest, ALongerDurationKeepsTheRelativeProgress)
{
    const Atom tween = tweenCall(kBasicTween, "to", {plain({{"x", number(0)}}), number(2), plain({{"x", number(1)}})});
    frame(1000);
    // Half of the 2 s has passed; at a duration of 4 the same half is 2 s, with no further frame
    // needed.
    EXPECT_DOUBLE_EQ(numberOf(tween, "currentTime"), 1);
    set(tween, "duration", number(4));
    EXPECT_DOUBLE_EQ(numberOf(tween, "currentTime"), 2);
}

TEST_F(TimeModelTest, CompleteCallsOnCompleteOnceUnlessEventsAreSuppressed)
{
    const Atom vars = plain({{"onComplete", recorder()}, {"onCompleteParams", array({string("a"), string("b")})}});
    const Atom quiet = node(0, vars);
    // Both nodes share one bag and the two calls differ in the second argument alone, so that is
    // what silences the callback.
    run(quiet, "complete", {razuvez::trueAtom, razuvez::trueAtom});
    EXPECT_EQ(journalText(), "");
    run(node(0, vars), "complete", {razuvez::trueAtom});
    EXPECT_EQ(journalText(), "a,b");
}

TEST_F(TimeModelTest, RemoveAndInsertMoveNodesBetweenTimelines)
{
    const Atom child = node(5, razuvez::nullObjectAtom);
    // Removing keeps the flags when asked to.
    run(root(), "remove", {child, razuvez::trueAtom});
    EXPECT_EQ(field(child, "cachedOrphan"), "true");
    EXPECT_EQ(field(child, "gc"), "false");
    run(root(), "remove", {child});
    EXPECT_EQ(field(child, "gc"), "false") << "an orphan is left as it is";

    frame(2000);
    const Atom moved = node(5, razuvez::nullObjectAtom);
    run(moved, "pause", {});
    // Made and paused at root time 2, the node has a local time of 0, so this 2 is the parent's
    // time and not its own. The new timeline has not advanced, hence the 0 after the insert.
    EXPECT_DOUBLE_EQ(numberOf(moved, "cachedPauseTime"), 2);
    const Atom timeline = make(kSimpleTimeline, {razuvez::nullObjectAtom});
    run(timeline, "insert", {moved, number(0)});
    EXPECT_EQ(get(moved, "timeline"), timeline);
    EXPECT_EQ(field(moved, "gc"), "false") << "moved without being disabled";
    EXPECT_DOUBLE_EQ(numberOf(moved, "cachedPauseTime"), 0) << "on the new parent's time line";
}

TEST_F(TimeModelTest, AChildThatKillsItselfDoesNotStopItsLaterSiblings)
{
    const Atom target = plain({{"x", number(0)}});
    // Made first, so that its kill happens while a later sibling still waits for its render in the
    // same frame.
    const Atom first = tweenCall(kBasicTween, "to",
                                 {plain({{"y", number(0)}}), number(1), plain({{"y", number(1)}})});
    // Its update kills it during its own render.
    set(get(first, "vars"), "onUpdate", get(first, "kill"));
    tweenCall(kBasicTween, "to", {target, number(1), plain({{"x", number(1)}})});
    frame(500);
    EXPECT_EQ(field(first, "gc"), "true");
    // No ease is given, and the default one slows toward the end: 1 - (1 - 0.5)^2 = 0.75 at half
    // time. A skipped sibling would still read 0.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 0.75);
}

} // namespace
} // namespace vyr::game::test
