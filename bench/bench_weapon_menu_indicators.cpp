// The warning panel's update on each weapon's screen: one call of the
// menu's frame listener (the gun's fields read, a gotoAndStop only where a
// lamp's frame would change, none on an unchanged gun) against the
// gotoAndStop of every lamp to the frame it shows made directly on the lamp
// clips' natives (goal: at most 3x). The collector's bytes in use, the
// heap's allocations and the lamps the call marks changed are counted per
// call over a batch run outside the timing (goal: none).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "api/display/MovieClipObject.h"
#include "player/display/SObject.h"
#include "tests/game/GameFixture.h"

namespace {

using razuvez::Atom;

// A weapon's screen, the menu kind that reads it, its lamps and the state
// its gun is given.
struct Weapon {
    const char* name;
    const char* frameLabel;
    const char* gunField;
    int32_t menuKind;
    std::vector<const char*> lamps;
    std::vector<std::pair<const char*, const char*>> state;
};

const Weapon kWeapons[] = {
    {"coachGun", "weapon06", "stage_CoachGun", 0, {"warningSymbol02", "warningSymbol03", "warningSymbol04"},
     {{"isCocked", "true"}}},
    {"flintlock", "weapon05", "stage_Flintlock", 1,
     {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04", "warningSymbol05"},
     {{"panPrimed", "true"}, {"isCocked", "true"}}},
    {"rifle", "weapon04", "stage_M1873", 2,
     {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04"}, {{"firingMode", "semi"}}},
    {"singleAction", "weapon03", "stage_SAA", 3, {"warningSymbol02", "warningSymbol03", "warningSymbol04"},
     {{"currentRound", "3"}, {"round03", "loaded"}, {"isCocked", "true"}}},
    {"capAndBall", "weapon02", "stage_ColtNavy", 4,
     {"warningSymbol01", "warningSymbol02", "warningSymbol03", "warningSymbol04"},
     {{"currentChamberRound", "3"}, {"round03", "loaded"}, {"ball03", "primed"}, {"isCocked", "true"}}},
};

class IndicatorScene : public vyr::game::test::GameFixture {
public:
    // The frames are painted, as the program paints them.
    IndicatorScene() { paintsFrames = true; }
    void TestBody() override {}

    // The weapon's screen with its gun in the row's state, and a menu
    // object bound to its gun and panel; the lamps shown once.
    bool start(const Weapon& weapon)
    {
        SetUp();
        if (HasFailure())
            return false;
        startGame();
        runFrames(2);
        if (call("gotoAndStop", {string(weapon.frameLabel)}) != "undefined")
            return false;
        runFrames(1);
        const Atom gun = value(weapon.gunField);
        bool ready = inCore([&] {
            for (const auto& [name, stored] : weapon.state)
                write(gun, name, stored == std::string("true") ? razuvez::trueAtom : string(stored));
        });
        menu = construct("TrelbowCuriovaApple_doc::WeaponOptionMenu", {root(), razuvez::intAtom(weapon.menuKind)});
        ready = ready && inCore([&] {
            write(menu, "stageGun", gun);
            write(menu, "warningSymbols", value("warningSymbols"));
            listener = read(menu, "zl_warningSymbols");
        });
        event = construct("zephyl.events::Event", {string("enterFrame")});
        ready = ready && runInCore([&] { viaTheListener(); });
        runFrames(1);
        for (const char* name : weapon.lamps) {
            const Atom clip = value(std::string("warningSymbols.") + name);
            clips.push_back(static_cast<coreplayer::api::MovieClipObject*>(razuvez::atomObject(clip)));
            shown.push_back(int32_t(number(std::string("warningSymbols.") + name + ".currentFrame")));
            ready = ready && inCore([&] { gotoEnv = razuvez::atomObject(read(clip, "gotoAndStop"))->callEnvironment(); });
        }
        return ready && !HasFailure();
    }
    void stop() { TearDown(); }

    void viaTheListener()
    {
        Atom argv[] = {menu, event};
        razuvez::atomObject(listener)->call(1, argv);
    }

    void direct()
    {
        for (size_t index = 0; index < clips.size(); ++index)
            coreplayer::api::MovieClipObject::gotoAndStop(clips[index], razuvez::intAtom(shown[index]), nullptr,
                                                          gotoEnv);
    }

    // The lamps with a change for the next frame: a frame change marks the
    // pieces it places, not the lamp's own node.
    int32_t changedLamps()
    {
        int32_t changed = 0;
        for (coreplayer::api::MovieClipObject* clip : clips)
            changed += carriesAChange(clip->displayNode());
        return changed;
    }

    static bool carriesAChange(const coreplayer::SObject* node)
    {
        if (!node)
            return false;
        if ((node->flags() & coreplayer::SObject::kChangeMarks) != 0)
            return true;
        for (const coreplayer::SObject* child = node->firstChild(); child; child = child->nextSibling()) {
            if (carriesAChange(child))
                return true;
        }
        return false;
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
    std::vector<coreplayer::api::MovieClipObject*> clips;
    std::vector<int32_t> shown;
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
    const int32_t changedBefore = scene.changedLamps();
    scene.runInCore([&] {
        for (int32_t i = 0; i < kBatch; ++i)
            call();
    });
    state.counters["gcBytes"] = double(int64_t(gc->allocatorBytesInUse() - bytes)) / kBatch;
    state.counters["mallocs"] = double(bench::heapAllocations() - allocations) / kBatch;
    // A lamp marked before the batch would hide a mark the batch made.
    state.counters["lampsMarkedBefore"] = changedBefore;
    state.counters["lampsMarked"] = double(scene.changedLamps() - changedBefore);
    if (gc->sweepCount() != sweeps)
        state.SkipWithError("the collector swept during the count");
}

template <bool kViaTheListener>
void indicatorUpdate(benchmark::State& state, const Weapon* weapon)
{
    IndicatorScene scene;
    if (!scene.start(*weapon)) {
        state.SkipWithError("the weapon's screen did not come up");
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
    for (const Weapon& weapon : kWeapons) {
        const std::string name = std::string("indicators/") + weapon.name;
        bench::registerPair(name + "/listener", indicatorUpdate<true>, name + "/direct", indicatorUpdate<false>, 0,
                            &weapon);
    }
    bench::runWithRatios({{"/listener", "/direct",
                           "The lamps' update over every lamp's gotoAndStop made directly (goal: at most 3)", false,
                           36, nullptr}});
    benchmark::Shutdown();
    return 0;
}
