// The tutorial screen on the virtual clock, rendering left to the frames
// that change: a tick at 30 frames a second on the blunderbuss's second page
// (its page clip, the weapon clip in it, the running tweens) against the
// idle tick of the same page stopped with its tweens ended (goal: at most
// 2); and, reported alone (wanted: under 16.7 ms each), a page turn (both
// clips' nextFrame and the new page's clip) and the screen's transition
// tick (the frame's script building the screen, then its first tick).

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "tests/game/GameFixture.h"

namespace {

// Past the entry tweens' and the arrows' first loop.
constexpr int64_t kEntryTicks = 240;

class TutorialScene : public vyr::game::test::GameFixture {
public:
    // The frames are painted, as the program paints them.
    TutorialScene() { paintsFrames = true; }
    void TestBody() override {}

    // The game past its loading, the store choosing the blunderbuss, the
    // playhead on the selection screen.
    bool start()
    {
        SetUp();
        if (HasFailure())
            return false;
        startGame();
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        store("lastGunSelected", razuvez::intAtom(1));
        goTo("weaponSelect");
        return !HasFailure();
    }
    void stop() { TearDown(); }

    // As the screens leave: every child removed, then the playhead moved.
    void goTo(const char* label)
    {
        while (number("numChildren") > 0)
            call("removeChildAt", {razuvez::intAtom(0)});
        call("gotoAndStop", {string(label)});
    }

    bool openTheSecondPage()
    {
        goTo("tutorials");
        runFrames(kEntryTicks);
        call("gotoNextTutorialRight");
        return isOpen() && get("tutorialVisualAll.currentFrame") == "2";
    }

    // The page clip and its children stopped, every tween ended.
    bool stopThePage()
    {
        callOn("tutorialVisualAll.induvidualMovies", "stop");
        callOn("tutorialVisualAll.induvidualMovies.trelbow", "stop");
        runFrames(kEntryTicks);
        return get("tutorialVisualAll.currentFrame") == "2";
    }

    void tick() { runFrames(1); }

    bool isOpen() { return get("currentFrameLabel") == "tutorials"; }
    bool onTheLastPage() { return get("tutorialVisualAll.currentFrameLabel") == "lastFrame"; }
    void turnPage() { call("gotoNextTutorialRight"); }
    void backToTheFirstPage()
    {
        while (get("tutorialVisualAll.currentFrameLabel") != "firstFrame")
            call("gotoPrevTutorialLeft");
    }
};

std::unique_ptr<TutorialScene> startedScene(benchmark::State& state)
{
    auto scene = std::make_unique<TutorialScene>();
    if (!scene->start()) {
        state.SkipWithError("the game did not start");
        return nullptr;
    }
    return scene;
}

void pageTick(benchmark::State& state)
{
    std::unique_ptr<TutorialScene> scene = startedScene(state);
    if (!scene || !scene->openTheSecondPage()) {
        state.SkipWithError("no second page");
        return;
    }
    for (auto _ : state)
        scene->tick();
    scene->stop();
}

void idlePageTick(benchmark::State& state)
{
    std::unique_ptr<TutorialScene> scene = startedScene(state);
    if (!scene || !scene->openTheSecondPage() || !scene->stopThePage()) {
        state.SkipWithError("no stopped second page");
        return;
    }
    for (auto _ : state)
        scene->tick();
    scene->stop();
}

void pageTurn(benchmark::State& state)
{
    std::unique_ptr<TutorialScene> scene = startedScene(state);
    if (!scene || !scene->openTheSecondPage()) {
        state.SkipWithError("no second page");
        return;
    }
    for (auto _ : state) {
        if (scene->onTheLastPage()) {
            state.PauseTiming();
            scene->backToTheFirstPage();
            state.ResumeTiming();
        }
        scene->turnPage();
    }
    scene->stop();
}

void transitionTick(benchmark::State& state)
{
    std::unique_ptr<TutorialScene> scene = startedScene(state);
    if (!scene)
        return;
    for (auto _ : state) {
        scene->goTo("tutorials");
        scene->tick();
        state.PauseTiming();
        const bool open = scene->isOpen();
        scene->goTo("weaponSelect");
        state.ResumeTiming();
        if (!open) {
            state.SkipWithError("the screen did not open");
            break;
        }
    }
    scene->stop();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerPair("tutorial_tick/page", pageTick, "tutorial_tick/idle", idlePageTick, 0);
    benchmark::RegisterBenchmark("tutorial/page_turn", pageTurn)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tutorial/transition_tick", transitionTick)->Unit(benchmark::kMillisecond);
    bench::runWithRatios({{"/page", "/idle",
                           "A tutorial page's tick over the idle tick of the same page stopped (goal: at most 2)",
                           false, 24, nullptr}});
    benchmark::Shutdown();
    return 0;
}
