// The warning panel's update on the cap revolver's screen: one call of the
// menu's frame listener (six member reads of the gun, four gotoAndStop on
// frames that do not change) against the same four gotoAndStop made
// directly on the indicator clips' natives (goal: at most 3x). The
// collector's bytes in use and the heap's allocations are counted per call
// over a batch run outside the timing (goal: none).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "api/display/MovieClipObject.h"
#include "tests/game/GameFixture.h"

namespace {

using razuvez::Atom;

constexpr int32_t kCapRevolverMenu = 4;
constexpr const char* kIndicators[] = {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04"};

class IndicatorScene : public vyr::game::test::GameFixture {
public:
    void TestBody() override {}

    // The revolver's screen with a loaded, primed and cocked chamber, and a
    // menu object bound to its gun and panel.
    bool start()
    {
        SetUp();
        if (HasFailure())
            return false;
        startGame();
        runFrames(2);
        if (call("gotoAndStop", {string("weapon02")}) != "undefined")
            return false;
        runFrames(1);
        const Atom gun = value("stage_ColtNavy");
        bool ready = inCore([&] {
            write(gun, "currentChamberRound", razuvez::intAtom(3));
            write(gun, "round03", string("loaded"));
            write(gun, "ball03", string("primed"));
            write(gun, "isCocked", razuvez::trueAtom);
        });
        menu = construct("TrelbowCuriovaApple_doc::WeaponOptionMenu", {root(), razuvez::intAtom(kCapRevolverMenu)});
        ready = ready && inCore([&] {
            write(menu, "stageGun", gun);
            write(menu, "warningSymbols", value("warningSymbols"));
            listener = read(menu, "zl_warningSymbols");
        });
        event = construct("zephyl.events::Event", {string("enterFrame")});
        for (size_t index = 0; index < std::size(kIndicators); ++index) {
            const Atom clip = value(std::string("warningSymbols.") + kIndicators[index]);
            clips[index] = static_cast<coreplayer::api::MovieClipObject*>(razuvez::atomObject(clip));
            ready = ready && inCore([&] { gotoEnv = razuvez::atomObject(read(clip, "gotoAndStop"))->callEnvironment(); });
        }
        runFrames(1);
        return ready && !HasFailure() && get("warningSymbols.warningSymbol03.currentFrame") == "2";
    }
    void stop() { TearDown(); }

    void viaTheListener()
    {
        Atom argv[] = {menu, event};
        razuvez::atomObject(listener)->call(1, argv);
    }

    void direct()
    {
        static constexpr int32_t kShown[] = {2, 1, 2, 2};
        for (size_t index = 0; index < std::size(clips); ++index)
            coreplayer::api::MovieClipObject::gotoAndStop(clips[index], razuvez::intAtom(kShown[index]), nullptr,
                                                          gotoEnv);
    }

    template <typename Body>
    bool runInCore(Body body)
    {
        return inCore(body);
    }

    TVgc::GC* collector() { return gc; }

private:
    Atom menu = razuvez::undefinedAtom;
    Atom listener = razuvez::undefinedAtom;
    Atom event = razuvez::undefinedAtom;
    coreplayer::api::MovieClipObject* clips[4] = {};
    razuvez::MethodEnv* gotoEnv = nullptr;
};

// Collector bytes kept and heap allocations per call, over a batch run
// outside the timing.
template <typename Call>
void countAllocations(benchmark::State& state, IndicatorScene& scene, Call call)
{
    constexpr int32_t kBatch = 200;
    TVgc::GC* gc = scene.collector();
    const uint32_t sweeps = gc->sweepCount();
    const uint64_t bytes = gc->allocatorBytesInUse();
    const uint64_t allocations = bench::heapAllocations();
    scene.runInCore([&] {
        for (int32_t i = 0; i < kBatch; ++i)
            call();
    });
    state.counters["gcBytes"] = double(int64_t(gc->allocatorBytesInUse() - bytes)) / kBatch;
    state.counters["mallocs"] = double(bench::heapAllocations() - allocations) / kBatch;
    if (gc->sweepCount() != sweeps)
        state.SkipWithError("the collector swept during the count");
}

template <bool kViaTheListener>
void indicatorUpdate(benchmark::State& state)
{
    IndicatorScene scene;
    if (!scene.start()) {
        state.SkipWithError("the revolver's screen did not come up");
        scene.stop();
        return;
    }
    auto call = [&] {
        if constexpr (kViaTheListener)
            scene.viaTheListener();
        else
            scene.direct();
    };
    countAllocations(state, scene, call);
    scene.runInCore([&] {
        for (auto _ : state)
            call();
    });
    scene.stop();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerPair("indicators/listener", indicatorUpdate<true>, "indicators/direct", indicatorUpdate<false>, 0);
    bench::runWithRatios({{"/listener", "/direct",
                           "The indicator update over its four gotoAndStop made directly (goal: at most 3)", false,
                           24, nullptr}});
    benchmark::Shutdown();
    return 0;
}
