// Weapon stage frames at 1024 x 768 as the game plays them on the virtual
// clock, painted in software: the coach gun's shot (a finger on its trigger
// moving every frame, recoil, puff, muzzle fire, barrel smoke from 1.05 s),
// the rifle's lever dragged open and shut (touch moves, the 10 ms bolt poll,
// bolt and carrier writes, the ejected case) and the flintlock's shot
// (sparks, pan burst, recoil, puff, barrel smoke from 1.25 s) and the
// single-action revolver's free spin with its gate open (a finger on the
// cylinder moving every frame, the 10 ms poll, the advance chain, the lamps,
// a case thrown with its trail). Each is
// against cairo's image backend filling the same frames' paths in the same
// colours and alphas, read back from the stage by the player's own path
// recording (goal: at most 3x). Both sides run whole sequences of frames;
// the time is real time, the painting workers' included.
//
// The rifle's bolt timer over 10 s of the lever's drag in real time (the
// virtual clock held to the wall clock, the display link's ticks slept for)
// prints its ticks, missed ticks and how far the gaps between ticks stray
// from 10 ms, beside a timerfd loop at 10 ms over the same time.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "player/display/PathCommandWalk.h"
#include "player/display/PathJoiner.h"
#include "player/display/RenderTransform.h"
#include "player/render/raster/RColor.h"
#include "tests/game/weapons/LeverRifleFixture.h"
#include "tests/game/weapons/MuzzleLoaderFixture.h"
#include "tests/game/weapons/RevolverFixture.h"

namespace {

using razuvez::Atom;
using vyr::game::test::StagePoint;

constexpr int32_t kStageWidth = 1024;
constexpr int32_t kStageHeight = 768;
// Two seconds at 60 frames a second: a shot's fire and puff, and the first
// of its barrel smoke.
constexpr int32_t kShotFrames = 120;
constexpr int32_t kLeverSteps = 8;
// A free spin's 36 steps slow down over about a second.
constexpr int32_t kSpinFrames = 70;
// A flick leaves the cylinder this far below where it began.
constexpr double kFlick = 40;

// One fill of a recorded frame: its colour, straight, and its paths in the
// window's pixels.
struct FilledPath {
    double red = 0, green = 0, blue = 0, alpha = 0;
    std::vector<int32_t> commands;
    std::vector<double> points;
};

struct RecordedFrame {
    std::vector<FilledPath> fills;
    int32_t otherFills = 0;
};

FilledPath solidFill(const coreplayer::RColor& fill)
{
    const coreplayer::WidePixel& c = fill.color();
    FilledPath path;
    path.alpha = double(c.alpha) / 255;
    if (c.alpha) {
        path.red = double(c.red) / c.alpha;
        path.green = double(c.green) / c.alpha;
        path.blue = double(c.blue) / c.alpha;
    }
    return path;
}

// The groups of the recording, in drawing order, as the window's pixels
// show them: each starts with a marker pair and its kind pair.
void addGroups(const coreplayer::PathJoiner::Output& groups, const coreplayer::MATRIX& toWindow, RecordedFrame& out)
{
    uint32_t command = 0;
    uint32_t point = 0;
    for (uint32_t group = 0; group < groups.fills.size(); ++group) {
        point += 4;
        const bool fillPath = groups.points[point - 2] == coreplayer::PathJoiner::kFillPathKind;
        const uint32_t nextPoint = [&] {
            for (uint32_t at = point; at + 1 < groups.points.size(); at += 2)
                if (groups.points[at] == coreplayer::PathJoiner::kGroupMarker)
                    return at;
            return groups.points.size();
        }();
        FilledPath path;
        const coreplayer::RColor* fill = groups.fills[group];
        const bool solid = fill && fill->kind() == coreplayer::RColor::kSolid;
        if (solid)
            path = solidFill(*fill);
        uint32_t at = point;
        while (at < nextPoint) {
            const int32_t kind = groups.commands[command++];
            path.commands.push_back(kind);
            const int32_t count = kind == coreplayer::kPathCurveTo ? 2 : 1;
            for (int32_t i = 0; i < count; ++i, at += 2) {
                coreplayer::SPOINT shown;
                coreplayer::MATRIX::transformPoint(toWindow, {groups.points[at], groups.points[at + 1]}, shown);
                path.points.push_back(shown.x);
                path.points.push_back(shown.y);
            }
        }
        point = nextPoint;
        if (!solid || !fillPath)
            ++out.otherFills;
        else if (path.alpha > 0)
            out.fills.push_back(std::move(path));
    }
}

// A quadratic piece as cairo's cubic.
void curveTo(cairo_t* cr, double x0, double y0, double cx, double cy, double x, double y)
{
    cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y),
                   x, y);
}

void paintWithCairo(cairo_t* cr, const RecordedFrame& frame)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const FilledPath& fill : frame.fills) {
        const double* p = fill.points.data();
        double x = 0, y = 0;
        for (const int32_t command : fill.commands) {
            if (command == coreplayer::kPathMoveTo) {
                cairo_move_to(cr, p[0], p[1]);
            } else if (command == coreplayer::kPathLineTo) {
                cairo_line_to(cr, p[0], p[1]);
            } else {
                curveTo(cr, x, y, p[0], p[1], p[2], p[3]);
                p += 2;
            }
            x = p[0];
            y = p[1];
            p += 2;
        }
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        cairo_fill(cr);
    }
}

// What the weapon scenes share: the stage at 1024 x 768 on a device held
// sideways, the frames it shows read back as paths.
template <typename Fixture>
class WeaponScene : public Fixture {
public:
    void TestBody() override {}

    bool setUp()
    {
        this->SetUp();
        return !this->HasFailure();
    }
    void stop() { this->TearDown(); }

    // The game turns the stage at its start, which swaps the window's
    // sides; turned back, the window shows the stage one to one.
    bool showsTheWholeStage()
    {
        this->callOn("stage", "setOrientation", {this->string("default")});
        this->runFrames(1);
        return this->window.width() == kStageWidth && this->window.height() == kStageHeight;
    }

    // Every visible node's drawing under its concatenated matrix and colour
    // transform, in the window's pixels; the nodes draw afresh afterwards.
    RecordedFrame record()
    {
        RecordedFrame frame;
        coreplayer::DisplayList& list = *this->stage->displayList();
        coreplayer::SObject* root = list.rootNode();
        coreplayer::MATRIX toWindow;
        list.deviceMatrixFromStage(toWindow);
        coreplayer::PathJoiner::Output groups;
        root->recordDrawing(groups, coreplayer::RenderTransform::identity(root->player()), true, nullptr);
        addGroups(groups, toWindow, frame);
        root->endRecording(true);
        return frame;
    }

    void frame(const std::function<void()>& input)
    {
        if (input)
            input();
        this->runFrames(1);
    }

    // The frames of a sequence, each recorded after it ran.
    std::vector<RecordedFrame> recorded(const std::function<void(const std::function<void()>&)>& sequence)
    {
        std::vector<RecordedFrame> frames;
        sequence([&] { frames.push_back(record()); });
        return frames;
    }
};

class CoachGunScene : public WeaponScene<vyr::game::test::CoachGunFixture> {
public:
    // The gun placed with the torch and the smoke on, a shell seated, the
    // front hammer cocked.
    bool start()
    {
        if (!setUp())
            return false;
        placeGun();
        set("cameraAccessNeeded", razuvez::trueAtom);
        call("zl_makeZephylCall");
        setGunFlag("enableCameraZephyl", true);
        setGunFlag("simulateSmokeEffects", true);
        setGunFlag("unlimitedAmmo", true);
        seatShells(true, false);
        trigger = centreOf("mc_hitbox_Trigger");
        reload();
        return !HasFailure() && showsTheWholeStage();
    }

    // With unlimited ammunition the seated shell stays full: cocking the
    // front hammer again readies the next shot.
    void reload() { setGunFlag("isCocked", true); }

    // The finger presses the front trigger and moves a point every frame.
    void shot(const std::function<void()>& afterFrame)
    {
        touchBegin(1, trigger.x, trigger.y);
        runFrames(1);
        if (afterFrame)
            afterFrame();
        for (int32_t frame = 1; frame < kShotFrames; ++frame) {
            touchMove(1, trigger.x + frame % 2, trigger.y);
            runFrames(1);
            if (afterFrame)
                afterFrame();
        }
        touchEnd(1, trigger.x, trigger.y);
    }

    bool fired()
    {
        const std::vector<std::string> played = sounds.take();
        return std::find(played.begin(), played.end(), "CoachGun_Fire") != played.end();
    }

private:
    StagePoint trigger;
};

class FlintlockScene : public WeaponScene<vyr::game::test::MuzzleLoaderFixture> {
public:
    bool start()
    {
        if (!setUp())
            return false;
        enterScreen(vyr::game::test::kFlintlockGun);
        reload();
        return !HasFailure() && showsTheWholeStage();
    }

    // Full cock, the pan primed and shut, the barrel charged and rammed.
    void reload()
    {
        setGun("mc_Hammer.rotation", number(-95));
        setGunFlag("isCocked", true);
        setGunFlag("panPrimed", true);
        setGun("mc_Frizzen.rotation", number(-90));
        setGunFlag("frizzenClosed", true);
        setGunFlag("barrelPrimed", true);
        setGunFlag("ballJammed", true);
        setGunFlag("ballLoaded", true);
    }

    void shot(const std::function<void()>& afterFrame)
    {
        touchHandler("zl_TriggerBegin", "touchBegin", 0);
        for (int32_t frame = 0; frame < kShotFrames; ++frame) {
            runFrames(1);
            if (afterFrame)
                afterFrame();
        }
        touchHandler("zl_TriggerEnd", "touchEnd", 0);
    }

    bool fired()
    {
        const std::vector<std::string> played = sounds.take();
        return std::find(played.begin(), played.end(), "Flintlock_Fire") != played.end();
    }
};

class RifleScene : public WeaponScene<vyr::game::test::LeverRifleFixture> {
public:
    // The rifle's screen with the safety off and rounds in the tube; the
    // lever's way found once.
    bool start()
    {
        if (!setUp())
            return false;
        enterRifleScreen();
        setRifleValue("bulletCount", razuvez::intAtom(10));
        setRifleText("firingMode", "safe");
        tap(1, "mc_hitbox_Safe");
        out = stageMove("mc_hitbox_Lever", 60, 0);
        const std::vector<StagePoint> onLever = pointsOn("mc_Lever");
        // The lever's area beneath it takes the rest of the touch.
        setRifleFlag("mc_Lever.mouseEnabled", false);
        bool found = false;
        for (const StagePoint& point : onLever) {
            if (staysOn(point, out, "mc_hitbox_Lever")
                && staysOn({point.x + out.x, point.y + out.y}, {-out.x, -out.y}, "mc_hitbox_Lever")) {
                from = point;
                found = true;
                break;
            }
        }
        setRifleFlag("mc_Lever.mouseEnabled", true);
        return found && !HasFailure() && showsTheWholeStage();
    }

    // The finger's place at a step of the stroke: out, then back.
    StagePoint along(int32_t step) const
    {
        const int32_t reach = step <= kLeverSteps ? step : 2 * kLeverSteps - step;
        return {from.x + out.x * reach / kLeverSteps, from.y + out.y * reach / kLeverSteps};
    }

    // The lever taken, swept open and shut a step a frame, let go.
    void stroke(const std::function<void()>& afterFrame)
    {
        touchBegin(1, from.x, from.y);
        runFrames(1);
        if (afterFrame)
            afterFrame();
        for (int32_t step = 1; step <= 2 * kLeverSteps; ++step) {
            const StagePoint at = along(step);
            touchMove(1, at.x, at.y);
            runFrames(1);
            if (afterFrame)
                afterFrame();
        }
        touchEnd(1, from.x, from.y);
        runFrames(1);
        if (afterFrame)
            afterFrame();
    }

    double boltTicks() { return rifleNumber("boltTimer.currentCount"); }

    // The lever kept moving by a finger held for the whole run, so that the
    // bolt timer runs throughout; the virtual clock kept at the wall clock's
    // time since the start, the display link's ticks slept for. A tick is
    // seen at the wall time of the frame that ran it.
    struct TickRun {
        int64_t expected = 0;
        std::vector<double> seenMs;
    };
    TickRun realTimeDrag(double seconds)
    {
        TickRun run;
        using Clock = std::chrono::steady_clock;
        touchBegin(1, from.x, from.y);
        runFrames(1);
        const Clock::time_point start = Clock::now();
        const uint64_t virtualStart = clock.nowMs();
        auto wallMs = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
        int32_t step = 0;
        double counted = boltTicks();
        for (int64_t tick = 1; wallMs() < seconds * 1000; ++tick) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(double(tick) * 1e6 / 60)));
            const uint64_t sinceStart = uint64_t(wallMs());
            if (virtualStart + sinceStart > clock.nowMs())
                clock.setMs(virtualStart + sinceStart);
            step = step % (2 * kLeverSteps) + 1;
            const StagePoint at = along(step);
            touchMove(1, at.x, at.y);
            runFrames(1);
            const double now = wallMs();
            const double count = boltTicks();
            for (; counted < count; ++counted)
                run.seenMs.push_back(now);
        }
        run.expected = int64_t(wallMs() / 10);
        touchEnd(1, from.x, from.y);
        runFrames(1);
        return run;
    }

private:
    StagePoint from;
    StagePoint out;
};

class GateRevolverScene : public WeaponScene<vyr::game::test::RevolverFixture> {
public:
    // The single-action's screen with the torch and the smoke on, the
    // hammer at half cock so that the cylinder turns by hand, and the gate
    // open, its poll running.
    bool start()
    {
        if (!setUp())
            return false;
        enterRevolver(vyr::game::test::kSingleAction);
        settleAt(-25);
        touchHandler("zl_OpenGate", "touchBegin", 0);
        cylinder = centreOf("hitbox_Cylinder");
        return !HasFailure() && gunFlag("gateOpen") && showsTheWholeStage();
    }

    // A case thrown from the gate, a finger on the cylinder that flicks it
    // into a free spin and stays moving on it while it runs down.
    void spin(const std::function<void()>& afterFrame)
    {
        gunCall("ejectShell");
        touchBegin(1, cylinder.x, cylinder.y);
        runFrames(1);
        if (afterFrame)
            afterFrame();
        touchY("zl_CylinderTouchRollOut", "touchRollOut", gunNumber("initialFingerLocation") + kFlick);
        for (int32_t frame = 1; frame < kSpinFrames; ++frame) {
            touchMove(1, cylinder.x, cylinder.y + frame % 2);
            runFrames(1);
            if (afterFrame)
                afterFrame();
        }
        touchEnd(1, cylinder.x, cylinder.y);
    }

    // A free spin's seven and a fifth chambers leave the next under the hammer.
    double underTheHammer() { return firing(); }

    bool gunFlag(const char* name) { return get(gunField + "." + name) == "true"; }

private:
    StagePoint cylinder;
};

// The ticks seen, the ticks a 10 ms grid would have had and their
// difference, and how far the gaps between ticks stray from 10 ms: on
// average, at most, and how many by more than 2 ms.
void tickCounters(benchmark::State& state, const std::vector<double>& seenMs, int64_t expected)
{
    double sum = 0, largest = 0;
    int64_t above = 0;
    for (size_t i = 1; i < seenMs.size(); ++i) {
        const double stray = std::abs(seenMs[i] - seenMs[i - 1] - 10);
        sum += stray;
        largest = std::max(largest, stray);
        above += stray > 2;
    }
    state.counters["ticks"] = double(seenMs.size());
    state.counters["missed"] = double(std::max<int64_t>(expected - int64_t(seenMs.size()), 0));
    state.counters["jitterMeanMs"] = seenMs.size() > 1 ? sum / double(seenMs.size() - 1) : 0;
    state.counters["jitterMaxMs"] = largest;
    state.counters["over2ms"] = double(above);
}

// The scene's sequence timed whole, reloaded outside the timing; the frames
// of a sequence are printed beside its time.
template <typename Scene, typename Sequence, typename Reload>
void timeScene(benchmark::State& state, Scene& scene, Sequence sequence, Reload reload, int32_t frames)
{
    // One sequence first, so that every drawing is built and cached.
    sequence();
    for (auto _ : state) {
        state.PauseTiming();
        reload();
        state.ResumeTiming();
        sequence();
    }
    state.counters["frames"] = frames;
    scene.stop();
}

void cairoFrames(benchmark::State& state, const std::vector<RecordedFrame>& frames)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kStageWidth, kStageHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        for (const RecordedFrame& frame : frames)
            paintWithCairo(cr, frame);
        cairo_surface_flush(surface);
    }
    int64_t paths = 0, others = 0;
    for (const RecordedFrame& frame : frames) {
        paths += int64_t(frame.fills.size());
        others += frame.otherFills;
    }
    state.counters["frames"] = double(frames.size());
    state.counters["fillsPerFrame"] = double(paths) / double(std::max<size_t>(frames.size(), 1));
    state.counters["notSolid"] = double(others);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The frames of one sequence recorded, or none with the reason.
template <typename Scene, typename Member>
std::vector<RecordedFrame> recordedSequence(benchmark::State& state, Member sequence)
{
    Scene scene;
    std::vector<RecordedFrame> frames;
    if (!scene.start()) {
        state.SkipWithError("the weapon's screen did not come up at 1024 x 768");
    } else {
        frames = scene.recorded([&](const std::function<void()>& afterFrame) { (scene.*sequence)(afterFrame); });
    }
    scene.stop();
    return frames;
}

template <typename Scene>
void shotFrames(benchmark::State& state)
{
    Scene scene;
    if (!scene.start()) {
        state.SkipWithError("the weapon's screen did not come up at 1024 x 768");
        scene.stop();
        return;
    }
    scene.shot(nullptr);
    if (!scene.fired()) {
        state.SkipWithError("the shot did not go off");
        scene.stop();
        return;
    }
    scene.reload();
    timeScene(
        state, scene, [&] { scene.shot(nullptr); }, [&] { scene.reload(); }, kShotFrames);
}

template <typename Scene>
void shotFramesByCairo(benchmark::State& state)
{
    const std::vector<RecordedFrame> frames = recordedSequence<Scene>(state, &Scene::shot);
    if (!frames.empty())
        cairoFrames(state, frames);
}

void leverFrames(benchmark::State& state)
{
    RifleScene scene;
    if (!scene.start()) {
        state.SkipWithError("the rifle's screen did not come up at 1024 x 768");
        scene.stop();
        return;
    }
    timeScene(
        state, scene, [&] { scene.stroke(nullptr); }, [] {}, 2 * kLeverSteps + 2);
}

void leverFramesByCairo(benchmark::State& state)
{
    const std::vector<RecordedFrame> frames = recordedSequence<RifleScene>(state, &RifleScene::stroke);
    if (!frames.empty())
        cairoFrames(state, frames);
}

void spinFrames(benchmark::State& state)
{
    GateRevolverScene scene;
    if (!scene.start()) {
        state.SkipWithError("the revolver's screen did not come up at 1024 x 768 with its gate open");
        scene.stop();
        return;
    }
    const double before = scene.underTheHammer();
    scene.spin(nullptr);
    if (scene.underTheHammer() == before) {
        state.SkipWithError("the cylinder did not spin");
        scene.stop();
        return;
    }
    timeScene(
        state, scene, [&] { scene.spin(nullptr); }, [] {}, kSpinFrames);
}

void spinFramesByCairo(benchmark::State& state)
{
    const std::vector<RecordedFrame> frames = recordedSequence<GateRevolverScene>(state, &GateRevolverScene::spin);
    if (!frames.empty())
        cairoFrames(state, frames);
}

constexpr double kTickSeconds = 10;

void boltTimerTicks(benchmark::State& state)
{
    RifleScene scene;
    if (!scene.start()) {
        state.SkipWithError("the rifle's screen did not come up at 1024 x 768");
        scene.stop();
        return;
    }
    RifleScene::TickRun run;
    for (auto _ : state)
        run = scene.realTimeDrag(kTickSeconds);
    tickCounters(state, run.seenMs, run.expected);
    scene.stop();
}

// The same span of a timerfd at 10 ms read by a loop that does nothing else;
// expirations beyond the first of a read are missed ticks.
void timerfdTicks(benchmark::State& state)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("timerfd_create failed");
        return;
    }
    std::vector<double> seenMs;
    int64_t expected = 0;
    for (auto _ : state) {
        const itimerspec every{{0, 10000000}, {0, 10000000}};
        if (timerfd_settime(fd, 0, &every, nullptr) != 0) {
            state.SkipWithError("timerfd_settime failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        while (expected < int64_t(kTickSeconds * 100)) {
            uint64_t expirations = 0;
            if (read(fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations)) {
                state.SkipWithError("reading the timerfd failed");
                break;
            }
            seenMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            expected += int64_t(expirations);
        }
    }
    close(fd);
    tickCounters(state, seenMs, expected);
}

// Both sides three times in real time, so that the painting workers count.
void registerPair(const std::string& name, void (*vyr)(benchmark::State&), void (*cairo)(benchmark::State&))
{
    for (auto [side, cases] : {std::pair{"/vyr", vyr}, std::pair{"/cairo", cairo}})
        benchmark::RegisterBenchmark((name + side).c_str(), cases)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerPair("weaponFrames/coachGunShot", shotFrames<CoachGunScene>, shotFramesByCairo<CoachGunScene>);
    registerPair("weaponFrames/rifleLever", leverFrames, leverFramesByCairo);
    registerPair("weaponFrames/flintlockShot", shotFrames<FlintlockScene>, shotFramesByCairo<FlintlockScene>);
    registerPair("weaponFrames/revolverSpin", spinFrames, spinFramesByCairo);
    for (auto [name, ticks] : {std::pair{"boltTimer/rifleLever10s", &boltTimerTicks},
                               std::pair{"boltTimer/timerfd10ms", &timerfdTicks}})
        benchmark::RegisterBenchmark(name, ticks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    bench::runWithRatios({{"/vyr", "/cairo",
                           "A weapon frame's time over cairo filling the same paths (goal: at most 3)", false, 30,
                           nullptr}});
    benchmark::Shutdown();
    return 0;
}
