// The weapon-selection screen on the virtual clock, rendering off: its
// steady tick (the two arrow loops, the hints on show, the tween clock's
// enterFrame) against the idle tick of the same screen with every tween
// killed (goal: at most 2); and, reported alone, the transition tick that
// leaves it (the screen's teardown, gotoAndStop, the next frame's placements
// and its frame script) towards home and towards a weapon (goal: under
// 16.7 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "tests/game/GameFixture.h"

namespace {

using razuvez::Atom;

constexpr int kTicksPerSecond = 60;
// The launch interval shows home 2.5 s after the loading frame.
constexpr int kHomeWithin = 4 * kTicksPerSecond;
// The entry tweens and the hints' fade-ins have ended.
constexpr int kSelectionSettles = 2 * kTicksPerSecond;
// The menu's panel answers its back button once it has come in.
constexpr int kMenuOpens = kTicksPerSecond / 10;

class SelectionScene : public vyr::game::test::GameFixture {
public:
    // The frames are painted, as the program paints them.
    SelectionScene() { paintsFrames = true; }
    void TestBody() override {}

    // Started with an empty store, on the selection screen with its
    // first-use hints, rendering off.
    bool start()
    {
        SetUp();
        if (HasFailure())
            return false;
        startGame();
        for (int tick = 0; tick < kHomeWithin && get("currentFrameLabel") != "home"; ++tick)
            runFrames(1);
        player->display().noRender = true;
        return !HasFailure() && enterSelection();
    }
    void stop() { TearDown(); }

    void tick() { runFrames(1); }

    // Every tween and delayed call of the game gone, the arrows at rest.
    bool killEveryTween()
    {
        const Atom fullTween = definitionOf("com.glidekit::FullTween");
        return invoke(fullTween, "killAll", {razuvez::falseAtom, razuvez::trueAtom, razuvez::trueAtom}) == "undefined"
               && callOn("selecitonLeftArrow", "killAllTweens") == "undefined"
               && callOn("selecitonRightArrow", "killAllTweens") == "undefined";
    }

    // The screen left as its closing tweens' end leaves it, to the frame
    // of the label, within one tick.
    bool leaveTowards(const char* label)
    {
        set("gotoThisFrameFromSelectionMenu", string(label));
        const bool left = callOn("", "moveToDesignatedFrame", {razuvez::nullObjectAtom}) == "undefined";
        tick();
        return left && get("currentFrameLabel") == label;
    }

    // Back on the selection screen the way the game comes back: from home by
    // its frame being left, from a weapon by its menu's back button.
    bool enterSelection()
    {
        takeTraces();
        if (get("currentFrameLabel") == "home") {
            while (number("numChildren") > 0)
                call("removeChildAt", {razuvez::intAtom(0)});
            call("gotoAndStop", {string("weaponSelect")});
        } else {
            for (const char* button : {"gear_Settings", "settings_Menu_All.settings_btn_Back"}) {
                callOn(button, "dispatchEvent", {construct("zephyl.events::MouseEvent", {string("click"), razuvez::trueAtom})});
                runFrames(kMenuOpens);
            }
        }
        runFrames(kSelectionSettles);
        return !HasFailure() && get("currentFrameLabel") == "weaponSelect";
    }
};

std::unique_ptr<SelectionScene> startedScene(benchmark::State& state)
{
    auto scene = std::make_unique<SelectionScene>();
    if (!scene->start()) {
        state.SkipWithError("the selection screen did not come up");
        scene->stop();
        return nullptr;
    }
    return scene;
}

void steadyTick(benchmark::State& state)
{
    std::unique_ptr<SelectionScene> scene = startedScene(state);
    if (!scene)
        return;
    for (auto _ : state)
        scene->tick();
    scene->stop();
}

void idleTick(benchmark::State& state)
{
    std::unique_ptr<SelectionScene> scene = startedScene(state);
    if (!scene)
        return;
    if (!scene->killEveryTween()) {
        state.SkipWithError("the tweens were not killed");
        scene->stop();
        return;
    }
    for (auto _ : state)
        scene->tick();
    scene->stop();
}

void transitionTick(benchmark::State& state, const char* label)
{
    std::unique_ptr<SelectionScene> scene = startedScene(state);
    if (!scene)
        return;
    for (auto _ : state) {
        const bool left = scene->leaveTowards(label);
        state.PauseTiming();
        if (!left || !scene->enterSelection()) {
            state.SkipWithError("the screens did not change");
            break;
        }
        state.ResumeTiming();
    }
    scene->stop();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerPair("selection_tick/steady", steadyTick, "selection_tick/idle", idleTick, 0);
    for (const char* label : {"home", "weapon03"})
        benchmark::RegisterBenchmark((std::string("transition_tick/selection_to_") + label).c_str(), transitionTick,
                                     label)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    bench::runWithRatios({{"/steady", "/idle",
                           "The selection screen's steady tick over its idle tick with every tween killed (goal: at "
                           "most 2)",
                           false, 32, nullptr}});
    benchmark::Shutdown();
    return 0;
}
