#pragma once

// The weapon-selection screen of the game's movie: the game started on the
// virtual clock, its hand-over to the home screen called off, the store
// seeded as an earlier run would have left it, and the playhead sent to
// "weaponSelect". Fingers land on points of the live instances' bounds on
// the stage.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {

class SelectionFixture : public GameFixture {
protected:
    struct Point {
        double x = 0;
        double y = 0;
    };
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
        Point centre() const { return {x + width / 2, y + height / 2}; }
    };

    // The game on its loading frame, the store holding the values. The
    // first-use hints were closed long ago: the screen shows none.
    void startWithStore(const std::vector<std::pair<const char*, razuvez::Atom>>& stored = {})
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        for (const char* hint : {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData", "hint04CheckedData"})
            store(hint, razuvez::trueAtom);
        if (!stored.empty())
            seedStore(stored);
    }

    // Every screen leaves as the game's do: its children removed, then the
    // playhead moved.
    void goToScreen(const char* label)
    {
        for (int32_t child = int32_t(number("numChildren")); child > 0; --child)
            ASSERT_EQ(call("removeChildAt", {razuvez::intAtom(0)}).substr(0, 8), "[object ");
        EXPECT_EQ(call("gotoAndStop", {string(label)}), "undefined");
    }

    // The selection screen entered from wherever the playhead stands.
    void enterSelection()
    {
        ASSERT_NO_FATAL_FAILURE(goToScreen("weaponSelect"));
        EXPECT_EQ(get("currentFrameLabel"), "weaponSelect");
    }

    void startOnSelection(const std::vector<std::pair<const char*, razuvez::Atom>>& stored = {})
    {
        ASSERT_NO_FATAL_FAILURE(startWithStore(stored));
        enterSelection();
    }

    // Leaves the screen for a weapon's stage, from which the game comes
    // back to it.
    void leaveSelection() { goToScreen("weapon01"); }

    // So many seconds of frames at 60 a second.
    void wait(double seconds) { runFrames(int64_t(std::lround(seconds * 60))); }

    Box boundsOf(const std::string& path)
    {
        Box box;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom object = value(path);
            const razuvez::Atom getBounds = read(object, "getBounds");
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(getBounds)->call(1, argv);
            box = {core->convertToNumber(read(bounds, "x")), core->convertToNumber(read(bounds, "y")),
                   core->convertToNumber(read(bounds, "width")), core->convertToNumber(read(bounds, "height"))};
        })) << path << ": " << raisedText;
        return box;
    }

    // Whether the instance's own shapes lie under the stage point.
    bool hits(const std::string& path, Point point)
    {
        return callOn(path, "hitTestPoint",
                      {core->atomFromDouble(point.x), core->atomFromDouble(point.y), razuvez::trueAtom})
               == "true";
    }

    // A point of the instance's shapes nearest the middle of its bounds,
    // on a grid of whole fours of pixels (which a touch reaches exactly).
    Point centreOf(const std::string& path)
    {
        const Box box = boundsOf(path);
        const Point centre = box.centre();
        constexpr double kStep = 4;
        for (double ring = 0; ring < std::max(box.width, box.height) / 2; ring += kStep) {
            for (double dx = -ring; dx <= ring; dx += kStep) {
                for (double dy = -ring; dy <= ring; dy += kStep) {
                    const Point point{std::round((centre.x + dx) / kStep) * kStep,
                                      std::round((centre.y + dy) / kStep) * kStep};
                    if (hits(path, point))
                        return point;
                }
            }
        }
        ADD_FAILURE() << path << " has no shape in its bounds";
        return centre;
    }

    void tap(Point at)
    {
        touchBegin(1, at.x, at.y);
        touchEnd(1, at.x, at.y);
    }

    // The picture clip's and the description clip's frames, and the name shown.
    std::string shownWeapon()
    {
        return get("selectionWeaponImgAll.currentFrame") + " " + get("selectionDescriptionAll.currentFrame") + " "
               + get("gun_Title.text");
    }

    std::string stored(const char* key) { return get(std::string("mySharedObject.data.") + key); }
};

// The names an empty store shows, weapon 1 first.
inline constexpr const char* kDefaultNames[] = {"CAPLOCK BLUNDERBUSS", "COLT 1851 NAVY",  "COLT SINGLE ACTION",
                                               "WINCHESTER MODEL 1873", "FLINTLOCK RIFLE", "COACH GUN"};

} // namespace vyr::game::test
