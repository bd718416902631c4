// Overwrite management after OverwriteManager.init, over the modes a tween
// names in its bag, within a timeline and across timelines; and the policy
// in force before init.

#include "tests/game/tween/TweenLibraryFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kOverwriteManager = "com.glidekit::OverwriteManager";

class OverwriteManagerTest : public TweenLibraryFixture {
protected:
    void SetUp() override
    {
        TweenLibraryFixture::SetUp();
        EXPECT_EQ(text(tweenCall(kOverwriteManager, "init", {razuvez::intAtom(2)})), "2");
    }

    Atom to(Atom target, double duration, std::initializer_list<std::pair<const char*, Atom>> vars)
    {
        return tweenCall(kBasicTween, "to", {target, number(duration), plain(vars)});
    }
    std::string gc(Atom tween) { return text(get(tween, "gc")); }
    bool animates(Atom tween, const char* property)
    {
        return text(get(get(tween, "propTweenLookup"), property)) != "undefined";
    }
};

TEST_F(OverwriteManagerTest, AutoTakesOnlyTheSharedPropertiesOfAnOverlappingTween)
{
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    const Atom a = to(target, 2, {{"x", number(100)}, {"y", number(100)}});
    frame(1000);
    const Atom b = to(target, 2, {{"x", number(-100)}});
    frame(500);
    EXPECT_EQ(gc(a), "false");
    EXPECT_EQ(text(get(get(a, "propTweenLookup"), "x")), "undefined");
    EXPECT_NE(text(get(get(a, "propTweenLookup"), "y")), "undefined");
    EXPECT_EQ(gc(b), "false");
}

TEST_F(OverwriteManagerTest, AutoDisablesATweenLeftWithoutRecords)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom a = to(target, 2, {{"x", number(100)}});
    frame(500);
    to(target, 2, {{"x", number(0)}});
    frame(500);
    EXPECT_EQ(gc(a), "true");
}

TEST_F(OverwriteManagerTest, OfTwoTweensMadeInOneFrameTheSecondWins)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom first = to(target, 1, {{"x", number(100)}});
    const Atom second = to(target, 1, {{"x", number(50)}});
    frame(1000);
    EXPECT_EQ(gc(first), "true");
    EXPECT_DOUBLE_EQ(numberOf(target, "x"), 50);
    (void)second;
}

TEST_F(OverwriteManagerTest, ATweenStartingAfterAnotherEndedLeavesItAlone)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom a = to(target, 1, {{"x", number(100)}, {"onComplete", recorder()}, {"onCompleteParams", array({string("a")})}});
    to(target, 1, {{"x", number(0)}, {"delay", number(2)}});
    frame(1000);
    frame(1500);
    EXPECT_EQ(journalText(), "a");
    (void)a;
}

TEST_F(OverwriteManagerTest, TheModesDisableWholeTweensAsTheyName)
{
    const struct {
        int32_t mode;
        bool overlappingSurvives;
        bool laterSurvives;
    } cases[] = {
        {3, false, true},
        {4, false, false},
        {5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
        const Atom overlapping = to(target, 4, {{"y", number(100)}});
        frame(500);
        const Atom newer = to(target, 2, {{"x", number(100)}, {"overwrite", razuvez::intAtom(c.mode)}});
        const Atom later = to(target, 2, {{"y", number(5)}, {"delay", number(3)}});
        frame(100);
        EXPECT_EQ(gc(overlapping), c.overlappingSurvives ? "false" : "true");
        EXPECT_EQ(gc(later), c.laterSurvives ? "false" : "true");
        EXPECT_EQ(gc(newer), "false");
    }
}

TEST_F(OverwriteManagerTest, PausedTweensAreNeverOverwritten)
{
    const Atom target = plain({{"x", number(0)}});
    const Atom paused = to(target, 4, {{"x", number(100)}});
    frame(500);
    call(paused, "pause", {});
    to(target, 2, {{"x", number(50)}});
    frame(500);
    EXPECT_EQ(gc(paused), "false");
}

// A zero-length tween takes nothing from a tween of its target that starts
// at the same instant, but does from one already running.
TEST_F(OverwriteManagerTest, AZeroLengthTweenLeavesATweenStartingAtItsInstant)
{
    const struct {
        const char* name;
        double delay;
        bool keepsX;
    } cases[] = {
        {"starting at the same instant", 1, true},
        {"started a second before", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
        // Rendered at once, so that it counts as started however long its delay.
        const Atom earlier = to(target, 2,
                                {{"x", number(100)}, {"y", number(100)}, {"delay", number(c.delay)},
                                 {"immediateRender", razuvez::trueAtom}});
        frame(1000);
        ASSERT_EQ(text(get(earlier, "initted")), "true");
        to(target, 0, {{"x", number(50)}});
        EXPECT_DOUBLE_EQ(numberOf(target, "x"), 50) << "it renders at once";
        EXPECT_EQ(animates(earlier, "x"), c.keepsX);
        EXPECT_TRUE(animates(earlier, "y"));
        EXPECT_EQ(gc(earlier), "false");
    }
}

// A tween of another timeline is compared on the roots' common scale: it
// loses what the new tween animates while it runs there, not once it has
// ended, nor while a timeline above it is paused.
TEST_F(OverwriteManagerTest, ATweenOfAnotherTimelineIsOverwrittenWhileItRunsOnTheCommonScale)
{
    const struct {
        const char* name;
        double nestedDuration;
        bool pauseTheTimeline;
        bool keepsX;
    } cases[] = {
        {"running", 2, false, false},
        {"ended", 0.5, false, true},
        {"its timeline paused", 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
        const Atom timeline = make(kBasicTimeline, {plain({{"autoRemoveChildren", razuvez::falseAtom}})});
        const Atom nestedVars = plain({{"x", number(100)}, {"y", number(100)}, {"overwrite", number(0)}});
        const Atom nested = tweenCall(kBasicTween, "to", {target, number(c.nestedDuration), nestedVars});
        run(timeline, "insert", {nested, number(0)});
        // The timeline runs on after its tween of the target has ended.
        const Atom longer = tweenCall(kBasicTween, "to", {plain({{"x", number(0)}}), number(4), plain({{"x", number(1)}})});
        run(timeline, "insert", {longer, number(0)});
        frame(1000);
        ASSERT_EQ(text(get(nested, "initted")), "true");
        if (c.pauseTheTimeline)
            run(timeline, "pause", {});
        const Atom root = to(target, 2, {{"x", number(-100)}});
        frame(100);
        EXPECT_EQ(animates(nested, "x"), c.keepsX);
        EXPECT_TRUE(animates(nested, "y"));
        EXPECT_TRUE(animates(root, "x"));
    }
}

TEST_F(OverwriteManagerTest, ModesAboveOneCountOnlyOnceInitRan)
{
    EXPECT_EQ(text(tweenCall(kOverwriteManager, "init", {razuvez::intAtom(3)})), "3");
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    const Atom a = to(target, 2, {{"y", number(100)}});
    frame(100);
    const Atom b = to(target, 2, {{"x", number(100)}, {"overwrite", razuvez::intAtom(4)}});
    EXPECT_EQ(gc(a), "false") << "mode 4 acts at the first render";
    frame(100);
    EXPECT_EQ(gc(a), "true");
    (void)b;
}

// Before init the default policy is in force: mode 1, not enabled, so an
// overwrite key of 4 falls back to mode 1, which disables every live tween
// of the target at creation rather than at the first render.
class OverwritePolicyBeforeInitTest : public GameBlockFixture {};

TEST_F(OverwritePolicyBeforeInitTest, AnOverwriteKeyOfFourFallsBackToModeOne)
{
    ASSERT_EQ(text(get(definition(kOverwriteManager), "enabled")), "false");
    const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
    const Atom earlier = tweenCall(kBasicTween, "to", {target, number(2), plain({{"y", number(100)}})});
    tweenCall(kBasicTween, "to",
              {target, number(2), plain({{"x", number(100)}, {"overwrite", razuvez::intAtom(4)}})});
    EXPECT_EQ(text(get(earlier, "gc")), "true");
}

} // namespace
} // namespace vyr::game::test
