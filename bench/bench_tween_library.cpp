// The tween library on the game's block: one frame of 5,000 endless
// back-and-forth FullTweens (1,000 of them five to a BasicTimeline) against
// a C++ loop doing the same cycle arithmetic, ease and by-name writes of the
// same objects; the collector objects and allocations a frame makes without
// listeners; and one weapon shot's timeline built, restarted and played.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "tests/game/tween/TweenLibraryFixture.h"
#include "vm/gc/MemoryObserver.h"

namespace {

using razuvez::Atom;

constexpr int32_t kTweens = 5000;
constexpr int32_t kTimelines = 200;
constexpr int32_t kPerTimeline = 5;
constexpr double kDuration = 1;
constexpr double kRepeatDelay = 0.25;
constexpr uint64_t kFrameMs = 16;

// Collector allocations counted while it is installed: all of them, and the
// script objects among them.
class AllocationCounter : public TVgc::MemoryObserver {
public:
    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void*, size_t) override { ++allocations; }
    void objectFreed(const void*, size_t) override {}
    void scriptObjectCreated(const void*, uintptr_t typeWord) override
    {
        if (typeWord != TVgc::kStringTypeWord)
            ++scriptObjects;
    }
    uint64_t allocations = 0;
    uint64_t scriptObjects = 0;
};

class TweenScene : public bench::ApplicationHeapScene<vyr::game::test::TweenLibraryFixture> {
public:
    using TweenLibraryFixture::raised;

    bool start()
    {
        SetUp();
        return !HasFailure();
    }
    void stop() { TearDown(); }

    // The objects and their tweens, made once.
    void build()
    {
        tweenClass = definition(vyr::game::test::kFullTween);
        for (int32_t i = 0; i < kTweens; ++i) {
            const Atom target = plain({{"x", number(0)}, {"y", number(0)}});
            targets.push_back(target);
            const Atom tween = make(vyr::game::test::kFullTween,
                                    {target, number(kDuration),
                                     plain({{"x", number(100)},
                                            {"y", number(50)},
                                            {"repeat", razuvez::intAtom(-1)},
                                            {"yoyo", razuvez::trueAtom},
                                            {"repeatDelay", number(kRepeatDelay)},
                                            {"overwrite", razuvez::intAtom(0)}})});
            tweens.push_back(tween);
        }
        for (int32_t t = 0; t < kTimelines; ++t) {
            const Atom timeline = make(vyr::game::test::kBasicTimeline, {razuvez::nullObjectAtom});
            for (int32_t c = 0; c < kPerTimeline; ++c)
                call(timeline, "insert", {tweens[size_t(t * kPerTimeline + c)], razuvez::intAtom(0)});
        }
        x = core->internCString("x");
        y = core->internCString("y");
    }

    void tweenFrame()
    {
        clock.advanceMs(kFrameMs);
        player->broadcasts().broadcastEnterFrame();
    }

    // What a frame asks of each tween, done by C++: its place in its cycle,
    // the default ease and the two writes by name.
    void loopFrame()
    {
        elapsed += double(kFrameMs) / 1000;
        const double cycle = kDuration + kRepeatDelay;
        for (const Atom target : targets) {
            const double quotient = elapsed / cycle;
            int32_t cycles = razuvez::VmCore::doubleToInt32(quotient);
            if (cycles != 0 && double(cycles) == quotient)
                --cycles;
            double local = elapsed - cycle * cycles;
            if (cycles % 2 != 0)
                local = kDuration - local;
            else if (local >= kDuration)
                local = kDuration;
            const double left = 1 - std::max(local, 0.0) / kDuration;
            const double ratio = 1 - left * left;
            toplevel->setPublicProperty(target, x, core->atomFromDouble(100 * ratio));
            toplevel->setPublicProperty(target, y, core->atomFromDouble(50 * ratio));
        }
    }

    // A weapon shot: a timeline with a completion, one child appended at
    // offset 0 and four inserted, restarted without events and played.
    void weaponShot()
    {
        const Atom shot = make(vyr::game::test::kBasicTimeline, {plain({{"onComplete", recorder()}})});
        for (int32_t i = 0; i < kPerTimeline; ++i) {
            const Atom child = tweenCall(vyr::game::test::kFullTween, "to",
                                         {targets[size_t(i)], number(0.2), plain({{"x", number(i)}, {"overwrite", razuvez::intAtom(0)}})});
            if (i == 0)
                call(shot, "append", {child, razuvez::intAtom(0)});
            else
                call(shot, "insert", {child, number(0.1 * i)});
        }
        call(shot, "restart", {razuvez::falseAtom, razuvez::trueAtom});
        call(shot, "play", {});
        call(shot, "kill", {});
    }

    // The collector's allocations, script objects among them, and the heap's
    // per call of the body, over a batch run outside the timing.
    template <typename Body>
    void countAllocations(benchmark::State& state, int32_t batch, Body body)
    {
        settle();
        AllocationCounter counter;
        gc->setMemoryObserver(&counter);
        const uint64_t mallocs = bench::heapAllocations();
        for (int32_t i = 0; i < batch; ++i)
            body();
        gc->setMemoryObserver(nullptr);
        state.counters["gcAllocations"] = double(counter.allocations) / batch;
        state.counters["scriptObjects"] = double(counter.scriptObjects) / batch;
        state.counters["mallocs"] = double(bench::heapAllocations() - mallocs) / batch;
    }

    Atom tweenClass = razuvez::undefinedAtom;
    std::vector<Atom> targets;
    std::vector<Atom> tweens;
    razuvez::String* x = nullptr;
    razuvez::String* y = nullptr;
    double elapsed = 0;
};

TweenScene* g_scene = nullptr;

void frameOfTweens(benchmark::State& state)
{
    for (auto _ : state) {
        g_scene->tweenFrame();
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
    g_scene->countAllocations(state, 10, [] { g_scene->tweenFrame(); });
}

void frameOfLoop(benchmark::State& state)
{
    for (auto _ : state) {
        g_scene->loopFrame();
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
    g_scene->countAllocations(state, 10, [] { g_scene->loopFrame(); });
}

void weaponShot(benchmark::State& state)
{
    for (auto _ : state) {
        g_scene->weaponShot();
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
    g_scene->countAllocations(state, 100, [] { g_scene->weaponShot(); });
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "tween", [] {
        g_scene->build();
        bench::registerPair("tween_frame/tweens", frameOfTweens, "tween_frame/loop", frameOfLoop, 0);
        benchmark::RegisterBenchmark("weapon_shot", weaponShot)->Repetitions(3)->DisplayAggregatesOnly(true);
        bench::runWithRatios({"/tweens", "/loop",
                              "A frame of 5,000 FullTweens over the same work in a C++ loop (goal: at most 5.0)", false,
                              32, nullptr});
    });
}
