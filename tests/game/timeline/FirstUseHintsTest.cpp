// The first-use hints: which appear on which screen for which store, where
// and when they fade in, which touches close them for good and which only
// hide them for the visit, and that no listener of a removed hint stays,
// the stage's included.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/timeline/ScreenFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

constexpr const char* kArt[] = {"hint01Art", "hint02Art", "hint03Art", "hint04Art"};
constexpr const char* kKeys[] = {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData", "hint04CheckedData"};
constexpr const char* kStageTypes[] = {"mouseDown", "mouseMove", "mouseUp"};

class FirstUseHintsTest : public ScreenFixture {
protected:
    // Which hints the main timeline shows: "1", "234", "".
    std::string shownHints()
    {
        std::string shown;
        for (int hint = 1; hint <= 4; ++hint)
            if (!childrenOfClass(kArt[hint - 1]).empty())
                shown += std::to_string(hint);
        return shown;
    }

    Atom picture(int hint)
    {
        const std::vector<Atom> found = childrenOfClass(kArt[hint - 1]);
        EXPECT_EQ(found.size(), 1u) << kArt[hint - 1];
        return found.empty() ? razuvez::nullObjectAtom : found.front();
    }

    // Which hints the store remembers as closed: "4", "".
    std::string closedHints()
    {
        std::string closed;
        for (int hint = 1; hint <= 4; ++hint)
            if (get(std::string("mySharedObject.data.") + kKeys[hint - 1]) == "true")
                closed += std::to_string(hint);
        return closed;
    }

    void forgetClosedHints()
    {
        for (const char* key : kKeys)
            store(key, razuvez::falseAtom);
    }

    // The selection screen entered afresh, its set-up showing the hints
    // the store has not closed; a screen already on show is torn down first.
    void enterSelection()
    {
        if (get("currentFrameLabel").rfind("weapon0", 0) == 0)
            leaveWeaponStage();
        if (get("currentFrameLabel") == "tutorials")
            EXPECT_EQ(call("killAllEventsOfTutorialScreen"), "undefined");
        if (get("currentFrameLabel") == "weaponSelect") {
            EXPECT_EQ(call("killAllEventsOfWeaponSelectScreen"), "undefined");
            goToScreen("home");
        }
        goToScreen("weaponSelect");
    }

    // A weapon stage leaves as its option menu does, by the menu's back
    // button: its stage listeners go with it.
    void leaveWeaponStage()
    {
        for (const char* button : {"gear_Settings", "settings_Menu_All.settings_btn_Back"}) {
            const razuvez::Atom click = construct("zephyl.events::MouseEvent", {string("click"), razuvez::trueAtom});
            ASSERT_EQ(callOn(button, "dispatchEvent", {click}), "true") << button;
            runSeconds(0.1);
        }
        ASSERT_EQ(get("currentFrameLabel"), "weaponSelect");
    }

    // Every screen leaves as the game's do: its children removed, then the
    // playhead moved.
    void goToScreen(const char* label)
    {
        while (number("numChildren") > 0)
            ASSERT_EQ(call("removeChildAt", {razuvez::intAtom(0)}).substr(0, 8), "[object ");
        EXPECT_EQ(call("gotoAndStop", {string(label)}), "undefined");
    }

    // The selection screen with no hint on show, the store forgetting
    // afterwards that they were closed.
    void enterSelectionWithoutHints()
    {
        for (const char* key : kKeys)
            store(key, razuvez::trueAtom);
        enterSelection();
        forgetClosedHints();
    }

    // The listeners of every object a hint listens to, by event type.
    std::vector<uint32_t> listenerCounts()
    {
        std::vector<uint32_t> counts;
        for (const char* type : kStageTypes)
            counts.push_back(listeners(value("stage"), type));
        for (const char* object : {"viewTutorial", "selectionBack", "selectionWeaponImgAll", "gun_Title",
                                   "selecitonLeftArrow", "selecitonRightArrow"})
            for (const char* type : {"mouseDown", "click"})
                counts.push_back(listeners(value(object), type));
        return counts;
    }

    // The traces since the last call without the selection screen's own
    // lines on where a touch began.
    std::string hintTraces()
    {
        std::istringstream lines(takeTraces());
        std::string kept;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("initialUserFingerLocationX", 0) != 0)
                kept += line + "\n";
        return kept;
    }
};

TEST_F(FirstUseHintsTest, HintOneShowsOnHomeAboveTheGearAndFadesInAfterASecond)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_EQ(shownHints(), "1");
    const Atom hint = picture(1);
    EXPECT_EQ(callOn("", "getChildIndex", {hint}),
              std::to_string(std::stoi(callOn("", "getChildIndex", {value("gear_Settings")})) + 1));
    EXPECT_EQ(numberOf(hint, "x"), 899);
    EXPECT_EQ(numberOf(hint, "y"), 85);
    EXPECT_EQ(numberOf(hint, "alpha"), 0);
    runSeconds(1);
    EXPECT_EQ(numberOf(hint, "alpha"), 0) << "the delay";
    runSeconds(0.25);
    EXPECT_GT(numberOf(hint, "alpha"), 0);
    EXPECT_LT(numberOf(hint, "alpha"), 1);
    runSeconds(0.3);
    EXPECT_EQ(numberOf(hint, "alpha"), 1);
    EXPECT_EQ(get("hint01Checked"), "false");

    // Remembered as closed, it shows no more; nor do hints off their screens.
    store("hint01CheckedData", razuvez::trueAtom);
    EXPECT_EQ(call("removeShownHints"), "undefined");
    EXPECT_EQ(call("frame3"), "undefined");
    EXPECT_EQ(shownHints(), "");
    EXPECT_EQ(get("hint01Checked"), "true");
    for (const char* label : {"tutorials", "weapon01"}) {
        EXPECT_EQ(call("gotoAndStop", {string(label)}), "undefined");
        EXPECT_EQ(call("checkIfHintIsNeeded"), "undefined");
        EXPECT_EQ(shownHints(), "") << label;
    }
}

TEST_F(FirstUseHintsTest, TheSelectionHintsShowTogetherAboveTheTutorialButtonEachAfterItsDelay)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    store("hint03CheckedData", razuvez::trueAtom);
    enterSelection();
    EXPECT_EQ(shownHints(), "24") << "hint 3 was closed before";
    EXPECT_EQ(call("removeShownHints"), "undefined");
    forgetClosedHints();
    enterSelection();
    EXPECT_EQ(shownHints(), "234") << "hint 1 belongs to home";
    const int tutorial = std::stoi(callOn("", "getChildIndex", {value("viewTutorial")}));
    const struct {
        int hint;
        double x, y;
        int above;  // children between the tutorial button and the hint
        double delay;
    } cases[] = {
        {2, 976, 126, 2, 0.5},
        {3, 526, 144, 1, 0.75},
        {4, 512, 336, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        const Atom hint = picture(c.hint);
        EXPECT_EQ(numberOf(hint, "x"), c.x);
        EXPECT_EQ(numberOf(hint, "y"), c.y);
        EXPECT_EQ(callOn("", "getChildIndex", {hint}), std::to_string(tutorial + 1 + c.above));
    }
    // Each fades in over half a second after its delay.
    double now = 0;
    for (double at : {0.45, 0.7, 0.95, 1.2, 1.45, 1.55}) {
        runSeconds(at - now);
        now = at;
        for (const auto& c : cases) {
            const double alpha = numberOf(picture(c.hint), "alpha");
            SCOPED_TRACE(testing::Message() << "hint " << c.hint << " at " << at << " s");
            if (at < c.delay)
                EXPECT_EQ(alpha, 0);
            else if (at < c.delay + 0.5)
                EXPECT_TRUE(alpha > 0 && alpha < 1) << alpha;
            else
                EXPECT_EQ(alpha, 1);
        }
    }
}

// Each hint lies wholly on the stage and reaches to what it points at: hint
// 1 the gear, 2 the tutorial button, 3 the weapon's name, 4 both arrows;
// together the selection hints leave three quarters of the weapon's
// picture in view.
TEST_F(FirstUseHintsTest, EachHintLiesOnTheStageAtWhatItPointsAtAndLeavesTheWeaponInView)
{
    constexpr double kReach = 24;  // the most between a hint's art and its anchor
    const auto apart = [](const Box& a, const Box& b) {
        return std::max({0.0, a.left - b.right, b.left - a.right, a.top - b.bottom, b.top - a.bottom});
    };
    const auto onStage = [&](const Box& box) {
        return box.left >= 0 && box.top >= 0 && box.right <= number("stage.stageWidth")
               && box.bottom <= number("stage.stageHeight");
    };
    ASSERT_NO_FATAL_FAILURE(reachHome());
    runSeconds(1.6);
    const Box first = boundsOf(picture(1));
    EXPECT_TRUE(onStage(first)) << first.left << " " << first.top << " " << first.right << " " << first.bottom;
    EXPECT_LE(apart(first, boundsOf(value("gear_Settings"))), kReach);

    enterSelection();
    runSeconds(1.6);
    ASSERT_EQ(shownHints(), "234");
    const struct {
        int hint;
        std::vector<const char*> anchors;
    } cases[] = {
        {2, {"viewTutorial"}},
        {3, {"gun_Title"}},
        {4, {"selecitonLeftArrow", "selecitonRightArrow"}},
    };
    std::vector<Box> hints;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        const Box box = boundsOf(picture(c.hint));
        hints.push_back(box);
        EXPECT_TRUE(onStage(box)) << box.left << " " << box.top << " " << box.right << " " << box.bottom;
        for (const char* anchor : c.anchors)
            EXPECT_LE(apart(box, boundsOf(value(anchor))), kReach) << anchor;
    }
    const Box weapon = boundsOf(value("selectionWeaponImgAll.weaponImg"));
    int covered = 0;
    int all = 0;
    for (int y = int(weapon.top); y < int(weapon.bottom); ++y) {
        for (int x = int(weapon.left); x < int(weapon.right); ++x) {
            ++all;
            covered += std::any_of(hints.begin(), hints.end(), [&](const Box& h) {
                return x >= h.left && x < h.right && y >= h.top && y < h.bottom;
            });
        }
    }
    ASSERT_GT(all, 0);
    EXPECT_LE(double(covered) / all, 0.25);
}

TEST_F(FirstUseHintsTest, HintOneClosesByTheGearOrItselfAndHidesForTheWeaponsButton)
{
    const struct {
        const char* name;
        const char* touched;  // null: the hint
        const char* closed;
        const char* label;    // the screen after the tap
        const char* shown;    // the hints it shows
    } cases[] = {
        {"the gear", "gear_Settings", "1", "home", ""},
        {"the hint", nullptr, "1", "home", ""},
        {"the weapons button", "homeSelectTrelbow", "", "weaponSelect", "234"},
    };
    ASSERT_NO_FATAL_FAILURE(reachHome());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetClosedHints();
        EXPECT_EQ(call("removeShownHints"), "undefined");
        EXPECT_EQ(call("gotoAndStop", {string("tutorials")}), "undefined");
        EXPECT_EQ(call("gotoAndStop", {string("home")}), "undefined");
        ASSERT_EQ(shownHints(), "1");
        // The buttons slide in with the home screen's entry.
        runSeconds(1.1);
        const Atom gear = value("gear_Settings");
        const Atom button = value("homeSelectTrelbow");
        takeTraces();
        removeStoreFile();
        tap(c.touched ? value(c.touched) : picture(1));
        // The weapons button leaves after its exit.
        runSeconds(0.45);
        EXPECT_EQ(get("currentFrameLabel"), c.label);
        EXPECT_EQ(shownHints(), c.shown);
        EXPECT_EQ(closedHints(), c.closed);
        EXPECT_EQ(!storeFile().empty(), *c.closed != 0) << "flushed at once";
        EXPECT_EQ(listeners(gear, "mouseDown"), 0u);
        EXPECT_EQ(listeners(button, "mouseDown"), 0u);
        EXPECT_EQ(takeTraces().find("CheckedData"), std::string::npos) << "hint 1 traces nothing";
        // The next visit shows it again unless it was closed.
        if (get("currentFrameLabel") == "weaponSelect")
            EXPECT_EQ(call("killAllEventsOfWeaponSelectScreen"), "undefined");
        EXPECT_EQ(call("gotoAndStop", {string("tutorials")}), "undefined");
        EXPECT_EQ(call("gotoAndStop", {string("home")}), "undefined");
        EXPECT_EQ(shownHints(), *c.closed ? "" : "1");
        EXPECT_EQ(call("removeShownHints"), "undefined");
    }
}

TEST_F(FirstUseHintsTest, SelectionTouchesCloseOrHideTheirHintsAndLeaveNoListener)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_EQ(call("removeShownHints"), "undefined");
    enterSelectionWithoutHints();
    const std::vector<uint32_t> before = listenerCounts();
    enum class Touch { Press, Tap, Swipe };
    const struct {
        const char* name;
        Touch touch;
        const char* object;  // null: the hint of the number in `hint`, or the stage for a swipe
        int hint;
        double byX, byY;     // a swipe's travel
        bool naming;
        const char* shown;
        const char* closed;
        const char* traces;
        const char* leavesTo;
    } cases[] = {
        {"tutorial button pressed", Touch::Press, "viewTutorial", 0, 0, 0, false, "", "2",
         "mySharedObject.data.hint02CheckedData = true\nuserIsSwiping = false\nremoving listeners\n", "tutorials"},
        {"left arrow pressed", Touch::Press, "selecitonLeftArrow.redArrow01", 0, 0, 0, false, "23", "4",
         "mySharedObject.data.hint04CheckedData = true\nremoving listeners\n", "weaponSelect"},
        {"right arrow pressed", Touch::Press, "selecitonRightArrow.redArrow02", 0, 0, 0, false, "23", "4",
         "mySharedObject.data.hint04CheckedData = true\nremoving listeners\n", "weaponSelect"},
        {"hint 2 pressed", Touch::Press, nullptr, 2, 0, 0, false, "34", "2",
         "mySharedObject.data.hint02CheckedData = true\n", "weaponSelect"},
        {"hint 3 tapped", Touch::Tap, nullptr, 3, 0, 0, false, "24", "3",
         "mySharedObject.data.hint03CheckedData = true\nuserIsSwiping = false\n", "weaponSelect"},
        {"hint 4 tapped", Touch::Tap, nullptr, 4, 0, 0, false, "23", "4",
         "mySharedObject.data.hint04CheckedData = true\nremoving listeners\n", "weaponSelect"},
        {"back button pressed", Touch::Press, "selectionBack", 0, 0, 0, false, "", "",
         "userIsSwiping = false\nremoving listeners\n", "weaponSelect"},  // it leaves by a click
        {"picture tapped", Touch::Tap, "selectionWeaponImgAll", 0, 0, 0, false, "", "",
         "userIsSwiping = false\nremoving listeners\n", "weapon01"},
        // Still a swipe when its click arrives: the picture opens nothing
        // and the hints stay.
        {"a swipe ending on the picture", Touch::Swipe, "selectionWeaponImgAll", 0, 0, 30, false, "234", "", "",
         "weaponSelect"},
        {"right swipe beyond a sixth", Touch::Swipe, nullptr, 0, 174, 0, false, "23", "4",
         "mySharedObject.data.hint04CheckedData = true\nremoving listeners\n", "weaponSelect"},
        {"right swipe within a sixth", Touch::Swipe, nullptr, 0, 168, 0, false, "234", "", "", "weaponSelect"},
        {"right swipe while naming", Touch::Swipe, nullptr, 0, 300, 0, true, "234", "", "", "weaponSelect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetClosedHints();
        enterSelection();
        ASSERT_EQ(shownHints(), "234");
        runSeconds(1.6);
        set("userInteractingWithGunName", razuvez::booleanAtom(c.naming));
        takeTraces();
        removeStoreFile();
        // The weapon's picture lies partly under others; the rest take a
        // finger at their middle.
        const Atom target = c.object ? value(c.object) : c.hint ? picture(c.hint) : razuvez::nullObjectAtom;
        const bool picture = c.object && std::string(c.object) == "selectionWeaponImgAll";
        const auto [x, y] = !c.object && !c.hint ? std::pair{300.0, 740.0} : picture ? pointHitting(target) : pointOn(target);
        touchBegin(1, x, y);
        runFrames(1);
        if (c.touch == Touch::Swipe) {
            touchMove(1, x + c.byX, y + c.byY);
            runFrames(1);
            if (picture)
                ASSERT_TRUE(hits(target, x + c.byX, y + c.byY, true)) << "the swipe ends on the picture";
        }
        if (c.touch != Touch::Press) {
            touchEnd(1, x + c.byX, y + c.byY);
            runFrames(1);
        }
        EXPECT_EQ(shownHints(), c.shown);
        EXPECT_EQ(closedHints(), c.closed);
        if (*c.closed)
            EXPECT_FALSE(storeFile().empty()) << "flushed at once";
        EXPECT_EQ(hintTraces(), c.traces);
        if (std::string(c.shown).find('4') == std::string::npos) {
            for (size_t type = 0; type < std::size(kStageTypes); ++type)
                EXPECT_EQ(listeners(value("stage"), kStageTypes[type]), before[type]) << kStageTypes[type];
        }
        if (c.touch == Touch::Press) {
            const auto [endX, endY] = pointOn(value("wsBorderBottom"));
            touchEnd(1, endX, endY);
            runFrames(1);
        }
        EXPECT_EQ(call("removeShownHints"), "undefined");
        EXPECT_EQ(shownHints(), "");
        EXPECT_EQ(listenerCounts(), before) << "every listener of every hint is gone";
        // A touch that leaves the screen finishes its exit before the next
        // case enters, or that exit would empty the next case's screen.
        runSeconds(1);
        EXPECT_EQ(get("currentFrameLabel"), c.leavesTo);
    }
}

// The back key once left the selection screen with hint 4's stage listeners
// in place: they added up over visits, and a later swipe raised
// ArgumentError 2025 on the picture they still named.
TEST_F(FirstUseHintsTest, TheBackKeyWithHintFourShownTakesItsListenersAndALaterSwipeRaisesNothing)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_EQ(call("removeShownHints"), "undefined");
    auto stageCounts = [&] {
        std::vector<uint32_t> counts;
        for (const char* type : kStageTypes)
            counts.push_back(listeners(value("stage"), type));
        return counts;
    };
    const std::vector<uint32_t> onHome = stageCounts();
    enterSelectionWithoutHints();
    const std::vector<uint32_t> without = stageCounts();
    enterSelection();
    ASSERT_EQ(shownHints(), "234");
    const std::vector<uint32_t> shown = listenerCounts();
    runSeconds(1.6);
    key(true, "Back");
    key(false, "Back");
    runSeconds(0.6);
    ASSERT_EQ(get("currentFrameLabel"), "home");
    EXPECT_EQ(stageCounts(), onHome) << "the hints' stage listeners went with the screen";
    // The buttons slide in with the home screen's entry.
    runSeconds(1.1);
    tap(value("homeSelectTrelbow"));
    runSeconds(0.5);
    ASSERT_EQ(get("currentFrameLabel"), "weaponSelect");
    ASSERT_EQ(shownHints(), "234");
    EXPECT_EQ(listenerCounts(), shown) << "one visit's listeners, not two";
    runSeconds(1.6);
    takeTraces();
    touchBegin(1, 300, 740);
    runFrames(1);
    touchMove(1, 474, 740);
    runFrames(1);
    touchEnd(1, 474, 740);
    runFrames(1);
    const std::string traces = takeTraces();
    EXPECT_EQ(traces.find("Error"), std::string::npos) << traces;
    EXPECT_EQ(closedHints(), "4") << "the swipe closed hint 4";
    EXPECT_EQ(shownHints(), "23");
    EXPECT_EQ(stageCounts(), without);
}

// A screen left with its children gone: its teardown still takes the hints'
// listeners, the stage's included, and nothing fails on the pictures gone.
TEST_F(FirstUseHintsTest, HintsRemovedAfterTheirScreenEmptiedLeaveNoListenerAndRaiseNothing)
{
    ASSERT_NO_FATAL_FAILURE(reachHome());
    EXPECT_EQ(call("removeShownHints"), "undefined");
    enterSelectionWithoutHints();
    const std::vector<uint32_t> before = listenerCounts();
    enterSelection();
    EXPECT_EQ(listeners(value("stage"), "mouseMove"), before[1] + 1);
    const std::vector<uint32_t> shown = listenerCounts();
    while (number("numChildren") > 0)
        EXPECT_EQ(call("removeChildAt", {razuvez::intAtom(0)}).substr(0, 8), "[object ");
    takeTraces();
    EXPECT_EQ(call("removeShownHints"), "undefined");
    EXPECT_EQ(takeTraces(), "userIsSwiping = false\nremoving listeners\n");
    EXPECT_EQ(listeners(value("stage"), "mouseMove"), before[1]);
    EXPECT_EQ(call("removeShownHints"), "undefined") << "once only";
    EXPECT_EQ(takeTraces(), "");
}

} // namespace
} // namespace vyr::game::test
