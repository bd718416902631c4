// FullTween: repeats, back-and-forth cycles, events, start values and
// destinations changed in flight, on plain dynamic objects.

#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// Makes FullTweens on plain objects and places them in time, mostly by seeking to an exact moment
// and sometimes by letting frames pass. A seek takes the total time, with repeats and their delays
// counted in, and from it the tween works out its cycle, the time inside the cycle and the value
// of x. With x going linearly from 0 to 10 in a second, a local time of 0.1 shows as 1. Events and
// callbacks write to the journal, which grows within a test, so later checks expect the earlier
// entries as well.
class FullTweenTest : public TweenLibraryFixture {
protected:
    // A 1-second linear tween of x from 0 to 10 with the extra keys.
    Atom linearTween(Atom target, std::initializer_list<std::pair<const char*, Atom>> keys, double duration = 1)
    {
        const Atom vars = plain({{"x", number(10)}, {"ease", linear()}});
        for (const auto& [name, value] : keys)
            set(vars, name, value);
        return fullTween(target, duration, vars);
    }

};

TEST_F(FullTweenTest, LoadingTheClassTurnsOverwritingOnAndActivatesTheNineteenPlugins)
{
    // Looking up the definition is enough to load the class, and loading is what sets the
    // manager's mode and fills the plug-in table checked below.
    definition(kFullTween);
    const Atom manager = definition("com.glidekit::OverwriteManager");
    EXPECT_EQ(field(manager, "enabled"), "true");
    EXPECT_EQ(field(manager, "mode"), "2");
    const Atom names = array({});
    const Atom plugins = get(definition(kBasicTween), "plugins");
    razuvez::VmObject* registry = razuvez::atomObject(plugins);
    // Starts at 0, which stands before the first entry, and ends when 0 comes back.
    for (int32_t index = registry->nextIndex(0); index > 0; index = registry->nextIndex(index))
        call(names, "push", {registry->nameAtIndex(index)});
    // The enumeration order of the table is no part of what is checked, so the names are sorted
    // before they are compared as one string.
    call(names, "sort", {});
    EXPECT_EQ(text(names), "autoAlpha,bevelFilter,bezier,bezierThrough,blurFilter,colorMatrixFilter,colorTransform,"
                           "dropShadowFilter,endArray,frame,frameLabel,glowFilter,hexColors,removeTint,roundProps,"
                           "shortRotation,tint,visible,volume");
}

TEST_F(FullTweenTest, AManagerAlreadyOnKeepsItsMode)
{
    // Has to run before FullTween is first looked up: loading the class chooses mode 2 when the
    // manager is still off, and here it must find it on.
    tweenCall("com.glidekit::OverwriteManager", "init", {razuvez::intAtom(3)});
    definition(kFullTween);
    EXPECT_EQ(field(definition("com.glidekit::OverwriteManager"), "mode"), "3");
}

TEST_F(FullTweenTest, ItsKillFunctionsAreBasicTweens)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {});
    tweenCall(kFullTween, "killTweensOf", {target});
    EXPECT_EQ(field(tween, "gc"), "true");
    const Atom function = recorder();
    const Atom delayed = tweenCall(kFullTween, "delayedCall", {number(1), function});
    // A delayed call is found by its function, as with BasicTween's own kill function.
    tweenCall(kFullTween, "killDelayedCallsTo", {function});
    EXPECT_EQ(field(delayed, "gc"), "true");
}

TEST_F(FullTweenTest, RepeatsWithADelayPlaceEachTimeInItsCycle)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {{"repeat", number(2)},
                                            {"repeatDelay", number(0.5)},
                                            {"onRepeat", recorder()},
                                            {"onRepeatParams", array({string("repeat")})}});
    // Three runs of one second and the two pauses between them: 3 * 1 + 2 * 0.5 = 4. There is no
    // pause after the last run.
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalDuration"), 4);
    // A cycle with its pause lasts 1.5 seconds. Time 1.6 is thus 0.1 into the second cycle and x
    // is 1, and 3.5 is 0.5 into the third. At exactly 1.5 and 3.0 the earlier cycle still counts,
    // so the count and the journal stay as they were.
    const struct {
        double time;
        double x;
        int cycles;
        const char* journal;
    } steps[] = {
        {1.2, 10, 0, ""},            // inside the first delay: the end values
        {1.5, 10, 0, ""},            // the end of a cycle still belongs to it
        {1.6, 1, 1, "repeat"},       // the second cycle at local time 0.1
        {3.0, 10, 1, "repeat"},      // exactly at the end of the second delay
        {3.5, 5, 2, "repeat,repeat"},
    };
    // The rows share one tween and go forward in time, and each journal text includes the entries
    // of the rows before.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        seek(tween, step.time);
        EXPECT_NEAR(numberOf(target, "x"), step.x, 1e-9);
        EXPECT_EQ(core->convertToNumber(guarded(tween, kFullTween, "_cyclesComplete")), step.cycles);
        EXPECT_EQ(journalText(), step.journal);
    }
}

TEST_F(FullTweenTest, ARenderThatLeavesTheTimeAloneFiresNothingEvenAcrossCycles)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {{"repeat", number(3)},
                                            {"repeatDelay", number(1)},
                                            {"onRepeat", recorder()},
                                            {"onRepeatParams", array({string("repeat")})}});
    seek(tween, 1.5);
    // A cycle lasts 2 seconds, so 1.5 and 5.5 = 2 * 2 + 1.5 both fall into a pause, where the
    // local time rests at 1. The local time has not changed, so no repeat is reported, yet the
    // cycle count goes from 0 to 2.
    seek(tween, 5.5);
    EXPECT_EQ(journalText(), "");
    EXPECT_EQ(core->convertToNumber(guarded(tween, kFullTween, "_cyclesComplete")), 2);
}

TEST_F(FullTweenTest, AnEndlessRepeatIgnoresATotalDurationSet)
{
    const Atom tween = linearTween(plain({{"x", number(0)}}), {{"repeat", number(-1)}});
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalDuration"), 999999999999);
    set(tween, "totalDuration", number(10));
    // The write is ignored as a whole: neither the total nor the length of a single cycle is
    // changed by it.
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalDuration"), 999999999999);
    EXPECT_DOUBLE_EQ(numberOf(tween, "duration"), 1);
}

TEST_F(FullTweenTest, YoyoRestsAtTheStartAfterAnOddNumberOfRepeats)
{
    // The first run goes forward and each repeat turns round. One repeat therefore ends on a
    // backward run at 0, and two end on a forward run at 10.
    const struct {
        double repeat;
        double restingX;
    } cases[] = {{1, 0}, {2, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        const Atom target = plain({{"x", number(0)}});
        const Atom tween = linearTween(target, {{"repeat", number(c.repeat)}, {"yoyo", razuvez::trueAtom}});
        seek(tween, 0.5);
        // Far past the end, so the tween comes to rest. The ratio has to agree with x and not
        // simply be 1.
        seek(tween, 100);
        EXPECT_DOUBLE_EQ(numberOf(target, "x"), c.restingX);
        EXPECT_DOUBLE_EQ(numberOf(tween, "ratio"), c.restingX / 10);
    }
}

TEST_F(FullTweenTest, YoyoWithARepeatDelayHoldsTheEndThenComesBack)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {{"repeat", number(1)},
                                            {"yoyo", razuvez::trueAtom},
                                            {"repeatDelay", number(0.5)},
                                            {"onComplete", recorder()},
                                            {"onCompleteParams", array({string("done")})}});
    // Two runs of one second and one pause between them: 2 + 0.5.
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalDuration"), 2.5);
    seek(tween, 1.2);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 10);
    // The way back starts at 1.5, so 2.0 is half a second into it. The local time counts down from
    // 1 and stands at 0.5.
    seek(tween, 2.0);
    EXPECT_DOUBLE_EQ(numberOf(tween, "cachedTime"), 0.5);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 5);
    EXPECT_EQ(journalText(), "");
    // Completion comes at the end of the way back, with x at its start value again.
    seek(tween, 2.5);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 0);
    EXPECT_EQ(journalText(), "done");
    EXPECT_EQ(field(tween, "gc"), "true");
}

TEST_F(FullTweenTest, AnInstantTweenWithListenersDispatchesUpdateThenCompleteFromItsConstructor)
{
    // The tween is over before the constructor returns, so a listener added afterwards would miss
    // both events. They must be given in the bag.
    fullTween(plain({{"x", number(0)}}), 0,
              plain({{"x", number(1)}, {"onCompleteListener", noting("complete")}, {"onUpdateListener", noting("change")}}));
    EXPECT_EQ(journalText(), "change,complete");

    const Atom quiet = fullTween(plain({{"x", number(0)}}), 0, plain({{"x", number(1)}}));
    // Without listener keys in the bag no dispatcher is made.
    EXPECT_EQ(text(guarded(quiet, kFullTween, "_dispatcher")), "null");
}

TEST_F(FullTweenTest, StartAtValuesAreInPlaceBeforeTheStartValuesAreRead)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom startAt = plain({{"x", number(5)}});
    const Atom tween = linearTween(target, {{"startAt", startAt}});
    seek(tween, 0.5);
    // x is first set to 5 and then read as the start: 5 + (10 - 5) * 0.5 = 7.5. Read before that,
    // the start would be 0 and x would be 5.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 7.5);
    // The tween writes these two keys into the caller's startAt object, so they are there for
    // whoever uses that object next.
    EXPECT_EQ(field(startAt, "overwrite"), "0");
    EXPECT_EQ(field(startAt, "immediateRender"), "true");
}

TEST_F(FullTweenTest, ATimeScaleOfZeroIsAlmostStillAndKeepsThePosition)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {}, 2);
    seek(tween, 1);
    set(tween, "timeScale", number(0));
    // Zero is replaced by a small positive speed, so the tween still advances, if barely.
    EXPECT_DOUBLE_EQ(numberOf(tween, "timeScale"), 0.0001);
    // One second of the clock is 0.0001 seconds of the tween, which moves x from 5 to 5.0005,
    // inside the tolerance.
    frame(1000);
    EXPECT_NEAR(numberOf(target, "x"), 5, 0.001);
}

TEST_F(FullTweenTest, UpdateToNearTheEndShowsTheNewEndsAtOnce)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {});
    seek(tween, 0.999);
    run(tween, "updateTo", {plain({{"x", number(20)}})});
    // So close to the end the new value is applied over the whole way from the old start: 20 *
    // 0.999 = 19.98. Starting from the present x of 9.99 would give another figure.
    EXPECT_NEAR(numberOf(target, "x"), 19.98, 1e-9);
}

TEST_F(FullTweenTest, UpdateToHalfwayContinuesFromHereToTheNewEndsAtTheOldEndTime)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom tween = linearTween(target, {});
    seek(tween, 0.5);
    run(tween, "updateTo", {plain({{"x", number(20)}})});
    // The update itself must not make x jump.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 5);
    seek(tween, 0.75);
    // What is left of the time now goes from 5 to 20, and halfway through it x is 5 + 15 * 0.5 =
    // 12.5.
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 12.5);
    seek(tween, 1);
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 20);
}

TEST_F(FullTweenTest, UpdateToWithResetStartsAgainFromNow)
{
    const Atom target = plain({{"x", number(0)}});
    linearTween(target, {});
    frame(500);
    // Fetches the running tween through the query function, which lists just live tweens, so it
    // has to be done before the tween ends.
    const Atom tween = get(call(definition(kFullTween), "getTweensOf", {target}), "0");
    EXPECT_NEAR(numberOf(target, "x"), 5, 1e-6);
    run(tween, "updateTo", {plain({{"x", number(20)}}), razuvez::trueAtom});
    frame(400);
    // The reset makes the present x of 5 the start and gives the tween its full second again: 5 +
    // 15 * 0.4 = 11.
    EXPECT_NEAR(numberOf(target, "x"), 11, 1e-6) << "from 5 to 20 over a whole second from the update";
    frame(600);
    EXPECT_NEAR(numberOf(target, "x"), 20, 1e-6);
}

TEST_F(FullTweenTest, InvalidateWithoutAnUpdateListenerKeyStopsUpdateEvents)
{
    // Four seconds long, so that the tween is still running in both frames and a missing event
    // cannot come from its having ended.
    const Atom tween = linearTween(plain({{"x", number(0)}}), {}, 4);
    run(tween, "addEventListener", {string("change"), noting("change")});
    frame(500);
    EXPECT_EQ(journalText(), "change");
    // Invalidating decides anew from the bag whether updates are reported. The listener was added
    // by hand and the bag has no key for it, so the events stop.
    run(tween, "invalidate", {});
    frame(500);
    EXPECT_EQ(journalText(), "change");
}

TEST_F(FullTweenTest, ProgressAndTimeAccessorsCountTheCycles)
{
    const Atom tween = linearTween(plain({{"x", number(0)}}), {{"repeat", number(2)}, {"repeatDelay", number(1)}});
    // A cycle with its pause lasts 2 seconds and the total is 3 + 2 = 5. Time 2.5 is 0.5 into the
    // second cycle and half of the whole, so both progress values are 0.5.
    seek(tween, 2.5);
    EXPECT_DOUBLE_EQ(numberOf(tween, "currentProgress"), 0.5);
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalProgress"), 0.5);
    set(tween, "currentProgress", number(0.5));
    // The new time is the cycle number times the duration plus the progress, 1 * 1 + 0.5 = 1.5,
    // which falls into the first pause.
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalTime"), 1.5) << "the repeat delay is not counted";
    // The write above moved the tween out of the second cycle, so it is put back before the next
    // one.
    seek(tween, 2.5);
    set(tween, "currentTime", number(0.25));
    // Here the pause is counted: one full cycle of 2 seconds plus 0.25.
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalTime"), 2.25);
    set(tween, "totalProgress", number(1));
    EXPECT_DOUBLE_EQ(numberOf(tween, "totalTime"), 5);
}

TEST_F(FullTweenTest, AFastEaseEntryGivesThePowerRatioWithoutCallingTheEase)
{
    // Type 1 eases in, 2 eases out and 3 does both, and the power is one less than the exponent.
    // So type 1 with power 2 at 0.5 gives 0.5 * 0.5 * 0.5 = 0.125, and type 3 with power 1 at 0.25
    // gives 0.5 * 0.5 / 2 = 0.125.
    const struct {
        double type;
        double power;
        double time;
        double ratio;
    } cases[] = {
        {1, 2, 0.5, 0.125}, {2, 1, 0.5, 0.75}, {3, 1, 0.25, 0.125}, {3, 1, 0.75, 0.875},
    };
    const Atom lookup = get(definition(kBasicTween), "fastEaseLookup");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The ease function itself is the key, and the entry is in place before the tween is made.
        // A linear ease would return the time unchanged, so the other ratios show that the entry
        // was used in its place.
        razuvez::atomObject(lookup)->setByAtom(linear(), array({number(c.type), number(c.power)}));
        const Atom target = plain({{"x", number(0)}});
        const Atom tween = linearTween(target, {});
        seek(tween, c.time);
        EXPECT_DOUBLE_EQ(numberOf(tween, "ratio"), c.ratio);
        EXPECT_DOUBLE_EQ(numberOf(target, "x"), 10 * c.ratio);
    }
}

} // namespace
} // namespace vyr::game::test
