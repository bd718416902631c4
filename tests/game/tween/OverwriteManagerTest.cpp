// Overwrite management after OverwriteManager.init, over the modes a tween
// names in its bag.

#include "tests/game/tween/GameBlockFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kOverwriteManager = "com.glidekit::OverwriteManager";

class OverwriteManagerTest : public GameBlockFixture {
protected:
    void SetUp() override
    {
        GameBlockFixture::SetUp();
        EXPECT_EQ(text(tweenCall(kOverwriteManager, "init", {razuvez::intAtom(2)})), "2");
    }

    Atom to(Atom target, double duration, std::initializer_list<std::pair<const char*, Atom>> vars)
    {
        return tweenCall(kBasicTween, "to", {target, number(duration), plain(vars)});
    }
    void frame(uint64_t milliseconds)
    {
        const coreplayer::RaisedError error = frameAfter(milliseconds);
        ASSERT_FALSE(error.raised) << error.text;
    }
    std::string gc(Atom tween) { return text(get(tween, "gc")); }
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

} // namespace
} // namespace vyr::game::test
