#pragma once

// The lever-action rifle on its weapon screen: the game started on its
// loading frame, the playhead sent to the rifle's frame, which makes the
// clip and builds its option menu, and the menu's placement and emptying
// of the rifle let run out. Parts are touched where they show on the stage
// through the shell's input; handlers are also called with events made for
// their thresholds.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {

class LeverRifleFixture : public GameFixture {
protected:
    struct StagePoint {
        double x = 0;
        double y = 0;
    };

    // The menu places the rifle in 0.2 s, empties it at 0.2 s and records
    // its place at 0.25 s.
    void enterRifleScreen()
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string("weapon04")}), "undefined");
        runSeconds(0.4);
        takeTraces();
        sounds.played.clear();
    }

    static std::string at(const std::string& path) { return path.empty() ? "stage_M1873" : "stage_M1873." + path; }
    std::string rifleGet(const std::string& path) { return get(at(path)); }
    double rifleNumber(const std::string& path) { return number(at(path)); }
    void setRifleValue(const std::string& path, razuvez::Atom stored) { setPath(at(path), stored); }
    void setRifle(const std::string& path, double stored) { setPath(at(path), boxed(stored)); }
    void setRifleFlag(const std::string& path, bool on)
    {
        setRifleValue(path, on ? razuvez::trueAtom : razuvez::falseAtom);
    }
    void setRifleText(const std::string& path, const char* stored) { setRifleValue(path, string(stored)); }
    std::string rifleCall(const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        return callOn("stage_M1873", name, std::move(arguments));
    }
    std::string partCall(const std::string& part, const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        return callOn(at(part), name, std::move(arguments));
    }

    razuvez::Atom boxed(double value)
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { made = core->atomFromDouble(value); }));
        return made;
    }

    void runSeconds(double seconds) { runFrames(int64_t(std::lround(seconds * 60))); }
    double now() { return double(clock.nowMs()) / 1000; }

    // A touch event as a part's listener gets it, at the part's local point.
    razuvez::Atom touchEvent(const char* type, double localX, double localY)
    {
        return construct("zephyl.events::TouchEvent", {string(type), razuvez::trueAtom, razuvez::falseAtom,
                                                        razuvez::intAtom(1), razuvez::trueAtom, boxed(localX),
                                                        boxed(localY)});
    }

    // A live round chambered and the hammer cocked, the safety off, the
    // magazine holding the rest of the count.
    void readyToFire(int32_t count)
    {
        setRifleValue("bulletCount", razuvez::intAtom(count));
        EXPECT_EQ(partCall("mc_ChamberRound", "gotoAndStop", {string("pistol1911_Full")}), "undefined");
        setRifle("mc_ChamberRound.y", rifleNumber("chamberBulletY"));
        setRifle("mc_ChamberRound.alpha", 1);
        setRifleFlag("isCocked", true);
        setRifle("mc_Hammer.rotation", -56);
        setRifleText("firingMode", "semi");
    }

    // The lever turned to the rotation as a drag over its area leaves it:
    // the action follows and is polled.
    void leverTo(double rotation)
    {
        setRifleFlag("baganOnLever", true);
        const double from = rifleNumber("mc_Lever.rotation");
        setRifle("initialXFingerLocation", 0);
        EXPECT_EQ(rifleCall("zl_MoveFingerOnStage", {touchEvent("touchMove", from - rotation, 0)}), "undefined");
        setRifleFlag("baganOnLever", false);
    }

    // Where the part's local point shows on the stage.
    StagePoint stagePoint(const std::string& part, double localX, double localY)
    {
        StagePoint found;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom point = construct("zephyl.geom::Point", {boxed(localX), boxed(localY)});
            const razuvez::Atom clip = value(at(part));
            razuvez::Atom argv[] = {clip, point};
            const razuvez::Atom global = razuvez::atomObject(read(clip, "localToGlobal"))->call(1, argv);
            found = {core->convertToNumber(read(global, "x")), core->convertToNumber(read(global, "y"))};
        })) << part << ": " << raisedText;
        return found;
    }

    // The stage distance that moves a finger by (dx, dy) in the part's own units.
    StagePoint stageMove(const std::string& part, double dx, double dy)
    {
        const StagePoint from = stagePoint(part, 0, 0);
        const StagePoint to = stagePoint(part, dx, dy);
        return {to.x - from.x, to.y - from.y};
    }

    // The part's bounds on the stage: x, y, width, height.
    std::array<double, 4> boundsOf(const std::string& part)
    {
        std::array<double, 4> bounds{};
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom clip = value(at(part));
            razuvez::Atom argv[] = {clip, value("stage")};
            const razuvez::Atom box = razuvez::atomObject(read(clip, "getBounds"))->call(1, argv);
            int index = 0;
            for (const char* side : {"x", "y", "width", "height"})
                bounds[index++] = core->convertToNumber(read(box, side));
        })) << part << ": " << raisedText;
        return bounds;
    }

    // The points of a grid over the part's bounds where a finger lands on
    // the part itself (touch areas and parts overlap), nearest the middle first.
    std::vector<StagePoint> pointsOn(const std::string& part)
    {
        const std::array<double, 4> bounds = boundsOf(part);
        const razuvez::Atom clip = value(at(part));
        const StagePoint middle{bounds[0] + bounds[2] / 2, bounds[1] + bounds[3] / 2};
        constexpr int kSteps = 16;
        std::vector<StagePoint> points;
        for (int row = 0; row <= kSteps; ++row)
            for (int column = 0; column <= kSteps; ++column) {
                const StagePoint point{bounds[0] + bounds[2] * column / kSteps, bounds[1] + bounds[3] * row / kSteps};
                if (landsOn(point, clip))
                    points.push_back(point);
            }
        std::sort(points.begin(), points.end(), [&](StagePoint a, StagePoint b) {
            return std::hypot(a.x - middle.x, a.y - middle.y) < std::hypot(b.x - middle.x, b.y - middle.y);
        });
        EXPECT_FALSE(points.empty()) << "no point of " << part << " takes a finger";
        return points;
    }

    StagePoint landingOn(const std::string& part)
    {
        const std::vector<StagePoint> points = pointsOn(part);
        return points.empty() ? StagePoint{} : points.front();
    }

    // Whether a finger moved along the segment stays on the part.
    bool staysOn(StagePoint from, StagePoint by, const std::string& part)
    {
        const razuvez::Atom clip = value(at(part));
        constexpr int kSteps = 10;
        for (int step = 0; step <= kSteps; ++step)
            if (!landsOn({from.x + by.x * step / kSteps, from.y + by.y * step / kSteps}, clip))
                return false;
        return true;
    }

    bool landsOn(StagePoint point, razuvez::Atom clip)
    {
        const auto [x, y] = viewPoint(point.x, point.y);
        coreplayer::DisplayNode* hit = stage->displayList()->hitTest(int(std::lround(x)), int(std::lround(y)));
        if (!hit || !hit->scriptObject())
            return false;
        return static_cast<coreplayer::api::EventDispatcherObject*>(hit->scriptObject())->toAtom() == clip;
    }

    void tap(int32_t id, const std::string& part)
    {
        const StagePoint point = landingOn(part);
        touchBegin(id, point.x, point.y);
        runFrames(1);
        touchEnd(id, point.x, point.y);
        runFrames(1);
    }

    // A finger down at the stage point, moved by (dx, dy) stage pixels in
    // steps of a frame each, and lifted there.
    void drag(int32_t id, StagePoint from, StagePoint by, int steps = 6)
    {
        touchBegin(id, from.x, from.y);
        runFrames(1);
        for (int step = 1; step <= steps; ++step) {
            touchMove(id, from.x + by.x * step / steps, from.y + by.y * step / steps);
            runFrames(1);
        }
        touchEnd(id, from.x + by.x, from.y + by.y);
        runFrames(1);
    }

    // The lever taken by a finger and swept open by so many degrees and
    // back by so many, through the shell's input: the finger starts on the
    // lever where its way, once the lever lets the touch through, stays on
    // the lever's area.
    void workLever(int32_t id, double open, double close)
    {
        const StagePoint out = stageMove("mc_hitbox_Lever", open, 0);
        const StagePoint back = stageMove("mc_hitbox_Lever", -close, 0);
        const std::vector<StagePoint> onLever = pointsOn("mc_Lever");
        setRifleFlag("mc_Lever.mouseEnabled", false);
        StagePoint start;
        bool found = false;
        for (const StagePoint& point : onLever) {
            if (staysOn(point, out, "mc_hitbox_Lever")
                && staysOn({point.x + out.x, point.y + out.y}, back, "mc_hitbox_Lever")) {
                start = point;
                found = true;
                break;
            }
        }
        setRifleFlag("mc_Lever.mouseEnabled", true);
        ASSERT_TRUE(found) << "no way for the lever's drag";
        touchBegin(id, start.x, start.y);
        runFrames(1);
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step) {
            touchMove(id, start.x + out.x * step / kSteps, start.y + out.y * step / kSteps);
            runFrames(1);
        }
        for (int step = 1; step <= kSteps; ++step) {
            touchMove(id, start.x + out.x + back.x * step / kSteps, start.y + out.y + back.y * step / kSteps);
            runFrames(1);
        }
        touchEnd(id, start.x + out.x + back.x, start.y + out.y + back.y);
        runFrames(1);
    }

    // An upward swipe over the lever's area beside the lever, by so many of
    // the area's units.
    void loadingSwipe(int32_t id, double up)
    {
        const StagePoint by = stageMove("mc_hitbox_Lever", 0, -up);
        for (const StagePoint& point : pointsOn("mc_hitbox_Lever"))
            if (staysOn(point, by, "mc_hitbox_Lever")) {
                drag(id, point, by, 4);
                return;
            }
        ADD_FAILURE() << "no way for a loading swipe";
    }

    // The rifle's child at the index, kept on the rifle under the name so
    // that tests reach it by path; the path.
    std::string keepChild(int32_t index, const char* name)
    {
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom rifle = value("stage_M1873");
            razuvez::Atom argv[] = {rifle, razuvez::intAtom(index)};
            write(rifle, name, razuvez::atomObject(read(rifle, "getChildAt"))->call(1, argv));
        })) << raisedText;
        return at(name);
    }

    // The names played since the recorder was cleared.
    std::vector<std::string> played() { return sounds.take(); }
    size_t countOf(const std::vector<std::string>& names, const std::string& name)
    {
        size_t count = 0;
        for (const std::string& each : names)
            count += each == name;
        return count;
    }
};

} // namespace vyr::game::test
