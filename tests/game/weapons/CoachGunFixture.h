#pragma once

// The coach gun on the game's stage: made and placed as its frame does
// (behind everything, the main timeline's stage_CoachGun) at its wide
// layout, its resting x taken, on the loading frame with the loading panels
// hidden, so that tests drive the gun alone without the option menu the
// weapon frame builds. Parts are touched where they show on the stage.

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {

struct StagePoint {
    double x = 0;
    double y = 0;
};

class CoachGunFixture : public GameFixture {
protected:
    // The wide layout of an empty store.
    static constexpr double kGunX = 328;
    static constexpr double kGunY = 271;
    static constexpr double kGunWidth = 1606;
    static constexpr double kGunHeight = 856.8;

    // The main timeline's field of the weapon the helpers below work on.
    std::string gunField = "stage_CoachGun";

    void placeGun()
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        for (const char* panel : {"loadingLeft.visible", "loadingRight.visible"})
            setPath(panel, razuvez::falseAtom);
        const razuvez::Atom gun = construct("coachGun_All");
        set("stage_CoachGun", gun);
        EXPECT_EQ(call("addChild", {gun}), text(gun));
        EXPECT_EQ(call("setChildIndex", {gun, razuvez::intAtom(0)}), "undefined");
        runFrames(1);
        setGun("x", number(kGunX));
        setGun("y", number(kGunY));
        setGun("width", number(kGunWidth));
        setGun("height", number(kGunHeight));
        EXPECT_EQ(callOn("stage_CoachGun", "updateTrelbowStageX"), "undefined");
        runFrames(2);
        takeTraces();
        sounds.played.clear();
    }

    std::string gunGet(const std::string& path) { return get(gunField + "." + path); }
    double gunNumber(const std::string& path) { return number(gunField + "." + path); }
    void setGun(const std::string& path, razuvez::Atom stored) { setPath(gunField + "." + path, stored); }
    void setGunFlag(const std::string& path, bool on) { setGun(path, on ? razuvez::trueAtom : razuvez::falseAtom); }
    std::string gunCall(const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        return callOn(gunField, name, std::move(arguments));
    }

    razuvez::Atom number(double value)
    {
        razuvez::Atom boxed = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { boxed = core->atomFromDouble(value); }));
        return boxed;
    }
    using GameFixture::number;

    // Where the part's local point shows on the stage.
    StagePoint stagePoint(const std::string& part, double localX, double localY)
    {
        StagePoint found;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom point = construct("zephyl.geom::Point", {number(localX), number(localY)});
            const razuvez::Atom clip = value(gunField + "." + part);
            razuvez::Atom argv[] = {clip, point};
            const razuvez::Atom global = razuvez::atomObject(read(clip, "localToGlobal"))->call(1, argv);
            found = {core->convertToNumber(read(global, "x")), core->convertToNumber(read(global, "y"))};
        })) << part << ": " << raisedText;
        return found;
    }

    // The part's bounds on the stage: x, y, width, height.
    std::array<double, 4> boundsOf(const std::string& part)
    {
        std::array<double, 4> found{};
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom clip = value(gunField + "." + part);
            razuvez::Atom argv[] = {clip, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(read(clip, "getBounds"))->call(1, argv);
            int index = 0;
            for (const char* side : {"x", "y", "width", "height"})
                found[index++] = core->convertToNumber(read(bounds, side));
        })) << part << ": " << raisedText;
        return found;
    }

    // The stage point nearest the middle of the part where a finger lands on
    // the part itself and not on a part over it (touch areas overlap).
    StagePoint centreOf(const std::string& part)
    {
        const std::array<double, 4> bounds = boundsOf(part);
        const razuvez::Atom clip = value(gunField + "." + part);
        constexpr int kSteps = 8;
        StagePoint best{bounds[0] + bounds[2] / 2, bounds[1] + bounds[3] / 2};
        double bestDistance = -1;
        for (int row = 0; row <= kSteps; ++row) {
            for (int column = 0; column <= kSteps; ++column) {
                const StagePoint at{bounds[0] + bounds[2] * column / kSteps, bounds[1] + bounds[3] * row / kSteps};
                if (!landsOn(at, clip))
                    continue;
                const double distance = std::hypot(at.x - (bounds[0] + bounds[2] / 2), at.y - (bounds[1] + bounds[3] / 2));
                if (bestDistance < 0 || distance < bestDistance) {
                    best = at;
                    bestDistance = distance;
                }
            }
        }
        EXPECT_GE(bestDistance, 0) << "no point of " << part << " takes a finger";
        return best;
    }

    // Whether a finger at the stage point touches the clip.
    bool landsOn(StagePoint at, razuvez::Atom clip)
    {
        const auto [x, y] = viewPoint(at.x, at.y);
        coreplayer::DisplayNode* hit = stage->displayList()->hitTest(int(std::lround(x)), int(std::lround(y)));
        if (!hit || !hit->scriptObject())
            return false;
        return static_cast<coreplayer::api::EventDispatcherObject*>(hit->scriptObject())->toAtom() == clip;
    }

    void tap(int32_t id, const std::string& part)
    {
        const StagePoint at = centreOf(part);
        touchBegin(id, at.x, at.y);
        runFrames(1);
        touchEnd(id, at.x, at.y);
        runFrames(1);
    }

    // A finger down on the part, moved by (dx, dy) stage pixels in steps of
    // a frame each, and lifted there.
    void swipe(int32_t id, const std::string& part, double dx, double dy, int steps = 4)
    {
        const StagePoint at = centreOf(part);
        touchBegin(id, at.x, at.y);
        runFrames(1);
        for (int step = 1; step <= steps; ++step) {
            touchMove(id, at.x + dx * step / steps, at.y + dy * step / steps);
            runFrames(1);
        }
        touchEnd(id, at.x + dx, at.y + dy);
        runFrames(1);
    }

    // The stage move that moves a finger by (dx, dy) in the part's own units.
    StagePoint stageMove(const std::string& part, double dx, double dy)
    {
        const StagePoint from = stagePoint(part, 0, 0);
        const StagePoint to = stagePoint(part, dx, dy);
        return {to.x - from.x, to.y - from.y};
    }

    void runSeconds(double seconds) { runFrames(int64_t(std::lround(seconds * 60))); }

    // A touch event as a part's listener gets it, at the part's local point.
    razuvez::Atom touchEvent(const char* type, double localX, double localY)
    {
        return construct("zephyl.events::TouchEvent", {string(type), razuvez::trueAtom, razuvez::falseAtom,
                                                        razuvez::intAtom(1), razuvez::trueAtom, number(localX),
                                                        number(localY)});
    }

    razuvez::Atom accelerometerEvent(double x, double y, double z)
    {
        return construct("zephyl.events::AccelerometerEvent",
                         {string("update"), razuvez::falseAtom, razuvez::falseAtom, number(0), number(x), number(y),
                          number(z)});
    }

    // A shell seated and loaded as a touch on it leaves it.
    void seatShells(bool first, bool second)
    {
        if (first)
            EXPECT_EQ(gunCall("loadRound01"), "undefined");
        if (second)
            EXPECT_EQ(gunCall("loadRound02"), "undefined");
        runSeconds(0.4);
        sounds.played.clear();
    }

    void cockBoth()
    {
        setGunFlag("isCocked", true);
        setGunFlag("isCockedRear", true);
    }

    // The barrels broken open by the lever, the swing over.
    void openByLever()
    {
        EXPECT_EQ(gunCall("zl_RegisterInitialLeverTouch", {touchEvent("touchBegin", 0, 0)}), "undefined");
        runSeconds(0.5);
    }

    // The times of the sounds of the name since the recorder was cleared,
    // from the given start.
    std::vector<double> timesOf(const std::string& name, double start)
    {
        std::vector<double> times;
        for (const PlayedSound& sound : sounds.played)
            if (sound.name == name)
                times.push_back(std::round((sound.seconds - start) * 100) / 100);
        return times;
    }

    double now() { return double(clock.nowMs()) / 1000; }

    // The times match within two frames.
    static void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 2.0 / 60) << what << " " << i;
    }
};

} // namespace vyr::game::test
