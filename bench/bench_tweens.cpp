// The tween engine's frame: N BasicTweens of two properties each on plain
// dynamic objects (default ease, 10 s, all running), one `updateAll` per
// iteration through the player's enterFrame broadcast on the virtual clock,
// against a C++ loop that computes the same eased values from C++ start and
// change arrays and writes the same two properties of the same objects
// through the VM's by-name property set (boxing included). Goal: at most 4x.
// Also reported: the same loop writing C++ doubles, and the collector bytes
// a frame leaves (the engine should add none beyond the boxed values); a
// new tween made and rendered once on a target with 1, 10 and 100 live
// tweens under overwrite modes 1 and 2 (mode 2 overwrites at that first
// render); the frame whose count sweeps the master list, holding 10,000
// targets of disabled tweens.
//
// The scene is the tween tests' player, whose movie carries the game's block.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "tests/game/tween/GameBlockFixture.h"

namespace {

using razuvez::Atom;

constexpr double kDuration = 10;
// The clock swings between two instants a millisecond apart, a second after
// the tweens began, so every frame renders a new time and no tween ends.
constexpr uint64_t kCaseSpanMs = 20000;

using Case = std::function<void(benchmark::State&)>;

class TweenScene : public bench::ApplicationHeapScene<vyr::game::test::GameBlockFixture> {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::raised;
    using ApiCallFixture::toplevel;
    using ApiCallFixture::gc;
    using GameBlockFixture::numberOf;

    bool start()
    {
        SetUp();
        return !HasFatalFailure();
    }

    void stop() { TearDown(); }

    // N fresh tweens of x and y from 0 to 100 and 200, started at the clock's
    // base; the earlier ones are killed.
    void makeTweens(int32_t count)
    {
        for (Atom target : targets)
            tweenCall(vyr::game::test::kBasicTween, "killTweensOf", {target});
        targets.clear();
        // The roots take the new start before the tweens do.
        base += kCaseSpanMs;
        clock.setMs(base);
        player->broadcasts().broadcastEnterFrame();
        x = core->internCString("x");
        y = core->internCString("y");
        for (int32_t i = 0; i < count; ++i) {
            const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
            tweenCall(vyr::game::test::kBasicTween, "to",
                      {target, number(kDuration), plain({{"x", number(100)}, {"y", number(200)}})});
            targets.push_back(target);
        }
        starts.assign(size_t(count) * 2, 0);
        changes.assign(size_t(count) * 2, 0);
        for (int32_t i = 0; i < count; ++i) {
            changes[size_t(i) * 2] = 100;
            changes[size_t(i) * 2 + 1] = 200;
        }
        doubles.assign(size_t(count) * 2, 0);
        tick = 0;
    }

    double nextTime()
    {
        tick ^= 1;
        return double(1000 + tick) * 0.001;
    }

    void engineFrame()
    {
        tick ^= 1;
        clock.setMs(base + 1000 + tick);
        player->broadcasts().broadcastEnterFrame();
    }

    // The default ease, quadratic out.
    static double eased(double time)
    {
        const double left = 1 - time / kDuration;
        return 1 - left * left;
    }

    void byNameFrame()
    {
        const double ratio = eased(nextTime());
        for (size_t i = 0; i < targets.size(); ++i) {
            toplevel->setPublicProperty(targets[i], x, core->atomFromDouble(starts[i * 2] + ratio * changes[i * 2]));
            toplevel->setPublicProperty(targets[i], y,
                                        core->atomFromDouble(starts[i * 2 + 1] + ratio * changes[i * 2 + 1]));
        }
    }

    void doublesFrame()
    {
        const double ratio = eased(nextTime());
        for (size_t i = 0; i < doubles.size(); ++i)
            doubles[i] = starts[i] + ratio * changes[i];
        benchmark::DoNotOptimize(doubles.data());
    }

    // A fresh target with live tweens of its properties p0, p1, ..., each
    // rendered once, none overwriting another; the earlier target's are killed.
    void makeLiveTweens(int32_t count)
    {
        if (!targets.empty())
            tweenCall(vyr::game::test::kBasicTween, "killTweensOf", {targets.front()});
        targets.assign(1, plain({}));
        for (int32_t i = 0; i < count; ++i) {
            // Appended, not prefixed: the release compiler warns on a string's front.
            std::string name = "p";
            name += std::to_string(i);
            toplevel->setPublicProperty(targets.front(), core->internCString(name.c_str()), number(0));
            const Atom vars = plain({{"overwrite", razuvez::intAtom(0)}});
            toplevel->setPublicProperty(vars, core->internCString(name.c_str()), number(1));
            tweenCall(vyr::game::test::kBasicTween, "to", {targets.front(), number(kDuration), vars});
        }
        engineFrame();
    }

    // The tween made on the target, taking p0, and its first render.
    void overwritingTween(int32_t mode)
    {
        const Atom tween = tweenCall(vyr::game::test::kBasicTween, "to",
                                     {targets.front(), number(kDuration),
                                      plain({{"p0", number(2)}, {"overwrite", razuvez::intAtom(mode)}})});
        call(tween, "renderTime", {number(0.001)});
    }

    // Targets whose one tween each is disabled, left in the master list
    // until the next sweep.
    void makeDisabledTweens(int32_t count)
    {
        targets.clear();
        for (int32_t i = 0; i < count; ++i) {
            const Atom target = plain({{"x", number(0)}});
            const Atom tween =
                tweenCall(vyr::game::test::kBasicTween, "to", {target, number(kDuration), plain({{"x", number(1)}})});
            call(tween, "kill", {});
            targets.push_back(target);
        }
    }

    // Overwrite modes above 1 count from here on; tweens of one target each
    // are not touched by it.
    void honourOverwriteModes() { tweenCall("com.glidekit::OverwriteManager", "init", {razuvez::intAtom(2)}); }

    bool masterListHolds(Atom target)
    {
        const Atom masterList = get(definition(vyr::game::test::kBasicTween), "masterList");
        return !razuvez::isNullOrUndefined(razuvez::atomObject(masterList)->getByAtom(target));
    }

    // Frames until the next one is a sweep's.
    void framesBeforeSweep()
    {
        const Atom tweenClass = definition(vyr::game::test::kBasicTween);
        while (std::fmod(numberOf(tweenClass, "rootFrame") + 1, 60) != 0)
            engineFrame();
    }

    std::vector<Atom> targets;
    std::vector<double> starts;
    std::vector<double> changes;
    std::vector<double> doubles;
    razuvez::String* x = nullptr;
    razuvez::String* y = nullptr;
    uint64_t base = 0;
    int tick = 0;
};

TweenScene* g_scene = nullptr;

// Collector bytes a frame leaves in use, over a batch after a whole collection.
void countBytes(benchmark::State& state, const std::function<void()>& frame)
{
    constexpr int32_t kBatch = 20;
    g_scene->settle();
    const uint64_t bytes = g_scene->gc->allocatorBytesInUse();
    for (int32_t i = 0; i < kBatch; ++i)
        frame();
    state.counters["gcBytesPerFrame"] = double(g_scene->gc->allocatorBytesInUse() - bytes) / kBatch;
}

Case frameCase(void (TweenScene::*frame)(), int32_t count)
{
    return [frame, count](benchmark::State& state) {
        g_scene->makeTweens(count);
        for (auto _ : state) {
            (g_scene->*frame)();
            state.PauseTiming();
            g_scene->collectIfLarge();
            state.ResumeTiming();
        }
        countBytes(state, [frame] { (g_scene->*frame)(); });
        if (std::abs(g_scene->numberOf(g_scene->targets.front(), "x") - 100 * TweenScene::eased(1.0)) > 0.2
            && frame != &TweenScene::doublesFrame)
            state.SkipWithError("the frames did not move the targets");
    };
}

Case overwriteCase(int32_t liveTweens, int32_t mode)
{
    return [liveTweens, mode](benchmark::State& state) {
        g_scene->honourOverwriteModes();
        for (auto _ : state) {
            state.PauseTiming();
            g_scene->makeLiveTweens(liveTweens);
            g_scene->collectIfLarge();
            state.ResumeTiming();
            g_scene->overwritingTween(mode);
        }
    };
}

Case sweepCase(int32_t disabledTweens)
{
    return [disabledTweens](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            g_scene->makeDisabledTweens(disabledTweens);
            g_scene->framesBeforeSweep();
            g_scene->collectIfLarge();
            state.ResumeTiming();
            g_scene->engineFrame();
        }
        if (g_scene->masterListHolds(g_scene->targets.front()))
            state.SkipWithError("the sweep left a target of disabled tweens");
    };
}

void registerCases()
{
    for (int32_t count : {1000, 10000}) {
        const std::string name = "tweens" + std::to_string(count);
        bench::registerPair(name + "/engine", frameCase(&TweenScene::engineFrame, count), name + "/byName",
                            frameCase(&TweenScene::byNameFrame, count), 0);
        benchmark::RegisterBenchmark((name + "/doubles").c_str(), frameCase(&TweenScene::doublesFrame, count))
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
    }
    for (int32_t mode : {1, 2}) {
        for (int32_t live : {1, 10, 100}) {
            std::string name = "to/mode";
            name += std::to_string(mode) + "/live" + std::to_string(live);
            benchmark::RegisterBenchmark(name.c_str(), overwriteCase(live, mode))->Iterations(300);
        }
    }
    benchmark::RegisterBenchmark("sweep/disabled10000", sweepCase(10000))->Iterations(5)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "tweens", [] {
        registerCases();
        bench::runWithRatios({{"/engine", "/byName", "engine frame over the by-name C++ loop (goal: at most 4)", false,
                               40, nullptr},
                              {"/engine", "/doubles", "engine frame over the C++ loop writing doubles", false, 40,
                               nullptr}});
    });
}
