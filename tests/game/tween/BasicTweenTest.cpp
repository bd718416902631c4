// BasicTween on plain dynamic objects, driven by the player's frames on the
// virtual clock, as the game's screens use it.

#include "tests/game/tween/GameBlockFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;


// Creates tweens through BasicTween's static functions and lets the player's frames move them,
// then looks at the target's properties, the tween's own fields and the journal. A tween that has
// finished or been killed shows gc as true, while its target may stay in the class's master list
// until a later sweep. Most tests therefore create, step the clock and compare, and where
// something is checked before the first frame, it has to happen during creation. The frame step
// also fails the test on any script error raised while the frame runs.
class BasicTweenTest : public GameBlockFixture {
protected:
    Atom to(Atom target, double duration, Atom vars) { return tweenCall(kBasicTween, "to", {target, number(duration), vars}); }
    Atom from(Atom target, double duration, Atom vars)
    {
        return tweenCall(kBasicTween, "from", {target, number(duration), vars});
    }
    Atom tweenClass() { return definition(kBasicTween); }
    Atom masterList() { return get(tweenClass(), "masterList"); }
    // The target object itself is the key of the list, so another object with the same properties
    // would not be found.
    bool listed(Atom target)
    {
        return razuvez::atomObject(masterList())->hasByAtom(target);
    }
    void frame(uint64_t milliseconds)
    {
        const coreplayer::RaisedError error = frameAfter(milliseconds);
        // An ASSERT inside a helper leaves the helper and not the test, so after a script error
        // the test is marked as failed and its body runs on.
        ASSERT_FALSE(error.raised) << error.text;
    }
};

TEST_F(BasicTweenTest, ToMovesAPropertyWithTheDefaultEaseAndCompletesOnce)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = to(target, 1, plain({{"x", number(100)},
                                             {"onComplete", recorder()},
                                             {"onCompleteParams", array({string("done")})}}));
    frame(500);
    // The default ease slows down towards the end: at half the time the ratio is 1 - 0.5 * 0.5 =
    // 0.75.
    EXPECT_DOUBLE_EQ(numberOf(tween, "ratio"), 0.75);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 75);
    frame(500);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 100);
    EXPECT_EQ(journalText(), "done");
    // Completion disables the tween, so the further frame below finds nothing that could call
    // onComplete again.
    EXPECT_EQ(text(get(tween, "gc")), "true");
    frame(500);
    EXPECT_EQ(journalText(), "done") << "completes once";
}

TEST_F(BasicTweenTest, AFinishedTweensTargetLeavesTheListAtTheSixtiethFrame)
{
    const Atom target = plain({{"x", number(0)}});
    // Lasts 0.1 seconds and so is over within the first few of the 16 ms frames. What keeps the
    // target listed after that is the sweep, which goes by the number of frames and not by time.
    to(target, 0.1, plain({{"x", number(1)}}));
    for (int i = 0; i < 59; ++i)
        frame(16);
    EXPECT_TRUE(listed(target)) << "frame 59 sweeps nothing";
    frame(16);
    EXPECT_FALSE(listed(target));
}

TEST_F(BasicTweenTest, FromJumpsToTheGivenValueAndComesBack)
{
    const Atom target = plain({{"x", number(0)}});
    from(target, 1, plain({{"x", number(100)}}));
    // The jump happens inside the call, before any frame has run. The value the target had then,
    // 0, becomes the end of the tween.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 100);
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 0);
}

TEST_F(BasicTweenTest, ADelayedCallRunsOnceUnlessKilledBefore)
{
    tweenCall(kBasicTween, "delayedCall", {number(2), recorder(), array({string("late")})});
    // Halfway through the delay nothing may be written. The next second reaches the 2 seconds, and
    // the one after shows that the call does not repeat.
    frame(1000);
    EXPECT_EQ(journalText(), "");
    frame(1000);
    EXPECT_EQ(journalText(), "late");
    frame(1000);
    EXPECT_EQ(journalText(), "late");

    const Atom other = get(array({}), "push");
    tweenCall(kBasicTween, "delayedCall", {number(2), other, array({string("never")})});
    // The pending call is found by its function, so a caller need not keep the tween that
    // delayedCall returned.
    tweenCall(kBasicTween, "killDelayedCallsTo", {other});
    frame(3000);
    EXPECT_EQ(journalText(), "late");
}

TEST_F(BasicTweenTest, AStringIsAChangeAndANumberAnEnd)
{
    const Atom target = plain({{"x", number(5)}, {"y", number(5)}});
    // The string is added to the start value, 5 + 20 = 25, while the number is taken as the end
    // value itself.
    to(target, 1, plain({{"x", string("20")}, {"y", number(20)}}));
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 25);
    EXPECT_DOUBLE_EQ(numberOf(target, "y"), 20);
}

TEST_F(BasicTweenTest, ReservedKeysAreNeverTweened)
{
    // The target does have a property called repeat, so it staying at 0 comes from the key being
    // reserved and not from the property being absent.
    const Atom target = plain({{"repeat", number(0)}, {"x", number(0)}});
    to(target, 1, plain({{"repeat", number(3)}, {"x", number(1)}}));
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(target, "repeat"), 0);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 1);
}

TEST_F(BasicTweenTest, AZeroLengthTweenAtTimeZeroRendersAtOnce)
{
    const Atom target = plain({{"x", number(0)}});
    // With no duration and no delay the end value is set during creation, which is why no frame is
    // run before the check.
    to(target, 0, plain({{"x", number(7)}}));
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 7);
}

TEST_F(BasicTweenTest, ATweenOfATweenCoreTweensItsTimeScaleAtSpeedOne)
{
    // Of the tween classes only FullTween and BasicTimeline carry a timeScale.
    coreplayer::RaisedError missing;
    // A class that cannot be looked up gives an error to test here, and the test is skipped
    // instead of failed.
    const Atom fullTween = lookUp("com.glidekit::FullTween", missing);
    if (missing.raised)
        GTEST_SKIP() << "FullTween has no body yet: " << missing.text;
    Atom inner = razuvez::undefinedAtom;
    // The call runs inside raised(), so a script error is reported with its text. The new tween is
    // handed out through the captured variable.
    const coreplayer::RaisedError error =
        raised([&] { inner = call(fullTween, "to", {plain({{"x", number(0)}}), number(10), plain({{"x", number(1)}})}); });
    ASSERT_FALSE(error.raised) << error.text;
    const Atom outer = to(inner, 1, plain({{"timeScale", number(2)}}));
    // A tween that moves another tween's speed has a speed of 1 itself, so its own second is a
    // second of the clock and the value of 2 is reached after one 1000 ms frame.
    EXPECT_DOUBLE_EQ(numberOf(outer, "cachedTimeScale"), 1);
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(inner, "cachedTimeScale"), 2);
}

TEST_F(BasicTweenTest, KillingNamedPropertiesStopsThemEverywhereAndDisablesOnlyEmptiedTweens)
{
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    // Both tweens set overwrite to 0. Otherwise making the second would disable the first, and
    // there would be no two tweens on x to kill.
    const Atom both = to(target, 2, plain({{"x", number(100)}, {"y", number(100)}, {"overwrite", number(0)}}));
    const Atom onlyX = to(target, 2, plain({{"x", number(50)}, {"overwrite", number(0)}}));
    frame(1000);
    // x is taken from both tweens. The first still has y and goes on, while the second has nothing
    // left and is disabled.
    tweenCall(kBasicTween, "killTweensOf", {target, razuvez::falseAtom, plain({{"x", razuvez::trueAtom}})});
    EXPECT_EQ(text(get(both, "gc")), "false");
    EXPECT_EQ(text(get(onlyX, "gc")), "true");
    // The value at the moment of the kill is kept and compared a second later: x must not have
    // moved, while y reaches its end at 2 seconds.
    const double x = numberOf(target, "x");
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), x);
    EXPECT_DOUBLE_EQ(numberOf(target, "y"), 100);
}

TEST_F(BasicTweenTest, RecordsRenderInTheReverseOfTheBagsOrder)
{
    const Atom target = plain({{"a", number(0)}, {"b", number(0)}});
    const Atom tween = to(target, 1, plain({{"a", number(1)}, {"b", number(1)}}));
    // The records are read after a first render, when the tween has taken its start values.
    frame(500);
    // cachedPT1 is the head of a linked list. A new record goes in front of the earlier ones, so
    // the bag's order a, b is met as b, a when following nextNode.
    const Atom first = get(tween, "cachedPT1");
    EXPECT_EQ(text(get(first, "property")), "b");
    EXPECT_EQ(text(get(get(first, "nextNode"), "property")), "a");
}

TEST_F(BasicTweenTest, InvalidateTakesNewStartValues)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = to(target, 2, plain({{"x", number(100)}}));
    frame(1000);
    // Moves the target by hand in the middle of the tween. Without invalidate, the next frame
    // would work from the old start of 0 and write over it.
    toplevel->setPublicProperty(target, core->internCString("x"), number(80));
    call(tween, "invalidate", {});
    // The tween reads its start again, now 80, and keeps its end time, so at 2 seconds x is at
    // 100.
    frame(1000);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 100);
    EXPECT_DOUBLE_EQ(numberOf(get(tween, "cachedPT1"), "start"), 80);
}

TEST_F(BasicTweenTest, ANullTargetThrowsAndLeavesNoTweenBehind)
{
    // Here the error text is the result to compare, so the call goes through a helper that returns
    // it and does not fail the test.
    const std::string thrown = callStatic(kBasicTween, "to", {razuvez::nullObjectAtom, number(1), plain({})});
    EXPECT_EQ(thrown, "Error: Cannot tween a null object.");
    // Left in its parent, it would fail on its missing ease at every frame.
    frame(500);
    // frame() fails on a script error, so these steps are checks in themselves.
    frame(500);
}

TEST_F(BasicTweenTest, WithoutAnOverwriteKeyANewTweenDisablesTheEarlierOnes)
{
    // The earlier tween moves y and the new one x, so they share no property. A mode of 1 still
    // disables the earlier one, because it goes by target and not by property.
    const struct {
        const char* name;
        Atom overwrite;
        bool earlierKeepsRunning;
    } cases[] = {
        {"absent", razuvez::undefinedAtom, false},
        {"0", razuvez::intAtom(0), true},
        {"1", razuvez::intAtom(1), false},
        {"2 falls back to the policy's 1", razuvez::intAtom(2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
        const Atom earlier = to(target, 2, plain({{"y", number(100)}}));
        const Atom vars = plain({{"x", number(100)}});
        // undefined marks the row without the key. The key must then be missing from the bag, not
        // present with an undefined value.
        if (c.overwrite != razuvez::undefinedAtom)
            toplevel->setPublicProperty(vars, core->internCString("overwrite"), c.overwrite);
        to(target, 2, vars);
        // No frame runs between the two tweens, so the earlier one is disabled while the new one
        // is being made.
        EXPECT_EQ(text(get(earlier, "gc")), c.earlierKeepsRunning ? "false" : "true");
    }
}

} // namespace
} // namespace vyr::game::test
