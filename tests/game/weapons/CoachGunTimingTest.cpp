// How long the coach gun's parts take, on the virtual clock: each motion
// followed frame by frame from the call that starts it, and the barrel
// smoke's loop and fades from the shot that sets it off.

#include <algorithm>
#include <functional>

#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {
namespace {

// Starts a movement, follows one property of the gun on the virtual clock, and compares when it
// reaches its stops with the expected times, counted from the start. The first test runs a table
// of movements one after another on the same gun, so most of its start functions first put the
// hammers, triggers or shells where the movement has to begin. The smoke test instead samples
// every frame for eight seconds and searches the record afterwards for the moments where the smoke
// appears, is full, begins to fade and vanishes.
class CoachGunTimingTest : public CoachGunFixture {
protected:
    void SetUp() override
    {
        CoachGunFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(placeGun());
    }

    // Sets angle and flag together so that they agree. Any angle but 0 counts as cocked:
    // hammers(-45, 0) leaves the front hammer cocked and the rear one down.
    void hammers(double front, double rear)
    {
        setGun("mc_Hammer.rotation", number(front));
        setGun("mc_Hammer_Rear.rotation", number(rear));
        setGunFlag("isCocked", front != 0);
        setGunFlag("isCockedRear", rear != 0);
    }

    std::string pull(const char* handler) { return gunCall(handler, {touchEvent("touchBegin", 0, 0)}); }
};

TEST_F(CoachGunTimingTest, EachPartMovesForItsOwnTime)
{
    // Seat, rest and kick are read before anything moves, since the table's stops are worked out
    // from them and the width changes once the gun turns.
    const double seat = gunNumber("chamberRoundInitialX");
    const double restX = gunNumber("stageGunX");
    const double kick = gunNumber("width") / 18;
    // Two rows fire this shot, one to follow x and one to follow the rotation, so the shell spent
    // by the first has to be reset and seated again for the second.
    const auto fireFront = [&] {
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
        seatShells(true, false);
        hammers(-45, 0);
        EXPECT_EQ(pull("pullTrigger"), "undefined");
    };
    // The hammers at the angles, the triggers at rest, then the member
    // called, or the trigger's handler touched.
    const auto withHammers = [&](double front, double rear, const char* member, bool touched = false) {
        // The returned function runs later, from the table, when this lambda's parameters are
        // gone, so it keeps copies of the angles, the member's name and the touched flag.
        return [=, this] {
            hammers(front, rear);
            for (const char* trigger : {"mc_Trigger.rotation", "mc_Trigger_Rear.rotation"})
                setGun(trigger, number(0));
            // Stays empty for cockHammer and decockHammer, which are called without arguments,
            // while the trigger handlers get one touch event.
            std::vector<razuvez::Atom> touch;
            if (touched)
                touch.push_back(touchEvent("touchBegin", 0, 0));
            EXPECT_EQ(gunCall(member, touch), "undefined");
        };
    };
    const auto fromPulled = [&](const char* release) {
        return [=, this] {
            // Starts from the front trigger's pulled angle, so that the release has a way to go.
            setGun("mc_Trigger.rotation", number(15));
            EXPECT_EQ(gunCall(release, {touchEvent("touchEnd", 0, 0)}), "undefined");
        };
    };
    const auto stageShells = [&] {
        EXPECT_EQ(gunCall("resetRound01"), "undefined");
        EXPECT_EQ(gunCall("resetRound02"), "undefined");
        EXPECT_EQ(gunCall("tweenInRounds"), "undefined");
    };
    // Stops and times pair up by position: the kick is at restX - kick after 0.05 s and back at
    // restX after 0.45 s, a return of 0.4 s. startsAt is a delay before the first movement, so the
    // closing barrels wait 0.11 s and swing for 0.2 s. That row needs the barrels left open by the
    // row before it.
    const struct {
        const char* what;
        std::function<void()> start;
        const char* path;
        std::vector<double> stops;
        double startsAt;
        std::vector<double> times;
    } motions[] = {
        {"the front hammer cocks", withHammers(0, 0, "cockHammer"), "mc_Hammer.rotation", {-45}, 0, {0.25}},
        {"then the rear one", withHammers(-45, 0, "cockHammer"), "mc_Hammer_Rear.rotation", {-45}, 0, {0.25}},
        {"the front hammer is lowered", withHammers(-45, -45, "decockHammer"), "mc_Hammer.rotation", {0}, 0, {0.35}},
        {"then the rear one", withHammers(0, -45, "decockHammer"), "mc_Hammer_Rear.rotation", {0}, 0, {0.35}},
        {"a hammer falls", withHammers(-45, 0, "pullTrigger", true), "mc_Hammer.rotation", {0}, 0, {0.05}},
        {"the front trigger is pulled", withHammers(0, 0, "pullTrigger", true), "mc_Trigger.rotation", {15}, 0, {0.1}},
        {"the rear trigger is pulled", withHammers(0, 0, "pullTriggerRear", true), "mc_Trigger_Rear.rotation", {10}, 0,
         {0.1}},
        {"a trigger is let go", fromPulled("releaseTrigger"), "mc_Trigger.rotation", {0}, 0, {0.1}},
        {"a touch ends on the gun", fromPulled("releaseTriggerStage"), "mc_Trigger.rotation", {0}, 0, {0.25}},
        {"the shot kicks the gun back and it returns", fireFront, "x", {restX - kick, restX}, 0, {0.05, 0.45}},
        {"and turns it and it turns back", fireFront, "rotation", {-8, 0}, 0, {0.05, 0.45}},
        {"the barrels swing open", [&] { gunCall("openBarrel"); }, "mc_Barrels.rotation", {30}, 0, {0.4}},
        {"and swing shut", [&] { gunCall("tweenBarrelClosed"); }, "mc_Barrels.rotation", {0}, 0.11, {0.31}},
        {"shell 1 comes to wait", stageShells, "mc_Barrels.mc_Bullet_01.x", {seat - 250}, 0.3, {0.6}},
        {"shell 2 comes to wait", stageShells, "mc_Barrels.mc_Bullet_02.x", {seat - 330}, 0.4, {0.7}},
    };
    for (const auto& m : motions) {
        SCOPED_TRACE(m.what);
        m.start();
        // Positions are kept to the twip.
        const Motion motion = follow(gunField + "." + m.path, m.stops, m.times.back() + 0.2, 0.05);
        // Two and a half frames, about 0.04 s, are allowed for the start to be noticed.
        EXPECT_NEAR(motion.started, m.startsAt, 2.5 / 60);
        expectTimes(motion.reached, m.times, m.path);
        // Lets the row's other movements run out, such as the recoil while only a hammer was
        // followed, so that they don't reach into the next row.
        runSeconds(1);
        sounds.take();
    }
}

TEST_F(CoachGunTimingTest, BarrelSmokeStartsASecondAfterTheKickFadesInHoldsAndFadesOutOnItsLoop)
{
    seatShells(true, false);
    hammers(-45, 0);
    const double shot = now();
    EXPECT_EQ(pull("pullTrigger"), "undefined");
    struct Sample {
        double t;
        double alpha;
        bool visible;
        int frame;
        std::string label;
    };
    std::vector<Sample> samples;
    // 480 frames make 8 s, enough to hold the whole run of the smoke, which ends near 7.05 s.
    for (int tick = 0; tick < 8 * 60; ++tick) {
        runFrames(1);
        samples.push_back({now() - shot, gunNumber("mc_BarrelSmoke.alpha"), gunGet("mc_BarrelSmoke.visible") == "true",
                           int(gunNumber("mc_BarrelSmoke.currentFrame")), gunGet("mc_BarrelSmoke.currentFrameLabel")});
    }
    // Gives the index of the first matching sample at or after from, or samples.size() if there is
    // none.
    const auto firstFrom = [&](size_t from, auto holds) {
        for (size_t i = from; i < samples.size(); ++i)
            if (holds(samples[i]))
                return i;
        return samples.size();
    };
    constexpr double kAlphaStep = 1.0 / 256;
    const size_t shown = firstFrom(0, [](const Sample& s) { return s.visible; });
    // Alpha is stored in steps of 1/256, so full means 0.4 less one step, about 0.396, and fading
    // means more than one step below the value found here.
    const size_t full = firstFrom(shown, [&](const Sample& s) { return s.alpha >= 0.4 - kAlphaStep; });
    const size_t fading = firstFrom(full, [&](const Sample& s) { return s.alpha < samples[full].alpha - kAlphaStep; });
    // Searched from the first visible sample, because the smoke is also hidden during the second
    // before it starts.
    const size_t hidden = firstFrom(shown, [](const Sample& s) { return !s.visible; });
    ASSERT_LT(hidden, samples.size()) << "the smoke never stopped";
    const double tolerance = 2.0 / 60;
    EXPECT_NEAR(samples[shown].t, 1.05, tolerance) << "a second after the 0.05 s kick";
    // The eased fade-in comes within the last 256th of its end early; half
    // a second before its end it is still rising.
    EXPECT_LE(samples[full].t, 4.05 + tolerance);
    const auto before = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.t >= 3.55; });
    EXPECT_LT(before->alpha, samples[full].alpha) << "fading in over 3 s";
    EXPECT_NEAR(samples[fading].t, 5.05, tolerance) << "held for 1 s after the fade-in";
    EXPECT_NEAR(samples[hidden].t, 7.05, tolerance) << "faded out over 2 s";
    EXPECT_EQ(gunGet("smokeAnimationActive"), "false");
    // The loop: one frame on every 0.05 s, from "last" back to frame 1.
    size_t wraps = 0;
    double lastStep = samples[shown].t;
    for (size_t i = shown + 1; i < hidden; ++i) {
        const Sample& before = samples[i - 1];
        const Sample& after = samples[i];
        // Samples come 60 to the second and the smoke steps 20 times, so about three samples in a
        // row show the same frame; only the changes are checked.
        if (after.frame == before.frame)
            continue;
        SCOPED_TRACE(after.t);
        // The label belongs to the sample before the change: a step away from "last" must land on
        // frame 1, and any other step goes one frame on.
        if (before.label == "last") {
            EXPECT_EQ(after.frame, 1);
            ++wraps;
        } else {
            EXPECT_EQ(after.frame, before.frame + 1);
        }
        // One and a half frames of tolerance accept steps from 0.025 to 0.075 s apart.
        EXPECT_NEAR(after.t - lastStep, 0.05, 1.5 / 60);
        lastStep = after.t;
    }
    EXPECT_GE(wraps, 2u);
    // The last step must lie within one interval of the last visible sample, so a loop that froze
    // during the fade-out would fail here.
    EXPECT_NEAR(samples[hidden - 1].t - lastStep, 0, 0.05 + 1.5 / 60) << "stepping until it stopped";
}

} // namespace
} // namespace vyr::game::test
