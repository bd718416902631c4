// The weapons as a user sees them: the main program run headless over the
// game's bundle with a touch file writes its frames, and the same touches
// replayed on the fixture's clock tell what the frames should show, with
// ink where the named instances stand, and what is played.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/motion/MotionProvider.h"
#include "host/motion/MotionScript.h"
#include "platform/ios/ScriptedMotion.h"
#include "tests/game/ProgramFramesFixture.h"

namespace vyr::game::test {
namespace {

class WeaponVisibleEndTest : public ProgramFramesFixture {
protected:
    // Pixels of fire, far more red than blue, that were not so in a frame
    // before it: the guns' wood is of those colours too, their steel, black
    // and grey never.
    double fireInside(const swfbuild::Pixels& pixels, const swfbuild::Pixels& before, const std::string& path)
    {
        const auto fiery = [](uint32_t argb) {
            const int red = int(argb >> 16 & 0xff);
            const int blue = int(argb & 0xff);
            return red > 80 && red > blue + 60;
        };
        return shareInside(pixels, screenBox(pixels, path),
                           [&](size_t at) { return fiery(pixels.argb[at]) && !fiery(before.argb[at]); });
    }

    // Pixels of smoke over what was the backdrop in a frame before it: a
    // plain grey, however faint the alpha the shot drew makes it, over what
    // that alpha leaves of the backdrop, where the steel the guns move there
    // stays bluish down to its faintest edges and their fire is red. The
    // grey and the share of the backdrop are those that leave the pixel
    // least.
    static bool smokeOver(const swfbuild::Pixels& pixels, const swfbuild::Pixels& before, size_t at)
    {
        const uint32_t argb = pixels.argb[at];
        double sum = 0, along = 0, backdropSum = 0, length = 0;
        for (int index = 0; index < 3; ++index) {
            sum += channel(argb, index);
            along += channel(argb, index) * kBackdrop[index];
            backdropSum += kBackdrop[index];
            length += double(kBackdrop[index]) * kBackdrop[index];
        }
        const double determinant = 3 * length - backdropSum * backdropSum;
        double share = (3 * along - backdropSum * sum) / determinant;
        double grey = (length * sum - backdropSum * along) / determinant;
        if (share < 0) {
            share = 0;
            grey = sum / 3;
        }
        return strayFrom(argb, grey, share) <= kBackdropRounding && grey > 32 && onBackdrop(before.argb[at]);
    }

    double smokeInside(const swfbuild::Pixels& pixels, const swfbuild::Pixels& before, const std::string& path)
    {
        return shareInside(pixels, screenBox(pixels, path), [&](size_t at) { return smokeOver(pixels, before, at); });
    }

    // Pixels of smoke in the instance's bounds on the outermost rows and
    // columns of the stage: none when the smoke lies wholly on it.
    double smokeAtStageEdge(const swfbuild::Pixels& pixels, const swfbuild::Pixels& before, const std::string& path)
    {
        const ScreenBox edges = stageBox(pixels);
        const auto onEdge = [&](size_t at) {
            const int column = int(at % pixels.width), row = int(at / pixels.width);
            return (column == edges.left || column == edges.right - 1 || row == edges.top || row == edges.bottom - 1)
                   && smokeOver(pixels, before, at);
        };
        return shareInside(pixels, screenBox(pixels, path), onEdge);
    }

    // Pixels that differ at all from a frame before it: the guns' stage has
    // nothing moving behind them that a tolerance would need to pass over.
    static double changedInside(const swfbuild::Pixels& pixels, const swfbuild::Pixels& before, const ScreenBox& box)
    {
        return shareInside(pixels, box, [&](size_t at) { return pixels.argb[at] != before.argb[at]; });
    }

    // A child the weapon clip made, kept on the clip under its class's name
    // so that paths reach it: the first of the class, as the clips put what
    // they make beneath their parts.
    void keepMade(const std::string& clip, const char* className)
    {
        const std::string shown = std::string("[object ") + className + "]";
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom gun = value(clip);
            razuvez::Atom made = razuvez::nullObjectAtom;
            razuvez::Atom argv[] = {gun, razuvez::intAtom(0)};
            const int32_t children = int32_t(core->convertToNumber(read(gun, "numChildren")));
            for (int32_t index = 0; index < children && razuvez::isNull(made); ++index) {
                argv[1] = razuvez::intAtom(index);
                const razuvez::Atom child = razuvez::atomObject(read(gun, "getChildAt"))->call(1, argv);
                if (text(child) == shown)
                    made = child;
            }
            write(gun, className, made);
        })) << raisedText;
    }

    // The names of the sounds played, in order, that are among those named.
    std::vector<std::string> playedAmong(const std::vector<std::string>& names)
    {
        std::vector<std::string> among;
        for (const std::string& name : sounds.take())
            if (std::find(names.begin(), names.end(), name) != names.end())
                among.push_back(name);
        return among;
    }

    // The motion file timed from now, as the program times it from the
    // start of its touches.
    void playMotion(const char* path)
    {
        std::string error;
        std::unique_ptr<host::MotionScript> script = host::MotionScript::load(path, &error);
        ASSERT_TRUE(script) << error;
        motion.emplace(std::move(script), host::MotionProvider::current(), loop);
        ASSERT_TRUE(motion->start());
    }

    void TearDown() override
    {
        motion.reset();
        GameFixture::TearDown();
    }

    std::optional<ScriptedMotion> motion;

    // What a frame must show: a field down a path and its value there, the
    // instances with ink in their bounds, those showing fire there that the
    // frame at the calm tick did not, those whose pixels differ from that
    // frame's, those showing smoke there, all of it on the stage, and those
    // hidden by what stands over them, their bounds showing that frame's
    // pixels unchanged. A child the weapon made is reached by its class's
    // name on the clip.
    struct Check {
        int tick;
        const char* path;
        const char* is;
        std::vector<const char*> inked;
        std::vector<const char*> afire = {};
        int calm = 0;
        const char* madeChild = nullptr;
        std::vector<const char*> changed = {};
        std::vector<const char*> smoky = {};
        std::vector<const char*> hidden = {};
        // Above 0, a number read back within this much of is.
        double within = 0;
    };

    // The ticks whose frames the checks read, and the others given.
    static std::set<int64_t> ticksOf(const std::vector<Check>& checks, std::set<int64_t> others = {})
    {
        for (const Check& check : checks) {
            others.insert(check.tick);
            if (check.calm > 0)
                others.insert(check.calm);
        }
        return others;
    }

    // The touches, and the motion file's readings when there is one,
    // replayed from the start on the fixture's clock, each check made at the
    // tick of the program's, against the frame it had shown by then.
    void replayAndCheck(const char* touches, const std::vector<Check>& checks, const char* motionFile = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(playTouches(touches));
        if (motionFile)
            ASSERT_NO_FATAL_FAILURE(playMotion(motionFile));
        int tick = 1;
        for (const Check& check : checks) {
            SCOPED_TRACE(check.tick);
            ASSERT_NO_FATAL_FAILURE(runFrames(check.tick - tick));
            tick = check.tick;
            const std::string path = check.path;
            if (check.madeChild)
                keepMade(path.substr(0, path.find('.')), check.madeChild);
            if (check.within > 0)
                EXPECT_NEAR(std::stod(get(path)), std::stod(check.is), check.within) << path;
            else
                EXPECT_EQ(get(path), check.is) << path;
            const swfbuild::Pixels& shot = frame(stage->frameShownAtTick());
            for (const char* clip : check.inked)
                EXPECT_GT(inkInside(shot, clip), 0.03) << clip;
            for (const char* clip : check.afire)
                EXPECT_GT(fireInside(shot, frame(check.calm), clip), 0.1) << clip;
            for (const char* clip : check.changed)
                EXPECT_GT(changedInside(shot, frame(check.calm), screenBox(shot, clip)), 0.1) << clip;
            for (const char* clip : check.smoky) {
                EXPECT_GT(smokeInside(shot, frame(check.calm), clip), 0.01) << clip;
                EXPECT_EQ(smokeAtStageEdge(shot, frame(check.calm), clip), 0) << clip << " reaches the stage's edge";
            }
            for (const char* clip : check.hidden)
                EXPECT_EQ(changedInside(shot, frame(check.calm), screenBox(shot, clip)), 0) << clip;
        }
    }
};

// A suite a run, so that the runs, long as they are, go side by side.
class CoachGunVisibleEndTest : public WeaponVisibleEndTest {};
class CoachGunSoundVisibleEndTest : public WeaponVisibleEndTest {};
class CoachGunJerkVisibleEndTest : public WeaponVisibleEndTest {};
class RifleVisibleEndTest : public WeaponVisibleEndTest {};
class FlintlockVisibleEndTest : public WeaponVisibleEndTest {};
class SingleActionVisibleEndTest : public WeaponVisibleEndTest {};
class CapAndBallVisibleEndTest : public WeaponVisibleEndTest {};
class BlunderbussVisibleEndTest : public WeaponVisibleEndTest {};
class RevolverPanelVisibleEndTest : public WeaponVisibleEndTest {};

// Options set through the panel and saved, the gun opened, both shells
// seated, the gun closed, both hammers cocked and both barrels fired, the
// gun opened again and both fired shells thrown out by swipes along the
// barrels, all by touches: the frames show the seated shells, the fire
// after each shot, the barrel smoke 2 s after the second and each thrown
// shell in its flight.
TEST_F(CoachGunVisibleEndTest, TheCoachGunIsSetUpLoadedCockedFiredAndEmptiedByTouch)
{
    constexpr int kFrames = 1740;
    const std::vector<Check> checks = {
        {984, "stage_CoachGun.simulateSmokeEffects", "true", {"stage_CoachGun"}},
        {984, "stage_CoachGun.enableCameraZephyl", "true", {}},
        {984, "mySharedObject.data.smokeEffectsCoachGunData", "1", {}},
        {984, "mySharedObject.data.enableCameraZephylCoachGunData", "1", {}},
        {1179, "stage_CoachGun.bulletCount", "2",
         {"stage_CoachGun.mc_Barrels.mc_Bullet_01", "stage_CoachGun.mc_Barrels.mc_Bullet_02"}},
        // Each shot's puff billows from the muzzle and drifts away from it,
        // all of it on the stage.
        {1319, "stage_CoachGun.mc_FireBurst.visible", "true", {}, {"stage_CoachGun.mc_FireBurst"}, 1316},
        {1319, "stage_CoachGun.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1322, "stage_CoachGun.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1316, "muzzleSmoke_PuffRight", {},
         {"stage_CoachGun.muzzleSmoke_PuffRight"}},
        {1415, "stage_CoachGun.mc_FireBurst.visible", "true", {}, {"stage_CoachGun.mc_FireBurst"}, 1412},
        {1415, "stage_CoachGun.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1418, "stage_CoachGun.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1412, "muzzleSmoke_PuffRight", {},
         {"stage_CoachGun.muzzleSmoke_PuffRight"}},
        {1533, "stage_CoachGun.mc_BarrelSmoke.visible", "true", {}, {}, 1412, nullptr, {"stage_CoachGun.mc_BarrelSmoke"}},
        {1615, "stage_CoachGun.barrelOpen", "true", {}},
        // Each swipe throws one fired shell out of the breech, shell 1 first.
        {1640, "stage_CoachGun.round01IsLoaded", "false", {}, {}, 0, "CoachGun_Ejected_Rounds"},
        {1640, "stage_CoachGun.round02IsLoaded", "true", {"stage_CoachGun.CoachGun_Ejected_Rounds"}, {}, 1615,
         "CoachGun_Ejected_Rounds", {"stage_CoachGun.CoachGun_Ejected_Rounds"}},
        {1640, "stage_CoachGun.CoachGun_Ejected_Rounds.mc_Bullet_01.currentFrame", "2", {}, {}, 0,
         "CoachGun_Ejected_Rounds"},
        {1730, "stage_CoachGun.round02IsLoaded", "false", {"stage_CoachGun.CoachGun_Ejected_Rounds"}, {}, 1615,
         "CoachGun_Ejected_Rounds", {"stage_CoachGun.CoachGun_Ejected_Rounds"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_COACHGUN_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_COACHGUN_TOUCHES, checks));
    EXPECT_EQ(playedAmong({"CoachGun_Barrel_Lever_Open", "CoachGun_Shell_Load", "CoachGun_Cock", "CoachGun_Fire",
                           "CoachGun_Shell_UnLoad"}),
              (std::vector<std::string>{"CoachGun_Barrel_Lever_Open", "CoachGun_Shell_Load", "CoachGun_Shell_Load",
                                        "CoachGun_Cock", "CoachGun_Cock", "CoachGun_Fire", "CoachGun_Fire",
                                        "CoachGun_Barrel_Lever_Open", "CoachGun_Shell_UnLoad",
                                        "CoachGun_Shell_UnLoad"}));
}

// The first shot of the coach gun's touches, its trigger touched at
// 21.95 s, tick 1317 of the run's clock: its report starts in the run's WAV
// file within a tick of that time, the half second before it silent.
TEST_F(CoachGunSoundVisibleEndTest, TheShotIsHeardAtTheTickItIsFired)
{
    constexpr int kFrames = 1340;
    constexpr double kTriggerSeconds = 21.95;
    const std::string wav = (folder / "run.wav").string();
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_COACHGUN_TOUCHES, {}, {}, wav));
    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    const auto little = [&](size_t at, int count) {
        uint32_t value = 0;
        for (int k = count - 1; k >= 0; --k)
            value = value << 8 | uint8_t(bytes[at + size_t(k)]);
        return value;
    };
    ASSERT_EQ(little(22, 2), 2u) << "stereo";
    ASSERT_EQ(little(34, 2), 16u) << "16-bit";
    const double rate = little(24, 4);
    const size_t frames = (bytes.size() - 44) / 4;
    EXPECT_NEAR(double(frames) / rate, kFrames / 60.0, 2.0 / 60) << "the file as long as the run";
    const auto loud = [&](size_t frame) {
        for (size_t channel = 0; channel < 2; ++channel) {
            const int16_t sample = int16_t(little(44 + frame * 4 + channel * 2, 2));
            if (sample > 50 || sample < -50)
                return true;
        }
        return false;
    };
    size_t onset = size_t((kTriggerSeconds - 0.5) * rate);
    while (onset < frames && !loud(onset))
        ++onset;
    ASSERT_LT(onset, frames) << "no report";
    EXPECT_NEAR(double(onset) / rate, kTriggerSeconds, 1.0 / 60);
}

// The coach gun broken open by its lever and snapped shut by a jerk of the
// device, read from a motion file: the gun listens fast once open, the
// frames show it open with its shells waiting beside the breech before the
// jerk, and closed with them gone after it, the barrels' pixels moved.
TEST_F(CoachGunJerkVisibleEndTest, AJerkOfTheDeviceSnapsTheOpenCoachGunShut)
{
    constexpr int kFrames = 900;
    const std::vector<Check> checks = {
        {770, "stage_CoachGun.barrelOpen", "true",
         {"stage_CoachGun.mc_Barrels", "stage_CoachGun.mc_Barrels.mc_Bullet_01"}},
        {770, "stage_CoachGun.accelUpdateInterval", "25", {}},
        {770, "stage_CoachGun.accelUpdateInterval2", "50", {}},
        {840, "stage_CoachGun.barrelOpen", "false", {"stage_CoachGun.mc_Barrels"}, {}, 770, nullptr,
         {"stage_CoachGun.mc_Barrels"}},
        {840, "stage_CoachGun.mc_Barrels.mc_Bullet_01.visible", "false", {}},
        {840, "stage_CoachGun.accelUpdateInterval", "100000", {}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_COACHGUN_JERK_TOUCHES, ticksOf(checks), GAME_COACHGUN_JERK_MOTION));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_COACHGUN_JERK_TOUCHES, checks, GAME_COACHGUN_JERK_MOTION));
    EXPECT_EQ(playedAmong({"CoachGun_Barrel_Lever_Open", "CoachGun_Barrel_Close"}),
              (std::vector<std::string>{"CoachGun_Barrel_Lever_Open", "CoachGun_Barrel_Close"}));
}

// Options saved through the panel, three rounds pushed in, the safety off,
// the lever worked, the trigger pulled and the lever worked again, all by
// touches: the frames show the muzzle fire and the fired case thrown out
// with its trail.
TEST_F(RifleVisibleEndTest, TheRifleIsLoadedWorkedAndFiredByTouch)
{
    constexpr int kFrames = 1434;
    const std::vector<Check> checks = {
        {984, "stage_M1873.simulateSmokeEffects", "true", {"stage_M1873"}},
        {984, "stage_M1873.enableCameraZephyl", "true", {}},
        {984, "mySharedObject.data.smokeEffectsM1873Data", "1", {}},
        {984, "mySharedObject.data.enableCameraZephylM1873Data", "1", {}},
        {1234, "stage_M1873.bulletCount", "3", {"stage_M1873"}},
        // Each shot makes its own puff at the muzzle, at a place drawn at
        // random over a span ahead of it, all of it on the stage.
        {1342, "stage_M1873.mc_FireBurst.visible", "true", {}, {"stage_M1873.mc_FireBurst"}, 1339},
        {1342, "stage_M1873.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1352, "stage_M1873.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1339, "muzzleSmoke_PuffRight", {},
         {"stage_M1873.muzzleSmoke_PuffRight"}},
        {1416, "stage_M1873.Winchester44All.currentLabel", "pistol1911_Spent", {}, {}, 0, "Winchester44All"},
        {1416, "stage_M1873.bullet_Smoke_Dot.visible", "true", {}, {}, 0, "bullet_Smoke_Dot"},
        {1429, "stage_M1873.mc_ChamberRound.currentLabel", "pistol1911_Full", {"stage_M1873"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_RIFLE_TOUCHES, ticksOf(checks, {1400})));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_RIFLE_TOUCHES, checks));
    // The case rises with its trail over the action, right of the hammer's
    // way, as far as the program's own draws send it: the frame shows there
    // what the frame before the second stroke did not.
    const swfbuild::Pixels& thrown = frame(1416);
    const ScreenBox receiver = screenBox(thrown, "stage_M1873.mc_Receiver");
    const ScreenBox above{receiver.right, receiver.top - (receiver.bottom - receiver.top),
                          receiver.right + (receiver.right - receiver.left), receiver.top};
    EXPECT_GT(changedInside(thrown, frame(1400), above), 0.1);
    EXPECT_EQ(playedAmong({"Win1873_Loading", "Win1873_Lever_Open", "Win1873_Lever_Close", "Win1873_Fire",
                           "m4_RoundEject"}),
              (std::vector<std::string>{"Win1873_Loading", "Win1873_Loading", "Win1873_Loading", "Win1873_Lever_Open",
                                        "Win1873_Lever_Close", "Win1873_Fire", "m4_RoundEject", "Win1873_Lever_Open",
                                        "Win1873_Lever_Close"}));
    EXPECT_EQ(get("stage_M1873.bulletCount"), "2");
}

// Options saved through the panel, then the flintlock half cocked, primed,
// shut, charged through the muzzle, full cocked and fired, all by touches:
// the frames show the sparks, the pan's burst and the muzzle fire, and the
// barrel smoke has begun its fade-in.
TEST_F(FlintlockVisibleEndTest, TheFlintlockIsPrimedChargedCockedAndFiredByTouch)
{
    constexpr int kFrames = 2064;
    const std::vector<Check> checks = {
        {984, "stage_Flintlock.simulateSmokeEffects", "true", {"stage_Flintlock"}},
        {984, "stage_Flintlock.enableCameraZephyl", "true", {}},
        {984, "mySharedObject.data.smokeEffectsFlintlockData", "1", {}},
        {984, "mySharedObject.data.enableCameraZephylFlintlockData", "1", {}},
        {1144, "stage_Flintlock.panPrimed", "true", {"stage_Flintlock.mc_PanPrimer"}},
        {1684, "stage_Flintlock.ballJammed", "true", {"stage_Flintlock.mc_Ramrod"}},
        // Rammed home, the ball lies inside the barrel, which hides it.
        {1700, "stage_Flintlock.mc_Ball.x", "1300", {}, {}, 1144, nullptr, {}, {}, {"stage_Flintlock.mc_Ball"}},
        {1979, "stage_Flintlock.isCocked", "false", {"stage_Flintlock.mc_Hammer"}},
        {1980, "stage_Flintlock.Ambers_All.visible", "true", {}, {"stage_Flintlock.Ambers_All"}, 1976, "Ambers_All"},
        {1988, "stage_Flintlock.mc_PanBurst.visible", "true", {}, {"stage_Flintlock.mc_PanBurst"}, 1976},
        // The puff billows from the muzzle as the fire fades.
        {1993, "stage_Flintlock.mc_FireBurst.visible", "true", {}, {"stage_Flintlock.mc_FireBurst"}, 1976},
        {1993, "stage_Flintlock.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1997, "stage_Flintlock.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1976, "muzzleSmoke_PuffRight", {},
         {"stage_Flintlock.muzzleSmoke_PuffRight"}},
        {2059, "stage_Flintlock.smokeAnimationActive", "true", {}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_FLINTLOCK_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_FLINTLOCK_TOUCHES, checks));
    EXPECT_EQ(playedAmong({"Flintlock_PrimePan", "Flintlock_Horn", "Flintlock_BallLoad", "Flintlock_Rod_Ram",
                           "Flintlock_FullCock", "Flintlock_Fire"}),
              (std::vector<std::string>{"Flintlock_PrimePan", "Flintlock_Horn", "Flintlock_BallLoad",
                                        "Flintlock_Rod_Ram", "Flintlock_FullCock", "Flintlock_Fire"}));
}

// Options saved through the panel, then the single-action revolver half
// cocked, its gate opened, six rounds loaded by taps on the round offered
// with a stroke down the cylinder between them, the gate shut, two shots
// each from full cock, and the gate opened again for the rod to push out
// the case at the gate, the hammer half cocked to bring the other case
// there and the rod pushed again, all by touches: the frames show the
// offered round, the lamps lit, the muzzle fire and puff, the barrel smoke and the
// thrown cases. A fresh gun's chambers are empty, so the cases to push out
// are those its own shots leave.
TEST_F(SingleActionVisibleEndTest, TheSingleActionRevolverIsLoadedAtItsGateFiredAndEmptiedByTouch)
{
    constexpr int kFrames = 1844;
    const std::vector<Check> checks = {
        {784, "stage_SAA.simulateSmokeEffects", "true", {"stage_SAA"}},
        {784, "stage_SAA.enableCameraZephyl", "true", {}},
        {914, "stage_SAA.mc_ChamberRound.visible", "true", {"stage_SAA.mc_ChamberRound"}},
        {1414, "warningSymbols.warningSymbol04.currentFrame", "2",
         {"warningSymbols.warningSymbol02", "warningSymbols.warningSymbol03", "warningSymbols.warningSymbol04"}},
        {1414, "warningSymbols.warningSymbol03.currentFrame", "2", {}},
        {1414, "stage_SAA.round05", "loaded", {}},
        {1431, "stage_SAA.round01", "spent", {"stage_SAA.mc_FireBurst"}},
        {1434, "stage_SAA.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1420, "muzzleSmoke_PuffRight", {},
         {"stage_SAA.muzzleSmoke_PuffRight"}},
        {1514, "stage_SAA.mc_BarrelSmoke.visible", "true", {"stage_SAA.mc_BarrelSmoke"}},
        {1526, "stage_SAA.round02", "spent", {"stage_SAA.mc_FireBurst"}},
        {1669, "stage_SAA.bulletSmokesStage", "5", {"stage_SAA.mc_EjectorRod"}},
        {1789, "stage_SAA.activeRound", "round02", {}},
        {1789, "stage_SAA.round01", "unloaded", {}},
        {1789, "stage_SAA.bulletSmokesStage", "5", {"stage_SAA.mc_EjectorRod"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_SAA_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_SAA_TOUCHES, checks));
    EXPECT_EQ(playedAmong({"SAA_Gate_Open", "SAA_Ejector_Back", "SAA_Bullet_Eject", "SAA_Bullet_Insert",
                           "SAA_Gate_Closed", "SAA_Full_Cock", "SAA_Fire"}),
              (std::vector<std::string>{"SAA_Gate_Open", "SAA_Bullet_Insert", "SAA_Bullet_Insert", "SAA_Bullet_Insert",
                                        "SAA_Bullet_Insert", "SAA_Bullet_Insert", "SAA_Bullet_Insert",
                                        "SAA_Gate_Closed", "SAA_Full_Cock", "SAA_Fire", "SAA_Full_Cock", "SAA_Fire",
                                        "SAA_Gate_Open", "SAA_Bullet_Eject", "SAA_Ejector_Back", "SAA_Bullet_Eject",
                                        "SAA_Ejector_Back"}));
    EXPECT_EQ(get("stage_SAA.activeRoundStatus"), "unloaded") << "both cases are out";
}

// Options saved through the panel, then the cap-and-ball revolver drawn to
// half cock, which turns the cylinder to a fresh chamber at the gate, that
// chamber charged with the powder and the ball and capped as the gate
// offers each, turned on behind the gate and rammed there by the loading
// lever, turned on under the hammer, full cocked and fired, all by
// touches: the frames show what the gate offers, the cap and ball on the
// cylinder, the muzzle fire and puff and the barrel smoke.
TEST_F(CapAndBallVisibleEndTest, TheCapAndBallRevolverIsChargedRammedCappedAndFiredByTouch)
{
    constexpr int kFrames = 1850;
    const std::vector<Check> checks = {
        {1000, "stage_ColtNavy.simulateSmokeEffects", "true", {"stage_ColtNavy.mc_Body"}},
        {1000, "stage_ColtNavy.enableCameraZephyl", "true", {}},
        {1000, "mySharedObject.data.smokeEffectsColtNavyData", "1", {}},
        {1000, "mySharedObject.data.enableCameraZephylColtNavyData", "1", {}},
        // At half cock the gate offers chamber 1 its cap and its powder,
        // then, the powder poured, its ball.
        {1095, "stage_ColtNavy.activeRound", "round01", {"stage_ColtNavy.mc_ChamberRound", "stage_ColtNavy.mc_PanPrimer"}},
        {1210, "stage_ColtNavy.mc_BallRound.visible", "true", {"stage_ColtNavy.mc_BallRound"}},
        {1330, "stage_ColtNavy.activeBallStatus", "loaded",
         {"stage_ColtNavy.mc_Crane.mc_Bullets.mc_Bullet_01", "stage_ColtNavy.mc_Crane.mc_Balls.mc_Bullet_01"}},
        {1330, "stage_ColtNavy.activeRoundStatus", "loaded", {}},
        {1440, "stage_ColtNavy.ball01", "jammed", {"stage_ColtNavy.mc_EjectorRod"}},
        {1440, "stage_ColtNavy.mc_EjectorRod.rotation", "0", {}},
        {1700, "stage_ColtNavy.currentChamberRound", "1", {"stage_ColtNavy.mc_Hammer"}},
        {1700, "stage_ColtNavy.isCocked", "true", {}},
        // The puff billows from the muzzle and drifts away from it, all of
        // it on the stage.
        {1731, "stage_ColtNavy.round01", "unloaded", {}, {"stage_ColtNavy.mc_FireBurst"}, 1726},
        {1731, "stage_ColtNavy.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1734, "stage_ColtNavy.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1726, "muzzleSmoke_PuffRight", {},
         {"stage_ColtNavy.muzzleSmoke_PuffRight"}},
        {1734, "stage_ColtNavy.ball01", "unprimed", {}},
        {1840, "stage_ColtNavy.mc_BarrelSmoke.visible", "true", {"stage_ColtNavy.mc_BarrelSmoke"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_CAPANDBALL_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_CAPANDBALL_TOUCHES, checks));
    EXPECT_EQ(playedAmong({"ColtNavy_Half_Cock", "ColtNavy_Cylinder_Advance", "Flintlock_PrimePan", "ColtNavy_Ball",
                           "ColtNavy_Cap", "ColtNavy_Ramrod_Down", "ColtNavy_Ramrod_Up", "ColtNavy_Full_Cock",
                           "ColtNavy_Cap_Fire", "ColtNavy_Fire"}),
              (std::vector<std::string>{"ColtNavy_Half_Cock", "ColtNavy_Cylinder_Advance", "Flintlock_PrimePan",
                                        "ColtNavy_Ball", "ColtNavy_Cap", "ColtNavy_Cylinder_Advance",
                                        "ColtNavy_Ramrod_Down", "ColtNavy_Ramrod_Up", "ColtNavy_Cylinder_Advance",
                                        "ColtNavy_Cylinder_Advance", "ColtNavy_Cylinder_Advance",
                                        "ColtNavy_Full_Cock", "ColtNavy_Cap_Fire", "ColtNavy_Fire"}));
}

// Options saved through the panel, then the blunderbuss's rod drawn, the
// horn poured, the ball set and rammed, the hammer drawn to full cock, the
// cap it offers seated and the trigger pulled, all by touches: the frames
// show the loading, the seated cap, the sparks, the burst and the muzzle
// fire and puff, and the barrel smoke has begun its fade-in.
TEST_F(BlunderbussVisibleEndTest, TheBlunderbussIsChargedCappedCockedAndFiredByTouch)
{
    constexpr int kFrames = 1580;
    const std::vector<Check> checks = {
        {800, "stage_blunderbuss.simulateSmokeEffects", "true", {"stage_blunderbuss"}},
        {800, "stage_blunderbuss.enableCameraZephyl", "true", {}},
        {800, "mySharedObject.data.smokeEffectsBlunderbussData", "1", {}},
        {800, "mySharedObject.data.enableCameraZephylBlunderbussData", "1", {}},
        {1000, "stage_blunderbuss.barrelPrimed", "true", {"stage_blunderbuss.mc_Ramrod"}},
        {1160, "stage_blunderbuss.ballLoaded", "true", {"stage_blunderbuss.mc_Ball"}},
        {1230, "stage_blunderbuss.ballJammed", "true", {"stage_blunderbuss.mc_Ramrod"}},
        {1460, "stage_blunderbuss.panPrimed", "true", {"stage_blunderbuss.mc_PanPrimer"}},
        {1460, "stage_blunderbuss.isCocked", "true", {"stage_blunderbuss.mc_Hammer"}},
        {1497, "stage_blunderbuss.Ambers_All.visible", "true", {}, {"stage_blunderbuss.Ambers_All"}, 1492,
         "Ambers_All"},
        {1505, "stage_blunderbuss.mc_PanBurst.visible", "true", {}, {"stage_blunderbuss.mc_PanBurst"}, 1492},
        // The puff billows from the muzzle as the fire fades, all of it on
        // the stage.
        {1509, "stage_blunderbuss.mc_FireBurst.visible", "true", {}, {"stage_blunderbuss.mc_FireBurst"}, 1492},
        {1510, "stage_blunderbuss.muzzleSmoke_PuffRight.visible", "true", {}, {}, 0, "muzzleSmoke_PuffRight"},
        {1514, "stage_blunderbuss.muzzleSmoke_PuffRight.visible", "true", {}, {}, 1492, "muzzleSmoke_PuffRight", {},
         {"stage_blunderbuss.muzzleSmoke_PuffRight"}},
        {1514, "stage_blunderbuss.ballJammed", "false", {}},
        {1576, "stage_blunderbuss.smokeAnimationActive", "true", {}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_BLUNDERBUSS_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_BLUNDERBUSS_TOUCHES, checks));
    EXPECT_EQ(playedAmong({"Flintlock_Rod_Out", "Flintlock_Horn", "Flintlock_BallLoad", "Flintlock_Rod_Ram",
                           "Flintlock_Rod_Store", "Blunderbuss_FullCock", "Flintlock_PrimePan",
                           "Flintlock_FrizenClose", "Flintlock_FrizenOpen", "Blunderbuss_Fire"}),
              (std::vector<std::string>{"Flintlock_Rod_Out", "Flintlock_Horn", "Flintlock_BallLoad",
                                        "Flintlock_Rod_Ram", "Flintlock_Rod_Store", "Blunderbuss_FullCock",
                                        "Flintlock_PrimePan", "Blunderbuss_Fire"}));
}

// The cap revolver's option panel worked by touches and keys: smoke on,
// left-handed, scaled up for 1 s, dragged and saved, SEARCH for the tight
// layout, then BACK with the panel open again: the frames show the panel
// open, the revolver mirrored and larger, then saved where it was dragged,
// the tight layout and the selection screen at the end.
TEST_F(RevolverPanelVisibleEndTest, TheRevolversPanelMirrorsScalesSavesZoomsAndLeavesByTouchAndKeys)
{
    constexpr int kFrames = 1414;
    const std::vector<Check> checks = {
        {829, "settings_Menu_All.visible", "true", {"settings_Menu_All"}},
        {1054, "stage_ColtNavy.x", "842", {"stage_ColtNavy", "settings_Menu_All"}},
        // The layout tween sets width and height in the order its
        // object's keys come, which follows where their names lie in
        // memory; a height set after the width takes the x scale back
        // through the matrix's fixed point, so the size read back after
        // twenty steps of the held button is within a few twips.
        {.tick = 1054, .path = "stage_ColtNavy.width", .is = "1657.7", .inked = {}, .within = 0.25},
        {1054, "gear_Settings.scaleX", "-1", {}},
        {1054, "settings_Menu_All.settings_tab_Options_01.settings_btn_Lefty.currentFrame", "2", {}},
        {1054, "settings_Menu_All.settings_tab_Options_02.settings_btn_Smoke.currentFrame", "2", {}},
        {1054, "stage_ColtNavy.simulateSmokeEffects", "true", {}},
        // Saved: the wide layout as dragged 30 screen points left and 15
        // down, at the stage's four thirds of the screen's scale.
        {1184, "settings_Menu_All.visible", "false", {"stage_ColtNavy.mc_Body", "gear_Settings"}},
        {1184, "mySharedObject.data.leftyFlipData", "1", {}},
        {1184, "mySharedObject.data.smokeEffectsColtNavyData", "1", {}},
        {1184, "mySharedObject.data.wideZoomFlippedXColtNavyData", "802", {}},
        {1184, "mySharedObject.data.wideZoomYColtNavyData", "304", {}},
        {.tick = 1184, .path = "mySharedObject.data.wideWidthColtNavyData", .is = "1657.7", .inked = {}, .within = 0.25},
        // The tight layout, mirrored: its width comes back through the
        // matrix's fixed point a twip or two short of its 2367.55, its
        // place exactly.
        {1244, "stage_ColtNavy.x", "874", {"stage_ColtNavy"}},
        {1244, "stage_ColtNavy.y", "260", {}},
        {1244, "zoomOut.visible", "true", {}},
        {1244, "settings_Menu_All.visible", "false", {}},
        {1409, "currentFrameLabel", "weaponSelect", {"selectionWeaponImgAll"}},
    };
    ASSERT_NO_FATAL_FAILURE(runTheProgram(kFrames, GAME_REVOLVER_TOUCHES, ticksOf(checks)));
    ASSERT_NO_FATAL_FAILURE(replayAndCheck(GAME_REVOLVER_TOUCHES, checks));
    const std::string traces = takeTraces();
    for (const char* line : {"search is hit", "running key UP event", "removing everything on stage"})
        EXPECT_NE(traces.find(line), std::string::npos) << line;
}

} // namespace
} // namespace vyr::game::test
