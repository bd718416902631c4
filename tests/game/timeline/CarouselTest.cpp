// The weapon carousel: the arrows wrap at both ends with the pictures and
// the descriptions together; a drag steps a weapon for every threshold its
// start is moved by; a touch that moved further than the unselect distance
// is a swipe, whose release on the picture opens nothing, and a plain tap
// on the picture opens its weapon. The advert edition steps only between
// the weapons it offers.

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class CarouselTest : public SelectionFixture {
protected:
    // The screen on the weapon, its controls at rest.
    void showWeapon(int32_t weapon)
    {
        store("lastGunSelected", razuvez::intAtom(weapon));
        enterSelection();
        wait(1.5);
        takeTraces();
    }
};

TEST_F(CarouselTest, TheArrowsWrapAtBothEndsWithPictureDescriptionAndName)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    const struct {
        int32_t from;
        const char* arrow;
        int32_t to;
    } cases[] = {
        {6, "selecitonRightArrow", 1},
        {1, "selecitonLeftArrow", 6},
        {2, "selecitonRightArrow", 3},
        {5, "selecitonLeftArrow", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.arrow);
        showWeapon(c.from);
        tap(centreOf(c.arrow));
        EXPECT_EQ(shownWeapon(), std::to_string(c.to) + " " + std::to_string(c.to) + " " + kDefaultNames[c.to - 1]);
        leaveSelection();
    }
}

// The advert edition offers the free gun of the day (weapon 4 here, kept
// until far ahead) and the first weapon: the set-up and every arrow go on
// in their direction to the next of them, wrapping at the ends, where this
// edition shows the stored weapon and steps through every one.
TEST_F(CarouselTest, TheAdvertEditionStepsOnlyBetweenTheWeaponsItOffers)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    store("freeGunOfTheDayData", razuvez::intAtom(4));
    store("freeGunRollOverDateData", construct("Date", {core->atomFromDouble(4102444800000.0)}));
    const struct {
        bool advert;
        int32_t stored;
        int32_t opensOn;
        const char* arrow;
        int32_t shows;
    } cases[] = {
        {false, 3, 3, "selecitonRightArrow", 4},
        {false, 1, 1, "selecitonRightArrow", 2},
        {true, 1, 1, "selecitonRightArrow", 4},
        {true, 4, 4, "selecitonLeftArrow", 1},
        // The set-up scrolls right from the stored weapon; the arrows then
        // wrap over the end they face.
        {true, 2, 4, "selecitonRightArrow", 1},
        {true, 5, 1, "selecitonLeftArrow", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.advert ? "advert" : "this") + " edition, stored " + std::to_string(c.stored) + " "
                     + c.arrow);
        set("adVersion", c.advert ? razuvez::trueAtom : razuvez::falseAtom);
        showWeapon(c.stored);
        EXPECT_EQ(get("showcaseFreeWeapon"), "false");
        const auto shows = [](int32_t weapon) {
            return std::to_string(weapon) + " " + std::to_string(weapon) + " " + kDefaultNames[weapon - 1];
        };
        EXPECT_EQ(shownWeapon(), shows(c.opensOn));
        tap(centreOf(c.arrow));
        EXPECT_EQ(shownWeapon(), shows(c.shows));
        leaveSelection();
    }
}

// The device shows the stage at three quarters: a touch lands on a device
// pixel, a third of four stage pixels, and comes back to the stage a few
// thousandths of a pixel from where the test put it. Moves are whole fours of
// pixels, far above that noise, and a move meant to end on a boundary stops a
// device pixel short of it, so that the noise cannot carry it over. The
// table's threshold and unselect distance are whole fours.
constexpr double kStep = 4;
constexpr double kThreshold = 168;
constexpr double kUnselect = 24;
constexpr double kDevicePixel = kStep / 3;

// Moves from the touch's start, in pixels and in thresholds; the touch
// starts in the picture and ends where its last move took it.
struct Move {
    double thresholds = 0;
    double x = 0;
    double y = 0;
};
struct Drag {
    const char* name;
    double startFromLeft;  // where in the picture's width the touch starts
    std::vector<Move> moves;
    int32_t shows;         // the weapon shown after the release, from weapon 3
    bool swiping;          // userIsSwiping at the release
};

TEST_F(CarouselTest, ADragStepsOncePerThresholdItsStartMovesByAndASwipeOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    const Drag cases[] = {
        {"a tap", 0.5, {}, 3, false},
        {"up to the unselect distance right", 0.5, {{0, kUnselect - kDevicePixel, 0}}, 3, false},
        {"less than the unselect distance up", 0.5, {{0, 0, -kUnselect + kStep}}, 3, false},
        {"beyond the unselect distance down", 0.5, {{0, 0, kUnselect + kStep}}, 3, true},
        {"beyond the unselect distance left", 0.5, {{0, -kUnselect - kStep, 0}}, 3, true},
        {"up to a threshold right", 0.2, {{1, -kDevicePixel, 0}}, 3, true},
        {"just above a threshold right", 0.2, {{1, kStep, 0}}, 2, true},
        {"just above a threshold left", 0.8, {{-1, -kStep, 0}}, 4, true},
        {"2.5 thresholds left in one move", 0.95, {{-2.5, 0, 0}}, 4, true},
        {"2.5 thresholds left in two moves", 0.95, {{-1.25, 0, 0}, {-2.5, 0, 0}}, 5, true},
        {"2.5 thresholds right in five moves", 0.05, {{0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}, 1,
         true},
        // Back by its start the finger is just short of a threshold from the
        // moved start.
        {"right and back", 0.5, {{1.2, 0, 0}, {0, kDevicePixel, 0}}, 2, true},
        {"right and further back", 0.5, {{1.2, 0, 0}, {0, -kStep, 0}}, 3, true},
    };
    for (const Drag& c : cases) {
        SCOPED_TRACE(c.name);
        showWeapon(3);
        constexpr double threshold = kThreshold;
        set("swipeXthreshold", razuvez::intAtom(int32_t(kThreshold)));
        set("fingerMoveUnselect", razuvez::intAtom(int32_t(kUnselect)));
        const Box picture = boundsOf("selectionWeaponImgAll.weaponImg");
        const Point start{std::round((picture.x + picture.width * c.startFromLeft) / kStep) * kStep,
                          std::round((picture.y + picture.height / 2) / kStep) * kStep};
        Point at = start;
        touchBegin(1, at.x, at.y);
        for (const Move& move : c.moves) {
            at = {start.x + move.thresholds * threshold + move.x, start.y + move.y};
            touchMove(1, at.x, at.y);
        }
        ASSERT_TRUE(hits("selectionWeaponImgAll.weaponImg", at)) << "the release lands on the picture";
        touchEnd(1, at.x, at.y);
        EXPECT_EQ(get("selectionWeaponImgAll.currentFrame") + " " + get("selectionDescriptionAll.currentFrame"),
                  std::to_string(c.shows) + " " + std::to_string(c.shows));
        EXPECT_EQ(get("userIsSwiping"), c.swiping ? "true" : "false");
        // A plain tap opens the picture's weapon, which closes the screen
        // before the stage hears the release; a swipe opens nothing.
        if (c.swiping)
            EXPECT_EQ(get("initialUserFingerLocationX") + " " + get("trackSwipeMouseMovements"), "null false");
        EXPECT_EQ(get("canExecuteFunctionsSelection"), c.swiping ? "true" : "false");
        EXPECT_EQ(get("gotoThisFrameFromSelectionMenu"), c.swiping ? "undefined" : "weapon03");
        runFrames(1);
        EXPECT_EQ(get("userIsSwiping"), "false") << "a tick after the release";
        wait(0.6);
        EXPECT_EQ(get("currentFrameLabel"), c.swiping ? "weaponSelect" : "weapon03");
        const std::string traces = takeTraces();
        EXPECT_EQ(traces.find("Error"), std::string::npos) << traces;
        leaveSelection();
        set("gotoThisFrameFromSelectionMenu", razuvez::undefinedAtom);
    }
}

TEST_F(CarouselTest, NoTouchIsFollowedWhileTheNameIsEditedOrTheScreenCloses)
{
    ASSERT_NO_FATAL_FAILURE(startWithStore());
    const struct {
        const char* name;
        const char* before;
    } cases[] = {
        {"editing", "textInputHandler"},
        {"closing", "reverseSelectionTweens"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showWeapon(3);
        set("gotoThisFrameFromSelectionMenu", string("weapon01"));
        EXPECT_EQ(call(c.before, {razuvez::nullObjectAtom}), "undefined");
        const double threshold = number("swipeXthreshold");
        const Box picture = boundsOf("selectionWeaponImgAll.weaponImg");
        const Point start{picture.x + picture.width - 10, picture.y + picture.height / 2};
        touchBegin(1, start.x, start.y);
        EXPECT_EQ(get("trackSwipeMouseMovements"), "false");
        touchMove(1, start.x - 1.5 * threshold, start.y);
        EXPECT_EQ(get("userIsSwiping"), "false");
        EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), "3");
        // Above the picture, whose release would open its weapon.
        touchEnd(1, start.x - 1.5 * threshold, picture.y - 40);
        EXPECT_EQ(call("gotoNextWeaponRight"), "undefined");
        EXPECT_EQ(get("selectionWeaponImgAll.currentFrame"), std::string(c.name) == "editing" ? "4" : "3")
            << "the arrows step only while the screen is open";
        wait(0.7);
        leaveSelection();
    }
}

} // namespace
} // namespace vyr::game::test
